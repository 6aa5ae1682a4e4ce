/*
 * Opens the export dialog from an editor in a real window and answers it with real clicks. The
 * dialog is either JUCE's own component, which can be searched for buttons, or the window of a
 * helper program, which can only be detected by its title; tests that need to press Save are
 * skipped in the second case. Dialogs appear and close through the message loop, so each step
 * polls for its effect before the next one starts. The outcome is then read from the desktop
 * folder, which the fixture empties first.
 */
#include "ExportTestSupport.h"
#include "MidiExportFiles.h"
#include "VornAudioProcessorEditor.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

namespace
{

// The editor in a real window, and the export dialog it opens.
struct ExportDialog : ::testing::Test
{
    ExportDialog()
    {
        emptyExportFolders();
        usePerformance (processor);
        showInWindow (editor, { 0, 0 });
        waitForSettledFocus (editor);
    }

    ~ExportDialog() override
    {
        // This runs before the editor and processor members are destroyed. Dropping the chooser
        // and then running the posted messages lets anything still queued arrive while both exist.
        editor.fileChooser.reset();
        runPostedMessages();
    }

    // Null if no dialog appears within five seconds. The pointer is not owned and is of no use
    // once the dialog has closed.
    juce::FileChooserDialogBox* openDialog()
    {
        editor.exportMidiWithDialog();
        juce::FileChooserDialogBox* dialog = nullptr;
        pumpUntil ([&] { return (dialog = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }, 5000);

        if (dialog != nullptr)
            waitForSettledFocus (*dialog);

        return dialog;
    }

    // Searches the desktop afresh on each call, because a pointer kept from openDialog() may refer
    // to a deleted dialog.
    bool dialogClosed() { return findOnDesktop<juce::FileChooserDialogBox>() == nullptr; }

    VornAudioProcessor processor;
    VornAudioProcessorEditor editor { processor };
};

// The helper programs' own dialogs (zenity, kdialog) can only be seen and closed from outside.
bool platformDialogShown (const juce::String& title)
{
    // xdotool takes a pattern: the title up to its "(.mid)".
    const auto pattern = title.upToFirstOccurrenceOf (" (", false, false);
    // For the performance the pattern is "Export Chord Phrase Performance as MIDI". The search is
    // repeated because the helper program opens its window in its own time.
    return pumpUntil ([&] { return xdotool ({ "search", "--name", pattern }); }, 5000);
}
} // namespace

TEST_F (ExportDialog, OpensWithTheProposedFileAndCancelsWritingNothing)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        editor.exportMidiWithDialog();
        EXPECT_TRUE (platformDialogShown (midiExportTitle (false)));
        editor.fileChooser.reset(); // ends the helper program
    }
    else
    {
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), midiExportTitle (false));

        auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getSelectedFile (0), desktopFolder().getChildFile ("VORN_92bpm.mid"));

        auto* cancel = findButton (*dialog, "Cancel");
        ASSERT_NE (cancel, nullptr);
        ASSERT_TRUE (clickAt (cancel->getScreenBounds().getCentre()));
        EXPECT_TRUE (pumpUntil ([&] { return dialogClosed(); }, 3000));
    }

    // Lets late callbacks run before the folder is checked, so a file written by one of them would
    // be noticed. The search includes subfolders.
    runPostedMessages();
    EXPECT_TRUE (desktopFolder().findChildFiles (juce::File::findFiles, true).isEmpty());
}

TEST_F (ExportDialog, SavingUsesTheTakeFlagCapturedWhenItOpened)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the helper program's dialog cannot be driven from here";

    useTake (processor);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), midiExportTitle (true));

    // The take goes while the dialog is open. The "Rec" name and the contents below must still
    // follow the choice made at opening.
    processor.clearTake();
    auto* save = findButton (*dialog, "Save");
    ASSERT_NE (save, nullptr);
    ASSERT_TRUE (clickAt (save->getScreenBounds().getCentre()));

    // The (now empty) take's one bar, not the eight bars of the performance.
    const auto written = desktopFolder().getChildFile ("VORN_Rec_92bpm.mid");
    ASSERT_TRUE (pumpUntil ([&] { return written.existsAsFile() && dialogClosed(); }, 3000));
    const auto contents = readMidiFile (written);
    ASSERT_TRUE (contents.readable);
    EXPECT_TRUE (contents.notes.empty());
    // One bar is 4 quarters of 960 ticks, 3840 in all; the eight bars of the performance would end
    // at 30720.
    EXPECT_EQ (contents.endOfTrackTick, 3840.0);
}

TEST_F (ExportDialog, SavingOverAnExistingFileAsksFirst)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the helper program's dialog cannot be driven from here";

    // This is the very name the dialog proposes, so pressing Save without typing meets an existing
    // file.
    const auto existing = desktopFolder().getChildFile ("VORN_92bpm.mid");
    ASSERT_TRUE (existing.replaceWithText ("earlier export"));

    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    auto* save = findButton (*dialog, "Save");
    ASSERT_NE (save, nullptr);
    ASSERT_TRUE (clickAt (save->getScreenBounds().getCentre()));

    juce::AlertWindow* warning = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (warning = findOnDesktop<juce::AlertWindow>()) != nullptr; }, 3000));
    ASSERT_TRUE (waitForSettledFocus (*warning)) << "the warning never reached the display";
    EXPECT_EQ (existing.loadFileAsString(), "earlier export");

    // Checked here because the loop below passes over a missing button without a word.
    ASSERT_NE (findButton (*warning, "Overwrite"), nullptr);

    // A click can reach the warning before the X server has mapped it; click again while it is still there.
    for (int attempt = 0; attempt < 3 && ! dialogClosed(); ++attempt)
    {
        // The warning is looked up again on each attempt, since an earlier click may have closed
        // and deleted it.
        if (auto* shown = findOnDesktop<juce::AlertWindow>())
            if (auto* overwrite = findButton (*shown, "Overwrite"))
                clickAt (overwrite->getScreenBounds().getCentre());

        pumpUntil ([&] { return dialogClosed(); }, 1500);
    }
    // The loop also ends after three attempts without success, so the result is asserted
    // separately.
    ASSERT_TRUE (dialogClosed());

    const auto contents = readMidiFile (existing);
    ASSERT_TRUE (contents.readable);
    EXPECT_EQ (contents.notes, performanceWritten);
}
