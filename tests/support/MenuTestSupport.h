#pragma once

// Open popup menus in window tests: each menu window is a visible child named "menu" of the component
// the look-and-feel parents menus to, and each row carries its text as its accessibility title.

#include "MessageLoop.h"
#include "PopupMenuToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VornTest
{

// The open menu windows of `parent`, the frontmost first; `skip` passes over that many.
inline juce::Component* findMenuWindow (juce::Component& parent, int skip = 0)
{
    for (auto i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* child = parent.getChildComponent (i); child->isVisible() && child->getName() == "menu" && skip-- == 0)
            return child;

    return nullptr;
}

inline int countMenuWindows (juce::Component& parent)
{
    int count = 0;

    for (auto* child : parent.getChildren())
        count += child->isVisible() && child->getName() == "menu" ? 1 : 0;

    return count;
}

// The row whose text is `text`, anywhere below `menuWindow`.
inline juce::Component* findMenuRow (juce::Component& menuWindow, const juce::String& text)
{
    for (auto* child : menuWindow.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;

        if (auto* found = findMenuRow (*child, text))
            return found;
    }

    return nullptr;
}

inline juce::Component* findRowInAnyMenu (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible() && child->getName() == "menu")
            if (auto* row = findMenuRow (*child, text))
                return row;

    return nullptr;
}

// A menu window as the test first saw it, and when (juce::Time::getMillisecondCounter()).
struct SeenMenu
{
    juce::Component* window = nullptr;
    juce::uint32 seenAt = 0;
};

// Waits for a menu window of `parent` (the frontmost, `skip` passing over that many) and notes when it showed.
inline SeenMenu waitForMenuWindow (juce::Component& parent, int skip = 0, int timeoutMs = 3000)
{
    SeenMenu seen;
    pumpUntil ([&] { return (seen.window = findMenuWindow (parent, skip)) != nullptr; }, timeoutMs);
    seen.seenAt = juce::Time::getMillisecondCounter();
    return seen;
}

// Waits for the row whose text is `text` in any open menu of `parent`; the time is when the row showed.
inline SeenMenu waitForRowInAnyMenu (juce::Component& parent, const juce::String& text, int timeoutMs = 3000)
{
    SeenMenu seen;
    pumpUntil ([&] { return (seen.window = findRowInAnyMenu (parent, text)) != nullptr; }, timeoutMs);
    seen.seenAt = juce::Time::getMillisecondCounter();
    return seen;
}

// JUCE's menu window ignores a button release until more than 250 ms have passed since it was created
// (MenuWindow's windowCreationTime, on juce::Time::getMillisecondCounter()). The window existed before the
// test saw it, so 250 ms counted from then have certainly passed since its creation too.
inline void waitUntilMenuTakesRelease (const SeenMenu& menu)
{
    pumpUntilElapsed (menu.seenAt, 250);
}

// Waits until no menu window of `parent` is left, showing or hidden, and no modal component either: by then
// each menu has reported its result, and the toggle has noted the time of each close. Returns when that was.
inline juce::uint32 waitForMenusGone (juce::Component* parent, int timeoutMs = 3000)
{
    const auto anyMenuLeft = [parent]
    {
        if (parent != nullptr)
            for (auto* child : parent->getChildren())
                if (child->getName() == "menu")
                    return true;

        return juce::Component::getNumCurrentlyModalComponents() > 0;
    };

    pumpUntil ([&] { return ! anyMenuLeft(); }, timeoutMs);
    runPostedMessages();
    return juce::Time::getMillisecondCounter();
}

// A request for a menu within the toggle's guard after that menu closed without a choice is taken for the
// click that closed it, and ignored; waits until the guard has passed since `closedAt` (from waitForMenusGone).
inline void waitPastReopenGuard (juce::uint32 closedAt)
{
    pumpUntilElapsed (closedAt, static_cast<int> (Vorn::theme::PopupMenuToggle::reopenGuardMilliseconds));
}

} // namespace VornTest
