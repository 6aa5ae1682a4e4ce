#pragma once

// The tests run JUCE's message loop by hand: this build has no modal loops.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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

// Runs the message loop until every message posted before this call has been handled; tells whether they have.
inline bool runPostedMessages (int timeoutMs = 5000)
{
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    return pumpUntil ([handled] { return *handled; }, timeoutMs);
}

// Runs the message loop until a timer of `intervalMs` started now has fired `ticks` times: by then a timer of
// the same interval that was already running has fired at least as often, since JUCE calls due timers in the
// order they fall due.
inline bool pumpTimerTicks (int ticks, int intervalMs)
{
    struct Counter : juce::Timer
    {
        void timerCallback() override { ++fired; }
        int fired = 0;
    } counter;

    counter.startTimer (intervalMs);
    return pumpUntil ([&] { return counter.fired >= ticks; }, ticks * intervalMs + 5000);
}

// Runs the message loop until more than `milliseconds` have passed since `since`, a reading of
// juce::Time::getMillisecondCounter(); the extra millisecond covers the rounding of two clock readings.
inline void pumpUntilElapsed (juce::uint32 since, int milliseconds)
{
    const auto elapsed = [since] { return juce::Time::getMillisecondCounter() - since; };
    pumpUntil ([&] { return elapsed() > static_cast<juce::uint32> (milliseconds) + 1; }, milliseconds + 1000);
}

} // namespace VornTest
