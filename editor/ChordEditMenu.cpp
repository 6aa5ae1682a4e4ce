#include "VornAudioProcessorEditor.h"

namespace Vorn
{

void VornAudioProcessorEditor::showChordEditMenu (int, juce::Point<int>) {}

} // namespace Vorn
