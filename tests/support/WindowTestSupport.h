#pragma once

// Helpers for tests with real windows on an X display: showing, finding and driving them with xdotool.

#include "MessageLoop.h"
#include "WindowManagerAtoms.h"

#include <juce_events/native/juce_EventLoopInternal_linux.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstring>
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

// The message loop's file descriptor for JUCE's connection to the X server: the socket that leads to it.
inline int displayConnectionFd()
{
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        sockaddr_un address {};
        auto length = static_cast<socklen_t> (sizeof (address));

        if (getpeername (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0 && address.sun_family == AF_UNIX
            && length > offsetof (sockaddr_un, sun_path)
            && memmem (address.sun_path, length - offsetof (sockaddr_un, sun_path), ".X11-unix", 9) != nullptr)
            return fd;
    }

    return -1;
}

// Waits until JUCE has handled every event that the X server had sent it before this call, and the messages
// those events posted. A round trip on JUCE's own connection (a window's focus query) reads in every event
// the server sent before its reply; Xlib keeps them in its queue, where the message loop, which only wakes
// for a readable socket, would leave them, so the connection's handler is run here.
inline bool catchUpWithDisplay()
{
    if (juce::ComponentPeer::getNumPeers() > 0)
        juce::ComponentPeer::getPeer (0)->isFocused();

    if (const auto fd = displayConnectionFd(); fd >= 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);

    return runPostedMessages();
}

// Whether the X server's input focus is on the component's window and JUCE has handled the focus events
// that took it there.
inline bool displayFocusIsOn (juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr || ! peer->isFocused())
        return false;

    return catchUpWithDisplay() && juce::Process::isForegroundProcess();
}

// Brings the component's window to the front and waits until the X server's focus is on it and JUCE has
// handled the focus events of that: one that came in later would hand the keyboard focus back to the
// window's own component. Then gives the component (or the child it passes it to) the focus; tells whether
// it has it.
inline bool waitForSettledFocus (juce::Component& component)
{
    auto* window = component.getTopLevelComponent();
    window->toFront (true);

    const auto settled = pumpUntil ([window]
    {
        if (displayFocusIsOn (*window))
            return true;

        window->toFront (true);
        return false;
    }, 5000);

    component.grabKeyboardFocus();
    return settled && pumpUntil ([&component] { return component.hasKeyboardFocus (true); });
}

// Open menus close when the application loses the keyboard focus, and without a window manager only
// toFront gives it: waits until the display's focus has settled on the frontmost window; tells whether it has.
inline bool waitForForeground()
{
    auto& desktop = juce::Desktop::getInstance();

    for (auto i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window->isShowing())
            return pumpUntil ([window] { return displayFocusIsOn (*window); }, 5000);

    return pumpUntil ([] { return juce::Process::isForegroundProcess(); });
}

// Gives the component the keyboard focus once the display's focus has settled on its window; tells whether
// it has the focus.
inline bool waitForKeyboardFocus (juce::Component& component)
{
    return waitForSettledFocus (component);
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
// answer the X server meanwhile), then waits until JUCE has handled the input it sent; false when it failed
// or took more than five seconds.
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

    return process.getExitCode() == 0 && catchUpWithDisplay();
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
