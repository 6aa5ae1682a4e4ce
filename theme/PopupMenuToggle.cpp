/*
 * Tracks the open menu and the last one closed, so that a request can be answered with show, close
 * or ignore.
 */
#include "PopupMenuToggle.h"

namespace Vorn::theme
{

PopupMenuToggle::Decision PopupMenuToggle::request (const juce::String& key, std::uint32_t now)
{
    // An empty key names no menu, so it never matches the empty "none" state.
    if (key.isNotEmpty() && openMenuKey == key)
    {
        openMenuKey.clear();
        lastClosedMenuKey = key;
        lastCloseTime = now;
        return Decision::closeOpenMenu;
    }

    // Unsigned subtraction survives the clock's wrap: closed at 0xfffffff0 and asked again at 0x10
    // gives 32 ms.
    if (key.isNotEmpty() && lastClosedMenuKey == key && now - lastCloseTime < reopenGuardMilliseconds)
    {
        // Forgotten after one swallowed click, so the next request shows the menu.
        lastClosedMenuKey.clear();
        return Decision::ignore;
    }

    openMenuKey = key;
    return Decision::show;
}

void PopupMenuToggle::finished (const juce::String& key, int result, std::uint32_t now)
{
    if (openMenuKey == key)
        openMenuKey.clear();

    // After a choice no guard applies, and the menu can reopen at once.
    if (result != 0)
    {
        lastClosedMenuKey.clear();
        return;
    }

    lastClosedMenuKey = key;
    lastCloseTime = now;
}

} // namespace Vorn::theme
