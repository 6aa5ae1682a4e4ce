#pragma once

#include <functional>

namespace Vorn
{

// Opens the standalone program's audio and MIDI settings dialog. Set by the standalone application while
// it runs; empty before and after that, and always empty in the plug-ins. Message thread only.
extern std::function<void()> openAudioSettingsHook;

} // namespace Vorn
