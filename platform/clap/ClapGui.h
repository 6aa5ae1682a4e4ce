#pragma once

#include "ClapAbi.h"
#include "ClapHostEventLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Vorn::clap
{

// The processor's editor embedded in a window of the host (X11 only), with JUCE's message loop driven by the
// host while it is open. The editor has one fixed size, in pixels, which the host cannot change.
class ClapGui final
{
public:
    static bool isApiSupported (const char* api, bool isFloating) noexcept;

    // Creates the processor's editor; hasEditor() tells whether the processor gave one.
    ClapGui (juce::AudioProcessor& processor,
             const clap_host& host,
             const clap_host_timer_support* timerSupport,
             const clap_host_posix_fd_support* fdSupport);
    ~ClapGui();

    bool hasEditor() const noexcept { return editor != nullptr; }

    void getSize (uint32_t& width, uint32_t& height) const;
    bool isCurrentSize (uint32_t width, uint32_t height) const;
    bool setParent (const clap_window& window);
    void setVisible (bool shouldBeVisible);

    void timerFired (clap_id timerId) { eventLoop.timerFired (timerId); }
    void fdReady (int fd) { eventLoop.fdReady (fd); }

private:
    juce::AudioProcessor& processor;
    ClapHostEventLoop eventLoop;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (ClapGui)
};

} // namespace Vorn::clap
