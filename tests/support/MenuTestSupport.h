#pragma once

// Open popup menus in window tests: each menu window is a visible child named "menu" of the component
// the look-and-feel parents menus to, and each row carries its text as its accessibility title.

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

} // namespace VornTest
