#include "VornAudioProcessorEditor.h"

namespace Vorn
{

void VornAudioProcessorEditor::paintTimeline (juce::Graphics&) {}

void VornAudioProcessorEditor::drawLockGlyph (juce::Graphics&, juce::Rectangle<float>, bool, juce::Colour) {}

} // namespace Vorn
