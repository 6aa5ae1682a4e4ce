#include "MidiExportFiles.h"
#include "MidiFileWriter.h"
#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"

namespace Vorn
{

juce::String midiExportTitle (bool take)
{
    return take ? "Export Recorded MIDI Take (.mid)" : "Export Chord Phrase Performance as MIDI (.mid)";
}

juce::File midiExportDefaultFile (bool take, double bpm)
{
    const juce::String name = juce::String (take ? "VORN_Rec_" : "VORN_") + juce::String (juce::roundToInt (bpm)) + "bpm.mid";
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (name);
}

juce::File withMidiExtension (const juce::File& chosen)
{
    return chosen.hasFileExtension (".mid") ? chosen : chosen.withFileExtension (".mid");
}

void VornAudioProcessorEditor::exportMidiWithDialog()
{
    const bool take = processorRef.hasTake.load();

    fileChooser = std::make_unique<juce::FileChooser> (midiExportTitle (take),
                                                       midiExportDefaultFile (take, processorRef.bpm.load()),
                                                       "*.mid", true, false, nullptr);

    // The editor owns the chooser, so the callback never outlives the editor.
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this, take] (const juce::FileChooser& chooser)
                              {
                                  finishMidiExport (chooser.getResult(), take);
                                  takeKeyboardFocusBack();
                              });
}

void VornAudioProcessorEditor::finishMidiExport (const juce::File& chosen, bool take)
{
    if (chosen == juce::File())
        return;

    const auto notes = take ? processorRef.getTake() : processorRef.copyPhraseNotes();
    const int bars = take ? processorRef.takeBars() : processorRef.lengthBars.load();
    writeMidiFile (notes, laneAll, processorRef.bpm.load(), bars, withMidiExtension (chosen));
}

} // namespace Vorn
