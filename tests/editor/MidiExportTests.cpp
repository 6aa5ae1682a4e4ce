/*
 * Checks the export without showing any window: the default name and title come from free
 * functions, and finishMidiExport is called directly with the file a dialog would have returned.
 * Its flag selects the recorded take or the performance that the fixture loads. Files land in the
 * desktop folder, are read back, and are compared by name, tempo, length and notes. The folder has
 * to be empty before an export, because an existing target leads to a question instead of a
 * written file.
 */
#include "ExportTestSupport.h"
#include "MidiExportFiles.h"
#include "VornAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

namespace
{

struct MidiExport : ::testing::Test
{
    MidiExport()
    {
        emptyExportFolders();
        usePerformance (processor);
    }

    juce::Array<juce::File> desktopFiles() const
    {
        return desktopFolder().findChildFiles (juce::File::findFiles, false);
    }

    // The editor refers to the processor, so the processor is declared first and is destroyed
    // last.
    VornAudioProcessor processor;
    VornAudioProcessorEditor editor { processor };
};
} // namespace

TEST (MidiExportNames, DefaultFileOnTheDesktopNamesTheRoundedTempo)
{
    // The tempo is rounded, not cut off: 120.4 gives 120, and 119.5 gives 120 as well where
    // truncation would give 119.
    const struct { double bpm; bool take; const char* name; } cases[] {
        { 92.0, false, "VORN_92bpm.mid" },   { 92.0, true, "VORN_Rec_92bpm.mid" },
        { 120.4, false, "VORN_120bpm.mid" }, { 120.4, true, "VORN_Rec_120bpm.mid" },
        { 119.5, false, "VORN_120bpm.mid" }, { 119.5, true, "VORN_Rec_120bpm.mid" },
    };

    for (const auto& c : cases)
    {
        const auto file = midiExportDefaultFile (c.take, c.bpm);
        EXPECT_EQ (file.getFileName(), juce::String (c.name)) << c.bpm << " take " << c.take;
        EXPECT_EQ (file.getParentDirectory(), desktopFolder());
    }
}

TEST (MidiExportNames, TitlesSayWhatIsExported)
{
    EXPECT_EQ (midiExportTitle (false), "Export Chord Phrase Performance as MIDI (.mid)");
    EXPECT_EQ (midiExportTitle (true), "Export Recorded MIDI Take (.mid)");
}

TEST_F (MidiExport, TypedNamesEndInMid)
{
    // An extension that is already "mid" in any case is kept, so "song.MID" stays as typed.
    // Another extension is replaced, not added to: "song.txt" becomes "song.mid".
    const struct { const char* typed; const char* written; } cases[] {
        { "song", "song.mid" }, { "song.MID", "song.MID" }, { "song.txt", "song.mid" }, { "song.mid", "song.mid" },
    };

    for (const auto& c : cases)
    {
        // Several rows end in "song.mid". Without emptying the folder, the later ones would run
        // into the file of an earlier one.
        emptyExportFolders();
        editor.finishMidiExport (desktopFolder().getChildFile (c.typed), false);

        const auto files = desktopFiles();
        ASSERT_EQ (files.size(), 1) << c.typed;
        EXPECT_EQ (files[0].getFileName(), juce::String (c.written)) << c.typed;
        EXPECT_TRUE (readMidiFile (files[0]).readable) << c.typed;
    }
}

TEST_F (MidiExport, WritesTheWholePerformance)
{
    const auto target = desktopFolder().getChildFile ("phrase.mid");
    editor.finishMidiExport (target, false);

    const auto contents = readMidiFile (target);
    ASSERT_TRUE (contents.readable);
    EXPECT_EQ (contents.trackName, "VORN - All");
    // 60,000,000 microseconds per minute divided by 92 beats is 652,173.9, rounded to 652,174.
    EXPECT_EQ (contents.microsecondsPerQuarter, 652174);
    // Eight bars of 4 quarters at 960 ticks each: 8 * 3840 = 30720.
    EXPECT_EQ (contents.endOfTrackTick, 30720.0);
    EXPECT_EQ (contents.notes, performanceWritten);
}

TEST_F (MidiExport, TakeFlagSelectsTheTakeAndItsBars)
{
    useTake (processor);
    // Moves the tempo away from 92 after the take is in place. The file must carry the new one:
    // 60,000,000 / 120 = 500,000.
    processor.bpm.exchange (120.0);
    const auto target = desktopFolder().getChildFile ("take.mid");
    editor.finishMidiExport (target, true);

    const auto contents = readMidiFile (target);
    ASSERT_TRUE (contents.readable);
    EXPECT_EQ (contents.microsecondsPerQuarter, 500000);
    // Four bars, 15360 ticks, is the length of the take; the performance would give twice that.
    EXPECT_EQ (contents.endOfTrackTick, 4 * 4 * 960.0);
    EXPECT_EQ (contents.notes, takeWritten);
}

TEST_F (MidiExport, TakeClearedBeforeTheDialogClosesStillExportsTheTake)
{
    useTake (processor);
    // With the take gone, only the flag passed below says what to export. An export that looked
    // for a take at this point would fall back to the performance.
    processor.clearTake();
    const auto target = desktopFolder().getChildFile ("cleared.mid");
    editor.finishMidiExport (target, true);

    // The empty take, one bar long, not the performance.
    const auto contents = readMidiFile (target);
    ASSERT_TRUE (contents.readable);
    EXPECT_TRUE (contents.notes.empty());
    EXPECT_EQ (contents.endOfTrackTick, 3840.0);
}

// An unwritable choice is told to the user in a window: MidiExportPromptWindowTests.cpp.
TEST_F (MidiExport, CancelledChoiceWritesNothing)
{
    // A default-constructed file is what JUCE's chooser reports when the user cancels.
    editor.finishMidiExport (juce::File(), false);
    EXPECT_TRUE (desktopFiles().isEmpty());
}
