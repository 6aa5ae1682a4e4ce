#include "VornAudioProcessorEditor.h"

namespace Vorn
{

void VornAudioProcessorEditor::resized() {}

} // namespace Vorn
