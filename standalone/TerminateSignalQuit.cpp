/*
 * Carries SIGTERM from the signal handler to the message thread through a non-blocking pipe. The
 * handler writes one byte; the event loop's callback drains the pipe and asks the application to
 * quit.
 */
#include "TerminateSignalQuit.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Vorn
{
namespace
{
// The handler may only make async-signal-safe calls: it wakes the message loop through the pipe.
volatile std::sig_atomic_t wakeFd = -1;

void onTerminate (int)
{
    if (wakeFd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &byte, 1);
    }
}
} // namespace

TerminateSignalQuit::~TerminateSignalQuit()
{
    stop();
}

void TerminateSignalQuit::start()
{
    if (pipeEnds[0] >= 0 || ::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    // Set before the handler is installed, so the first signal already finds the write end.
    wakeFd = pipeEnds[1];

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [] (int fd)
    {
        char drained[16];
        // Reading an empty non-blocking pipe fails and ends the loop, so several waiting bytes
        // become one quit request.
        while (::read (fd, drained, sizeof (drained)) > 0) {}

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });

    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, nullptr);
}

void TerminateSignalQuit::stop()
{
    if (pipeEnds[0] < 0)
        return;

    // The default action returns first, so no later signal enters the handler while the pipe is
    // closed.
    std::signal (SIGTERM, SIG_DFL);
    wakeFd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace Vorn
