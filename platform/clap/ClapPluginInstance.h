#pragma once

#include "ClapAbi.h"
#include "ClapJuceRuntime.h"
#include "ClapPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace Vorn::clap
{

class ClapGui;

// One plug-in instance: the processor from createPluginFilter, driven through JUCE's AudioProcessor interface
// (and asked whether it took a loaded state, which that interface cannot tell), behind the CLAP plug-in object
// that the host holds. Every call a host may make at the wrong time
// or with bad arguments answers "no" rather than reaching the processor.
class ClapPluginInstance
{
public:
    // A new instance for a host of a compatible CLAP version, or null.
    static const clap_plugin* create (const clap_host* host);

    // The instance behind a plug-in object we made, or null.
    static ClapPluginInstance* fromPlugin (const clap_plugin* plugin) noexcept;

    ~ClapPluginInstance();

    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process& process);

    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const;
    uint32_t notePortCount (bool isInput) const;
    bool notePortInfo (uint32_t index, bool isInput, clap_note_port_info& info) const;

    bool saveState (const clap_ostream* stream);
    bool loadState (const clap_istream* stream);

    uint32_t tailSamples() const;

    bool guiIsApiSupported (const char* api, bool isFloating) const;
    // Names the one supported API, or answers false when the host cannot run the editor at all.
    bool guiGetPreferredApi (const char*& api, bool& isFloating) const;
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    ClapGui* gui() const noexcept { return editorGui.get(); }

    void timerFired (clap_id timerId);
    void fdReady (int fd);

    const clap_plugin plugin;

private:
    explicit ClapPluginInstance (const clap_host& host);

    template <typename Extension>
    const Extension* hostExtension (const char* id) const;

    ClapJuceRuntime juceRuntime;
    std::unique_ptr<juce::AudioProcessor> processor;
    const clap_host& host;
    const clap_host_timer_support* hostTimerSupport = nullptr;
    const clap_host_posix_fd_support* hostFdSupport = nullptr;

    ClapPlayHead playHead;
    juce::AudioBuffer<float> spareOutput;
    std::vector<float*> channelPointers;
    juce::MidiBuffer midi;
    double activeSampleRate = 0.0;
    uint32_t activeMaxFrames = 0;
    bool initialised = false;
    bool active = false;

    std::unique_ptr<ClapGui> editorGui;

    JUCE_DECLARE_NON_COPYABLE (ClapPluginInstance)
};

} // namespace Vorn::clap
