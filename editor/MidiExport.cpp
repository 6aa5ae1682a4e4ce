#include "VornAudioProcessorEditor.h"

namespace Vorn
{

void VornAudioProcessorEditor::exportMidiWithDialog() {}

} // namespace Vorn
