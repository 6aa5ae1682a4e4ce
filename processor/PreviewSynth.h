#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace Vorn
{

enum PreviewPreset : std::int32_t
{
    presetFeltPiano = 0,
    presetAnalogJunoPad = 1,
    presetKalimbaPluck = 2,
    presetGlassCeleste = 3,
    presetTapeRhodes = 4,
    presetBowedStrings = 5,
    presetLoFiCassette = 6,
    presetNylonHarp = 7
};

constexpr int numPreviewPresets = 8;

// Display name of a preset; any value outside the table reads as the first preset.
juce::String presetName (int preset);

// The processor's own 24-voice synthesiser that sounds everything the processor outputs.
// selectPreset runs on the message thread; everything else on the audio thread or while audio is stopped.
class PreviewSynth
{
public:
    static constexpr int numVoices = 24;

    PreviewSynth();

    void prepare (double sampleRate, int maximumBlockSize);
    void selectPreset (int newPreset);
    int currentPreset() const;
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int n);
    void allNotesOff();

private:
    void releaseSoundingVoicesQuickly();
    void applyOutputStage (juce::AudioBuffer<float>& buffer, int start, int n);

    juce::Synthesiser synth;
    std::atomic<int> preset { presetLoFiCassette };
    std::atomic<bool> presetChanged { false };
    float highPassState[2] {};
    float highPassCoef = 0.004f;

    JUCE_DECLARE_NON_COPYABLE (PreviewSynth)
};

} // namespace Vorn
