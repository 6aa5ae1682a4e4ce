/*
 * Defines the one shared hook object, which starts out empty.
 */
#include "AudioSettingsHook.h"

namespace Vorn
{

std::function<void()> openAudioSettingsHook;

} // namespace Vorn
