#include "VornAudioProcessorEditor.h"

namespace Vorn
{

void VornAudioProcessorEditor::showSettingsMenu() {}

void VornAudioProcessorEditor::handleSettingsMenuResult (int) {}

} // namespace Vorn
