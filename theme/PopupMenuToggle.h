#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Vorn::theme
{

// Makes each menu a toggle of the button that opens it. A second click on the button first dismisses the
// menu through the click outside it and then arrives as a new request; that request is swallowed when it
// comes within reopenGuardMilliseconds of the close. Times are readings of a wrapping 32-bit millisecond clock.
class PopupMenuToggle
{
public:
    enum class Decision
    {
        show,          // show the menu (it is now the open one)
        closeOpenMenu, // the menu of this key is open: dismiss it and show nothing
        ignore         // the click that has just closed this menu: show nothing
    };

    static constexpr std::uint32_t reopenGuardMilliseconds = 220;

    Decision request (const juce::String& key, std::uint32_t now);

    // A menu of this key reported its result (0 when dismissed without a choice).
    void finished (const juce::String& key, int result, std::uint32_t now);

    juce::String openMenuKey;
    juce::String lastClosedMenuKey;
    std::uint32_t lastCloseTime = 0;
};

} // namespace Vorn::theme
