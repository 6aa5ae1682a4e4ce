/*
 * Saves the performance or the recorded take as a MIDI file that the user names, in asynchronous
 * steps. The editor chooses between take and phrase once, opens the file chooser, then corrects
 * the extension, asks again if the corrected name meets another existing file, and writes. The
 * free functions supply the names and the wording. The dialog callbacks end by handing the
 * keyboard focus back to the editor.
 */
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
    // A tempo of 119.6 rounds to 120 and gives "VORN_120bpm.mid", or "VORN_Rec_120bpm.mid" for a
    // take.
    const juce::String name = juce::String (take ? "VORN_Rec_" : "VORN_") + juce::String (juce::roundToInt (bpm)) + "bpm.mid";
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (name);
}

juce::File withMidiExtension (const juce::File& chosen)
{
    // The test ignores case, so "song.MID" stays as it is, while "song.txt" and "song" both become
    // "song.mid".
    return chosen.hasFileExtension (".mid") ? chosen : chosen.withFileExtension (".mid");
}

juce::MessageBoxOptions midiExportOverwriteQuestion (const juce::File& target, juce::Component* associated)
{
    // The file chooser's own words, so both questions read alike.
    return juce::MessageBoxOptions::makeOptionsOkCancel (
        juce::MessageBoxIconType::WarningIcon, TRANS ("File already exists"),
        TRANS ("There's already a file called: FLNM").replace ("FLNM", target.getFullPathName()) + "\n\n"
            + TRANS ("Are you sure you want to overwrite it?"),
        TRANS ("Overwrite"), TRANS ("Cancel"), associated);
}

juce::MessageBoxOptions midiExportFailedMessage (const juce::File& target, juce::Component* associated)
{
    return juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon, "MIDI export failed",
                                                   "The MIDI file could not be written:\n" + target.getFullPathName(),
                                                   "OK", associated);
}

void VornAudioProcessorEditor::exportMidiWithDialog()
{
    // Read once and carried into the callback, so the title, the proposed name and the notes
    // written agree even if the flag changes while the dialog is open.
    const bool take = processorRef.hasTake.load();

    fileChooser = std::make_unique<juce::FileChooser> (midiExportTitle (take),
                                                       midiExportDefaultFile (take, processorRef.bpm.load()),
                                                       "*.mid", true, false, nullptr);

    // The editor owns the chooser, so the callback never outlives the editor.
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this, take] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled dialog yields an empty file, which
                                  // finishMidiExport ignores.
                                  finishMidiExport (chooser.getResult(), take);
                                  takeKeyboardFocusBack();
                              });
}

void VornAudioProcessorEditor::finishMidiExport (const juce::File& chosen, bool take)
{
    if (chosen == juce::File())
        return;

    const auto target = withMidiExtension (chosen);
    // Notes, length and tempo are read here, when the file has been chosen, not when a later
    // overwrite question is answered.
    auto write = [this, target, notes = take ? processorRef.getTake() : processorRef.copyPhraseNotes(),
                  bars = take ? processorRef.takeBars() : processorRef.lengthBars.load(), bpm = processorRef.bpm.load()]
    {
        // exportMessage keeps the box open: a scoped message box closes when its handle is
        // destroyed.
        if (! writeMidiFile (notes, laneAll, bpm, bars, target))
            exportMessage = juce::AlertWindow::showScopedAsync (midiExportFailedMessage (target, this),
                                                                [this] (int) { takeKeyboardFocusBack(); });
    };

    // The dialog asked about the name as typed; a name the extension changed may be another existing file.
    if (target == chosen || ! target.exists())
    {
        write();
        return;
    }

    // Reached when, for example, "song" was typed and "song.mid" exists. The write waits for the
    // answer, so this function returns first.
    exportMessage = juce::AlertWindow::showScopedAsync (midiExportOverwriteQuestion (target, this),
                                                        [this, write] (int result)
                                                        {
                                                            // Zero is the cancel answer, which leaves the
                                                            // existing file untouched.
                                                            if (result != 0)
                                                                write();

                                                            takeKeyboardFocusBack();
                                                        });
}

} // namespace Vorn
