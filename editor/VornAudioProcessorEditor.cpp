/*
 * Hands the processor to the JUCE base class, opens the window at 1140 by 660 and paints it black.
 */
#include "VornAudioProcessorEditor.h"

#include "VornAudioProcessor.h"

namespace Vorn
{

VornAudioProcessorEditor::VornAudioProcessorEditor (VornAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), processor (processorToEdit)
{
    setSize (1140, 660);
}

void VornAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

} // namespace Vorn
