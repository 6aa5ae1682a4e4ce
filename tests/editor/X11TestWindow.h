/*
 * Keeps the message loop turning while a test waits, and sends pointer input by running xdotool as
 * a child process. Waiting reports no result, so a caller has to check its condition again
 * afterwards.
 */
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

inline void pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

inline void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

inline bool hasXdotool()
{
    return juce::File ("/usr/bin/xdotool").existsAsFile();
}

// Runs xdotool with the given arguments: real pointer events on the X display.
inline bool xdotool (const juce::String& arguments)
{
    juce::ChildProcess process;
    // This wait dispatches no messages, so windows of this process handle the resulting events
    // only once the caller pumps.
    return process.start ("/usr/bin/xdotool " + arguments, 0) && process.waitForProcessToFinish (5000)
        && process.getExitCode() == 0;
}

} // namespace VornTest
