#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace Vorn
{

// Placeholder until the preview synthesiser lands: keeps the preset and renders silence.
class PreviewSynth
{
public:
    void prepare (double, int) {}
    void selectPreset (int newPreset) { preset.exchange (newPreset); }
    int currentPreset() const { return preset.load(); }
    void render (juce::AudioBuffer<float>&, const juce::MidiBuffer&, int, int) {}
    void allNotesOff() {}

private:
    std::atomic<int> preset { 6 };
};

} // namespace Vorn
