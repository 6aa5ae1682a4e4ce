/*
 * Opens popup menus as children of the editor and moves them to a position computed here. A
 * request first goes to the shared toggle state, which decides whether to show, close or ignore;
 * only a show goes on to find a parent, build the options and start the menu. When the menu ends,
 * its callback reports back to the same state, so the next request can be judged against it.
 */
#include "ZolvaPopupMenu.h"

#include "PopupMenuToggle.h"
#include "TimeGetTime.h"
#include "ZolvaLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Vorn::theme
{
namespace
{
// One state serves every caller, because only one menu key can be toggled at a time across the
// interface.
PopupMenuToggle& popupMenuState()
{
    static PopupMenuToggle state;
    return state;
}

juce::Component* findMenuParent (juce::Component* target)
{
    if (target != nullptr)
    {
        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;

        return target->getTopLevelComponent();
    }

    if (auto* lookAndFeel = dynamic_cast<ZolvaLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        if (lookAndFeel->menuParent != nullptr && lookAndFeel->menuParent->isShowing())
            return lookAndFeel->menuParent.getComponent();

    return nullptr;
}

// Below the area (overlapping it by 2 pixels), right-aligned with it when it would run off the right edge,
// above it when there is no room below, and at least 4 pixels inside the parent.
juce::Point<int> menuPosition (juce::Rectangle<int> area, juce::Rectangle<int> parentSize, juce::Rectangle<int> menuSize)
{
    const auto pw = parentSize.getWidth();
    const auto ph = parentSize.getHeight();
    const auto mw = menuSize.getWidth();
    const auto mh = menuSize.getHeight();

    auto x = area.getX();

    // With a parent 400 wide, a 150 wide menu and an area from 300 to 380, 450 exceeds 394, so x
    // becomes 380 - 150 = 230. Areas narrower than 20 keep their left edge and are only clamped.
    if (area.getWidth() >= 20 && area.getX() + mw > pw - 6)
        x = area.getRight() - mw;

    // The inner max keeps the upper limit at 4 or more, so a menu wider than its parent still
    // shows its left edge.
    x = x < 4 ? 4 : std::min (x, std::max (pw - mw - 4, 4));

    auto y = area.getBottom() - 2;

    if (y + mh > ph - 4)
    {
        const auto above = area.getY() - mh + 2;

        if (above >= 4)
            y = above;
        else
            y = y < 4 ? 4 : std::min (y, std::max (ph - mh - 4, 4));
    }

    return { x, y };
}

void keepMenuInside (juce::Component& parent, juce::Rectangle<int> screenArea)
{
    // Children are ordered back to front, so counting down meets the topmost menu first.
    for (auto i = parent.getNumChildComponents(); --i >= 0;)
    {
        auto* child = parent.getChildComponent (i);

        // JUCE names its menu windows "menu"; the topmost is the one just added.
        if (child->isVisible() && child->getName() == "menu")
        {
            const auto area = parent.getLocalArea (nullptr, screenArea);
            child->setTopLeftPosition (menuPosition (area, parent.getLocalBounds(), child->getLocalBounds()));
            return;
        }
    }
}
} // namespace

void showZolvaPopupMenu (juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> screenArea,
                         juce::String menuKey, std::function<void (int)> onResult)
{
    auto& state = popupMenuState();
    const auto decision = state.request (menuKey, platform::timeGetTime());

    if (decision == PopupMenuToggle::Decision::closeOpenMenu)
        juce::PopupMenu::dismissAllActiveMenus();

    if (decision != PopupMenuToggle::Decision::show)
        return;

    juce::PopupMenu::dismissAllActiveMenus(); // another menu that is open reports 0 and closes

    auto* parent = findMenuParent (target);
    auto options = juce::PopupMenu::Options();

    if (target != nullptr)
        options = options.withTargetComponent (target);

    if (parent != nullptr)
        options = options.withParentComponent (parent);

    options = options.withTargetScreenArea (screenArea);

    menu.showMenuAsync (options, [key = menuKey, callback = std::move (onResult)] (int result)
    {
        // The state is told before the callback runs, so a callback that requests another menu
        // does not find this one still recorded as open.
        popupMenuState().finished (key, result, platform::timeGetTime());

        if (callback)
            callback (result);
    });

    // This must follow showMenuAsync, which has already added the menu window to the parent.
    if (parent != nullptr && ! screenArea.isEmpty() && parent->getNumChildComponents() > 0)
        keepMenuInside (*parent, screenArea);
}

} // namespace Vorn::theme
