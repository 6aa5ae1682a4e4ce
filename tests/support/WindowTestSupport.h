#pragma once

// Helpers for tests with real windows on an X display: showing, finding and driving them with xdotool.

#include "MessageLoop.h"
#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VornTest
{

// Puts a top-level component on the display as a window of its own, in front.
inline void showInWindow (juce::Component& window, juce::Point<int> topLeft)
{
    window.setTopLeftPosition (topLeft);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    pumpUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); });
}

// Open menus close when the application loses the keyboard focus, and without a window manager only
// toFront gives it: waits until the display has given it; tells whether it has.
inline bool waitForForeground()
{
    return pumpUntil ([] { return juce::Process::isForegroundProcess(); });
}

// Gives the component the keyboard focus and waits until it has it; tells whether it has.
inline bool waitForKeyboardFocus (juce::Component& component)
{
    component.grabKeyboardFocus();
    return pumpUntil ([&] { return component.hasKeyboardFocus (false); });
}

// The X window id of the component's window, for xdotool.
inline juce::String windowIdOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (peer->getNativeHandle())))
                           : juce::String();
}

inline bool hasXdotool()
{
    static const bool found = [] {
        juce::ChildProcess process;
        return process.start ("xdotool version") && process.waitForProcessToFinish (5000) && process.getExitCode() == 0;
    }();
    return found;
}

// Runs xdotool with the arguments while the message loop keeps running (the windows under test must
// answer the X server meanwhile); false when it failed or took more than five seconds.
inline bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return false;

    if (! pumpUntil ([&] { return ! process.isRunning(); }, 5000))
    {
        process.kill();
        return false;
    }

    pumpFor (30);
    return process.getExitCode() == 0;
}

// The same, with the arguments in one string split at spaces.
inline bool xdotool (const juce::String& arguments)
{
    return xdotool (juce::StringArray::fromTokens (arguments, " ", ""));
}

inline bool clickAt (juce::Point<int> screenPosition)
{
    return xdotool ({ "mousemove", juce::String (screenPosition.x), juce::String (screenPosition.y), "click", "1" });
}

template <typename ComponentType>
ComponentType* findOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = dynamic_cast<ComponentType*> (desktop.getComponent (i)); found != nullptr && found->isShowing())
            return found;

    return nullptr;
}

template <typename ComponentType>
ComponentType* findChild (juce::Component& parent, const std::function<bool (ComponentType&)>& matches = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child); found != nullptr && (matches == nullptr || matches (*found)))
            return found;

        if (auto* found = findChild<ComponentType> (*child, matches))
            return found;
    }

    return nullptr;
}

inline juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    return findChild<juce::Button> (parent, [&] (juce::Button& b) { return b.getButtonText() == text && b.isShowing(); });
}

} // namespace VornTest
