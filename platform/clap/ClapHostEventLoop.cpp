// JUCE's host-driven event loop takes the message thread over from JUCE's own thread, which opens the X
// display, so it needs JUCE's X declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapHostEventLoop.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>

namespace Vorn::clap
{
namespace
{

// Often enough for the editor's 30 Hz timer and smooth repaints.
constexpr uint32_t timerPeriodMs = 10;

bool canUse (const clap_host_timer_support* timers) noexcept
{
    return timers != nullptr && timers->register_timer != nullptr && timers->unregister_timer != nullptr;
}

bool canUse (const clap_host_posix_fd_support* fds) noexcept
{
    return fds != nullptr && fds->register_fd != nullptr && fds->unregister_fd != nullptr;
}

} // namespace

ClapHostEventLoop::ClapHostEventLoop (const clap_host& hostToUse,
                                      const clap_host_timer_support* timerSupportToUse,
                                      const clap_host_posix_fd_support* fdSupportToUse)
    : host (hostToUse),
      timerSupport (canUse (timerSupportToUse) ? timerSupportToUse : nullptr),
      fdSupport (canUse (fdSupportToUse) ? fdSupportToUse : nullptr)
{
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    registerFds();

    if (timerSupport != nullptr && ! timerSupport->register_timer (&host, timerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;
}

ClapHostEventLoop::~ClapHostEventLoop()
{
    if (timerSupport != nullptr && timerId != CLAP_INVALID_ID)
        timerSupport->unregister_timer (&host, timerId);

    unregisterFds();
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
}

bool ClapHostEventLoop::canRunOn (const clap_host_timer_support* timers, const clap_host_posix_fd_support* fds) noexcept
{
    return canUse (timers) || canUse (fds);
}

void ClapHostEventLoop::timerFired (clap_id firedTimerId)
{
    if (firedTimerId == timerId && timerId != CLAP_INVALID_ID)
        hostDrivenLoop->processPendingEvents();
}

void ClapHostEventLoop::fdReady (int fd)
{
    if (std::find (registeredFds.begin(), registeredFds.end(), fd) == registeredFds.end())
        return;

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

// JUCE registers and drops descriptors as it goes (the X connection opens once, the message queue lives with
// the message manager); the host's list follows JUCE's.
void ClapHostEventLoop::fdCallbacksChanged()
{
    unregisterFds();
    registerFds();
}

void ClapHostEventLoop::registerFds()
{
    if (fdSupport == nullptr)
        return;

    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (fdSupport->register_fd (&host, fd, CLAP_POSIX_FD_READ))
            registeredFds.push_back (fd);
}

void ClapHostEventLoop::unregisterFds()
{
    if (fdSupport == nullptr)
        return;

    for (const auto fd : registeredFds)
        fdSupport->unregister_fd (&host, fd);

    registeredFds.clear();
}

} // namespace Vorn::clap
