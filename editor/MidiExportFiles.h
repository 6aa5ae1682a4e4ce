#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorn
{

// The export dialog's title, with or without a recorded take.
juce::String midiExportTitle (bool take);

// The file the export dialog proposes: "VORN_" or "VORN_Rec_" with the rounded tempo, on the desktop.
juce::File midiExportDefaultFile (bool take, double bpm);

// The chosen file with its extension made ".mid" (in any case), added when it has none.
juce::File withMidiExtension (const juce::File& chosen);

// Asked before writing over an existing file whose name the ".mid" correction made.
juce::MessageBoxOptions midiExportOverwriteQuestion (const juce::File& target, juce::Component* associated);

// Shown when the export file could not be written.
juce::MessageBoxOptions midiExportFailedMessage (const juce::File& target, juce::Component* associated);

} // namespace Vorn
