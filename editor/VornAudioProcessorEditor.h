#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Vorn
{

class VornAudioProcessor;

class VornAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VornAudioProcessorEditor (VornAudioProcessor& processorToEdit);

    void paint (juce::Graphics& g) override;

private:
    VornAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioProcessorEditor)
};

} // namespace Vorn
