#include "VornAudioProcessorEditor.h"

#include "ThemePalette.h"

namespace Vorn
{

void VornAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::bgWindow);
}

void VornAudioProcessorEditor::paintOverChildren (juce::Graphics&) {}

void VornAudioProcessorEditor::drawKnobCaption (juce::Graphics&, const juce::Slider&, const juce::String&) {}

} // namespace Vorn
