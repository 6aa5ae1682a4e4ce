/*
 * Runs a JUCE audio processor behind the CLAP C interface. create() builds an instance and hands
 * out its plugin member, and fromPlugin() leads from there back to the instance. Two flags gate
 * the calls: init() looks up the host extensions that the editor needs, and activate() then sizes
 * the buffers that process() works with. process() points JUCE at the host's output memory, turns
 * the block's events into MIDI, runs the processor and sends its MIDI back. State and editor calls
 * reach the same processor, which has to outlive the editor.
 */
#include "ClapPluginInstance.h"

#include "ClapEventTranslation.h"
#include "ClapGui.h"
#include "ClapPluginCallbacks.h"
#include "ClapPluginDescriptor.h"
#include "ClapStateRestorer.h"
#include "ClapStateStreams.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

namespace Vorn::clap
{
namespace
{

// The note-port ids belong to the plug-in's identity: hosts keep them in their projects' routing.
constexpr clap_id noteInputPortId = 32;
constexpr clap_id noteOutputPortId = 4;

// Taking the array by reference keeps its length in the type, so sizeof gives the whole buffer and
// not a pointer. copyToUTF8 stops at that size and null-terminates, so a longer name arrives
// shortened.
void copyName (const juce::String& name, char (&destination)[CLAP_NAME_SIZE])
{
    name.copyToUTF8 (destination, sizeof (destination));
}

} // namespace

const clap_plugin* ClapPluginInstance::create (const clap_host* host)
{
    if (host == nullptr || ! clap_version_is_compatible (host->clap_version))
        return nullptr;

    try
    {
        // Nothing in this class owns the instance: the returned pointer leads to a member inside
        // it, so the instance must live as long as that pointer is in use. The catch keeps
        // exceptions from crossing into a C caller.
        auto* instance = new ClapPluginInstance (*host);
        return &instance->plugin;
    }
    catch (...)
    {
        return nullptr;
    }
}

ClapPluginInstance* ClapPluginInstance::fromPlugin (const clap_plugin* plugin) noexcept
{
    // The descriptor is compared by address, not content, and plugin_data is cast only after that
    // test.
    if (plugin == nullptr || plugin->desc != &pluginDescriptor())
        return nullptr;

    return static_cast<ClapPluginInstance*> (plugin->plugin_data);
}

// The CLAP wrapper type does not exist in JUCE; Undefined keeps the processor a plug-in, never standalone.
ClapPluginInstance::ClapPluginInstance (const clap_host& hostToUse)
    : plugin (pluginObjectFor (*this)),
      processor (juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Undefined)),
      host (hostToUse)
{
    // The processor keeps this raw pointer, so playHead has to outlive it.
    processor->setPlayHead (&playHead);
}

ClapPluginInstance::~ClapPluginInstance()
{
    // The order matters: the editor was built on the processor and goes first, deactivate() then
    // releases an instance that is still active, and the processor is deleted while playHead still
    // exists. Plain member destruction would end playHead before the processor.
    editorGui.reset();
    deactivate();
    processor.reset();
}

template <typename Extension>
const Extension* ClapPluginInstance::hostExtension (const char* id) const
{
    if (host.get_extension == nullptr)
        return nullptr;

    // The compiler cannot check that Extension is the struct belonging to id; the caller has to
    // pair them correctly.
    return static_cast<const Extension*> (host.get_extension (&host, id));
}

bool ClapPluginInstance::init()
{
    if (initialised)
        return false;

    // These wait for init() because CLAP forbids asking for host extensions earlier. Either may
    // stay null, and guiIsApiSupported() passes both on to decide whether the editor can run.
    hostTimerSupport = hostExtension<clap_host_timer_support> (CLAP_EXT_TIMER_SUPPORT);
    hostFdSupport = hostExtension<clap_host_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT);
    initialised = true;
    return true;
}

bool ClapPluginInstance::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    // JUCE counts samples in int, hence the upper limit on maxFrames.
    if (! initialised || active || ! std::isfinite (sampleRate) || sampleRate <= 0.0
        || maxFrames == 0 || minFrames > maxFrames || maxFrames > (uint32_t) std::numeric_limits<int>::max())
        return false;

    try
    {
        const auto blockSize = (int) maxFrames;
        const auto numChannels = juce::jmax (1, processor->getTotalNumOutputChannels());
        // Sized for the largest block and at least one channel, so process() can replace output
        // the host leaves out without allocating.
        spareOutput.setSize (numChannels, blockSize);
        channelPointers.assign ((size_t) numChannels, nullptr);
        midi.ensureSize (4096);

        processor->setNonRealtime (false);
        // The rate and block size are set before prepareToPlay so that the processor can already
        // query them there.
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }
    catch (...)
    {
        return false;
    }

    // Reached only when nothing above threw, so after a failed preparation active stays false and
    // process() keeps refusing blocks.
    activeSampleRate = sampleRate;
    activeMaxFrames = maxFrames;
    active = true;
    return true;
}

void ClapPluginInstance::deactivate()
{
    // Makes repeated calls harmless, which the destructor relies on.
    if (! active)
        return;

    active = false;
    processor->releaseResources();
}

bool ClapPluginInstance::startProcessing()
{
    return active;
}

void ClapPluginInstance::stopProcessing() {}

void ClapPluginInstance::reset()
{
    if (active)
        processor->reset();
}

clap_process_status ClapPluginInstance::process (const clap_process& block)
{
    // A block longer than activeMaxFrames would run past the end of the spare channels.
    if (! active || block.frames_count > activeMaxFrames)
        return CLAP_PROCESS_ERROR;

    const auto numFrames = (int) block.frames_count;

    // A zero-length block has no time to place notes at; hosts send them to flush parameters, which Vorn has none of.
    if (numFrames == 0)
        return CLAP_PROCESS_CONTINUE;

    // The host's output channels where it gave them, our spare channels for any it did not.
    const auto* output = block.audio_outputs_count > 0 ? block.audio_outputs : nullptr;

    for (size_t ch = 0; ch < channelPointers.size(); ++ch)
    {
        const auto hostHasChannel = output != nullptr && output->data32 != nullptr && ch < output->channel_count
                                    && output->data32[ch] != nullptr;
        channelPointers[ch] = hostHasChannel ? output->data32[ch] : spareOutput.getWritePointer ((int) ch);
    }

    // Clears the mask of channels that hold one constant value, since the processor may write
    // anything.
    if (output != nullptr)
        block.audio_outputs[0].constant_mask = 0;

    juce::AudioBuffer<float> buffer (channelPointers.data(), (int) channelPointers.size(), numFrames);

    midi.clear();
    appendIncomingMidi (block.in_events, block.frames_count, midi);
    playHead.setBlockTransport (block.transport, activeSampleRate);

    {
        // suspendProcessing takes this same lock, so the processor cannot become suspended halfway
        // through a block.
        const juce::ScopedLock lock (processor->getCallbackLock());

        if (processor->isSuspended())
        {
            // The host's memory may hold old samples, and midi still holds the incoming events,
            // which would otherwise be sent out as output.
            buffer.clear();
            midi.clear();
        }
        else
        {
            processor->processBlock (buffer, midi);
        }
    }

    // The transport belongs to the host's call, so the play head is given null before that call
    // returns.
    playHead.setBlockTransport (nullptr, activeSampleRate);
    sendOutgoingMidi (midi, block.frames_count, block.out_events);
    return CLAP_PROCESS_CONTINUE;
}

// Only the main output is wired to the host: Vorn has no audio input and one output bus.
uint32_t ClapPluginInstance::audioPortCount (bool isInput) const
{
    return ! isInput && processor->getBusCount (false) > 0 ? 1 : 0;
}

bool ClapPluginInstance::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    const auto* bus = index < audioPortCount (isInput) ? processor->getBus (isInput, (int) index) : nullptr;

    if (bus == nullptr)
        return false;

    const auto channelCount = bus->getLastEnabledLayout().size();

    info = {};
    info.id = index;
    copyName (bus->getName(), info.name);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = (uint32_t) channelCount;
    info.port_type = channelCount == 2 ? CLAP_PORT_STEREO : (channelCount == 1 ? CLAP_PORT_MONO : nullptr);
    info.in_place_pair = CLAP_INVALID_ID;
    return true;
}

uint32_t ClapPluginInstance::notePortCount (bool isInput) const
{
    return (isInput ? processor->acceptsMidi() : processor->producesMidi()) ? 1 : 0;
}

bool ClapPluginInstance::notePortInfo (uint32_t index, bool isInput, clap_note_port_info& info) const
{
    if (index >= notePortCount (isInput))
        return false;

    info = {};
    info.id = isInput ? noteInputPortId : noteOutputPortId;
    info.supported_dialects = CLAP_NOTE_DIALECT_MIDI;
    info.preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
    copyName (isInput ? "JUCE Note Input" : "JUCE Note Output", info.name);
    return true;
}

bool ClapPluginInstance::saveState (const clap_ostream* stream)
{
    try
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return writeAll (stream, state);
    }
    catch (...)
    {
        return false;
    }
}

bool ClapPluginInstance::loadState (const clap_istream* stream)
{
    try
    {
        juce::MemoryBlock state;

        // A stream that fails part-way leaves the current state alone rather than loading half of one.
        if (! readAll (stream, state) || state.getSize() > (size_t) std::numeric_limits<int>::max())
            return false;

        // A processor that does not implement StateRestorer cannot report the outcome, so loading
        // counts as refused.
        auto* restorer = dynamic_cast<StateRestorer*> (processor.get());
        return restorer != nullptr && restorer->restoreState (state.getData(), (int) state.getSize());
    }
    catch (...)
    {
        return false;
    }
}

uint32_t ClapPluginInstance::tailSamples() const
{
    const auto seconds = processor->getTailLengthSeconds();

    if (! std::isfinite (seconds) || seconds <= 0.0 || activeSampleRate <= 0.0)
        return 0;

    // Part of a sample counts as a whole one: 0.0001 s at 44100 Hz is 4.41 samples and gives 5.
    // The comparison below comes before the cast because converting an out-of-range double is
    // undefined.
    const auto samples = std::ceil (seconds * activeSampleRate);
    return samples >= (double) std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : (uint32_t) samples;
}

bool ClapPluginInstance::guiIsApiSupported (const char* api, bool isFloating) const
{
    return processor->hasEditor()
        && ClapGui::isApiSupported (api, isFloating)
        && ClapHostEventLoop::canRunOn (hostTimerSupport, hostFdSupport);
}

bool ClapPluginInstance::guiGetPreferredApi (const char*& api, bool& isFloating) const
{
    if (! guiIsApiSupported (CLAP_WINDOW_API_X11, false))
        return false;

    api = CLAP_WINDOW_API_X11;
    isFloating = false;
    return true;
}

bool ClapPluginInstance::guiCreate (const char* api, bool isFloating)
{
    if (editorGui != nullptr || ! initialised || ! guiIsApiSupported (api, isFloating))
        return false;

    try
    {
        editorGui = std::make_unique<ClapGui> (*processor, host, hostTimerSupport, hostFdSupport);
    }
    catch (...)
    {
        editorGui.reset();
        return false;
    }

    // Keeps one rule for the other GUI calls: a non-null editorGui has an editor.
    if (! editorGui->hasEditor())
        editorGui.reset();

    return editorGui != nullptr;
}

void ClapPluginInstance::guiDestroy()
{
    editorGui.reset();
}

void ClapPluginInstance::timerFired (clap_id timerId)
{
    // A timer or descriptor event that arrives without an open editor is dropped.
    if (editorGui != nullptr)
        editorGui->timerFired (timerId);
}

void ClapPluginInstance::fdReady (int fd)
{
    if (editorGui != nullptr)
        editorGui->fdReady (fd);
}

} // namespace Vorn::clap
