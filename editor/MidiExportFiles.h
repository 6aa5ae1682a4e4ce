#pragma once

#include <juce_core/juce_core.h>

namespace Vorn
{

// The export dialog's title, with or without a recorded take.
juce::String midiExportTitle (bool take);

// The file the export dialog proposes: "VORN_" or "VORN_Rec_" with the rounded tempo, on the desktop.
juce::File midiExportDefaultFile (bool take, double bpm);

// The chosen file with its extension made ".mid" (in any case), added when it has none.
juce::File withMidiExtension (const juce::File& chosen);

} // namespace Vorn
