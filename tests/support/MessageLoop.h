#pragma once

// The tests run JUCE's message loop by hand: this build has no modal loops.

#include <juce_events/juce_events.h>

#include <functional>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VornTest
{

// Runs the message loop until the condition holds or the time is up; tells whether it holds.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    return condition();
}

inline void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

} // namespace VornTest
