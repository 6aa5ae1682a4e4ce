/*
 * Readies the synth and the space effect for a sample rate, quiets them on release and answers the
 * host's fixed questions about the plug-in. The constructor already asks for a first progression,
 * before audio is prepared. prepareToPlay has to come before playback, as it passes the real rate
 * to both sound stages. createPluginFilter is the entry point through which JUCE obtains an
 * instance.
 */
#include "VornAudioProcessor.h"

#include "VornAudioProcessorEditor.h"

namespace Vorn
{

namespace
{
    constexpr std::size_t mostVoicedNotes = VoicingCandidate::maxVoices + 1; // the upper voices and the bass
}

VornAudioProcessor::VornAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    previewSynth.selectPreset (6);
    // SpaceEffect starts at its own 0.35 and space at 0.5, so the two would disagree without this.
    spaceEffect.setAmount (space.load());
    playerEvents.reserve (1024); // a block's note events, so that the audio thread does not allocate them
    generateProgression (1337);
}

VornAudioProcessor::~VornAudioProcessor() = default;

const juce::String VornAudioProcessor::getName() const { return "Vorn"; }

void VornAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate of 0 or below becomes 44100, so the stages below get a positive one.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    loadMeasurer.reset (sampleRate, juce::jmax (1, maximumExpectedSamplesPerBlock));
    previewSynth.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    spaceEffect.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    spaceEffect.setAmount (space.load());
    previewSounding.reserve (mostVoicedNotes); // the preview start then never allocates on the audio thread
    // The first host start after a prepare then counts as a fresh one, not as a continuation.
    hostPlayedLastBlock = false;
}

void VornAudioProcessor::releaseResources()
{
    previewSynth.allNotesOff();
    spaceEffect.reset();
}

double VornAudioProcessor::getTailLengthSeconds() const { return 2.5; }
bool VornAudioProcessor::acceptsMidi() const { return true; }
bool VornAudioProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* VornAudioProcessor::createEditor() { return new VornAudioProcessorEditor (*this); }
bool VornAudioProcessor::hasEditor() const { return true; }

int VornAudioProcessor::getNumPrograms() { return 1; }
int VornAudioProcessor::getCurrentProgram() { return 0; }
void VornAudioProcessor::setCurrentProgram (int) {}
const juce::String VornAudioProcessor::getProgramName (int) { return {}; }
void VornAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VornAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    // A disabled main output has an empty channel set, which equals neither layout and is refused
    // too.
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

bool VornAudioProcessor::isPlainSustainStyle() const
{
    // Loaded once, so both comparisons see one value even if another thread changes it in between.
    // The starting settings (play style 1, topline 1) give false.
    const int bass = bassStyle.load();
    return playStyle.load() == 0 && (bass == 0 || bass == 1) && toplineMode.load() == 0;
}

} // namespace Vorn

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Vorn::VornAudioProcessor();
}
