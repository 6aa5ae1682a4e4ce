#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Vorn::theme
{

// Shows a menu as a toggle of the control that opens it: a request with the key of the open menu closes it,
// and the request of the very click that just closed it is ignored. The menu is placed inside the editor's
// window (the target's editor, else its top-level component, else the default look-and-feel's menuParent)
// just below `screenArea`, and kept inside it. onResult receives the chosen item id, or 0 when dismissed,
// later on the message thread; a request that shows nothing never calls it.
void showZolvaPopupMenu (juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> screenArea,
                         juce::String menuKey, std::function<void (int)> onResult);

} // namespace Vorn::theme
