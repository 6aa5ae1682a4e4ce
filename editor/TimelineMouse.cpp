#include "VornAudioProcessorEditor.h"

namespace Vorn
{

void VornAudioProcessorEditor::mouseMove (const juce::MouseEvent&) {}
void VornAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void VornAudioProcessorEditor::mouseDrag (const juce::MouseEvent&) {}
void VornAudioProcessorEditor::mouseUp (const juce::MouseEvent&) {}
void VornAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

} // namespace Vorn
