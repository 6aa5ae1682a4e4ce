#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

#include <dlfcn.h>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VornTest
{

// A bare X server has no window manager, so atoms such as WM_PROTOCOLS do not exist until a client creates
// them, and JUCE, which only looks them up, then sets window properties with atom 0 and Xlib aborts. Create
// them before JUCE connects, from a connection kept open so that the server does not reset and forget them.
inline void createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    if (auto* display = openDisplay (nullptr))
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
}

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
    return process.start ("/usr/bin/xdotool " + arguments, 0) && process.waitForProcessToFinish (5000)
        && process.getExitCode() == 0;
}

} // namespace VornTest
