#pragma once

#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VornTest
{

// Runs the message loop until the condition holds or the time is up; returns the condition.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

inline void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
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
