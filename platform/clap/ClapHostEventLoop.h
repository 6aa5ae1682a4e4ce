#pragma once

#include "ClapAbi.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_EventLoopInternal_linux.h>

#include <vector>

namespace juce::detail
{
class HostDrivenEventLoop;
}

namespace Vorn::clap
{

// While an editor is open, JUCE's message loop runs on the host's main thread: the host's timer dispatches
// whatever is pending and the host watches JUCE's file descriptors (the X connection, the message queue) and
// tells us when one is ready. Either service alone keeps the loop going. Constructing one takes the loop over
// from JUCE's own message thread; when the last one goes, that thread takes it back.
class ClapHostEventLoop final : private juce::LinuxEventLoopInternal::Listener
{
public:
    ClapHostEventLoop (const clap_host& host,
                       const clap_host_timer_support* timerSupport,
                       const clap_host_posix_fd_support* fdSupport);
    ~ClapHostEventLoop() override;

    static bool canRunOn (const clap_host_timer_support* timerSupport, const clap_host_posix_fd_support* fdSupport) noexcept;

    void timerFired (clap_id timerId);
    void fdReady (int fd);

private:
    void fdCallbacksChanged() override;
    void registerFds();
    void unregisterFds();

    juce::SharedResourcePointer<juce::detail::HostDrivenEventLoop> hostDrivenLoop;
    const clap_host& host;
    const clap_host_timer_support* timerSupport = nullptr;
    const clap_host_posix_fd_support* fdSupport = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> registeredFds;

    JUCE_DECLARE_NON_COPYABLE (ClapHostEventLoop)
};

} // namespace Vorn::clap
