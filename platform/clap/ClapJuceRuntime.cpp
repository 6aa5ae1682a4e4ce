// JUCE's message thread opens the X display, so it needs JUCE's X declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapJuceRuntime.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>

namespace Vorn::clap
{

ClapJuceRuntime::ClapJuceRuntime() = default;
ClapJuceRuntime::~ClapJuceRuntime() = default;

} // namespace Vorn::clap
