// The export's own questions in real windows: overwriting a file the ".mid" correction named, and a file that
// could not be written. Answered with real clicks from xdotool.
#include "ExportTestSupport.h"
#include "VornAudioProcessorEditor.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

namespace
{

// Shows the editor in a real window so that the export's messages can be found on the desktop and
// clicked. Most tests hand a file straight to finishMidiExport, without going through the dialog.
struct ExportPrompt : ::testing::Test
{
    ExportPrompt()
    {
        emptyExportFolders();
        usePerformance (processor);
        showInWindow (editor, { 0, 0 });
    }

    ~ExportPrompt() override
    {
        // A message left open would be found on the desktop by the next test and taken for its
        // own. So the message is closed and messages are pumped until no alert window remains.
        editor.exportMessage.close();
        editor.fileChooser.reset();
        pumpUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; });
    }

    void SetUp() override
    {
        // The skip stands in SetUp because GTEST_SKIP returns a void expression, which a
        // constructor does not allow. Skipping here keeps the test body from running; the
        // destructor still cleans up.
        if (! hasXdotool())
            GTEST_SKIP() << "needs xdotool";
    }

    // Waits for the native window as well as the component, since a message without one cannot
    // receive a real click. Null means that no message came within five seconds.
    juce::AlertWindow* waitForMessage()
    {
        juce::AlertWindow* shown = nullptr;
        pumpUntil ([&] { return (shown = findOnDesktop<juce::AlertWindow>()) != nullptr && shown->getPeer() != nullptr; }, 5000);
        return shown;
    }

    // Clicks the button of the shown message until the message has gone: the first click may reach the
    // window before the X server has mapped it.
    bool answer (const juce::String& buttonText)
    {
        // The message and its button are looked up anew for each attempt, with up to 1.5 seconds
        // for the message to go. With no message on the desktop the answer is true at once, so
        // callers first check waitForMessage().
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            auto* shown = findOnDesktop<juce::AlertWindow>();

            if (shown == nullptr)
                return true;

            if (auto* button = findButton (*shown, buttonText))
                clickAt (button->getScreenBounds().getCentre());

            if (pumpUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }, 1500))
                return true;
        }

        return false;
    }

    VornAudioProcessor processor;
    VornAudioProcessorEditor editor { processor };
};

TEST_F (ExportPrompt, ANameTheExtensionChangedToAnExistingFileIsAskedAboutFirst)
{
    // In each row the typed name differs from the existing file, and they meet only once the
    // extension is corrected: "x.txt" becomes "x.mid", and "mine" becomes "mine.mid".
    const struct { const char* typed; const char* existing; const char* answer; bool replaced; } cases[] {
        { "x.txt", "x.mid", "Cancel", false },
        { "x.txt", "x.mid", "Overwrite", true },
        { "mine", "mine.mid", "Overwrite", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.typed << ", " << c.answer);
        // The fixture is built once for all rows. Without this, the "x.mid" of the second row
        // would still be there in the third and the count at the end would be 2.
        emptyExportFolders();
        const auto existing = desktopFolder().getChildFile (c.existing);
        ASSERT_TRUE (existing.replaceWithText ("the user's own file"));

        // False selects the performance rather than a take, which is why an overwritten file is
        // compared with the performance's notes.
        editor.finishMidiExport (desktopFolder().getChildFile (c.typed), false);

        auto* question = waitForMessage();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "File already exists");
        EXPECT_TRUE (question->getDescription().contains (existing.getFullPathName()));
        EXPECT_EQ (existing.loadFileAsString(), "the user's own file") << "nothing is written before the answer";

        ASSERT_TRUE (answer (c.answer));

        if (c.replaced)
            EXPECT_EQ (readMidiFile (existing).notes, performanceWritten);
        else
            EXPECT_EQ (existing.loadFileAsString(), "the user's own file");

        // Also shows that no file was created under the typed name, such as "x.txt".
        EXPECT_EQ (desktopFolder().findChildFiles (juce::File::findFiles, false).size(), 1) << "only the one file";
    }
}

TEST_F (ExportPrompt, TypingANameWhoseMidFileExistsInTheDialogAsksAndCancelKeepsTheFile)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the helper program's dialog cannot be driven from here";

    // Only "mine.mid" exists, not "mine", so the dialog's own overwrite check finds nothing. The
    // question has to come from the export, after it has added the extension.
    const auto existing = desktopFolder().getChildFile ("mine.mid");
    ASSERT_TRUE (existing.replaceWithText ("the user's own file"));

    editor.exportMidiWithDialog();
    juce::FileChooserDialogBox* dialog = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (dialog = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }, 5000));
    // The name field is recognised by the proposed file name it holds, which tells it from any
    // other text field in the dialog.
    auto* name = findChild<juce::TextEditor> (*dialog, [] (juce::TextEditor& e) { return e.getText() == "VORN_92bpm.mid"; });
    ASSERT_NE (name, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return name->isShowing() && dialog->getPeer() != nullptr; }));

    // Type "mine" where the proposed name stands, then press Save.
    for (int attempt = 0; attempt < 3 && name->getText() != "mine"; ++attempt)
    {
        clickAt (name->getScreenBounds().getCentre());
        pumpUntil ([&] { return name->hasKeyboardFocus (false); }, 1500);
        // Selecting everything first makes the typing replace the text. That also makes a retry
        // work: a half-typed "min" is replaced, not extended.
        xdotool ("key --clearmodifiers ctrl+a");
        xdotool ("type --delay 20 mine");
        pumpUntil ([&] { return name->getText() == "mine"; }, 1500);
    }
    ASSERT_EQ (name->getText(), "mine");

    auto* save = findButton (*dialog, "Save");
    ASSERT_NE (save, nullptr);
    ASSERT_TRUE (clickAt (save->getScreenBounds().getCentre()));

    auto* question = waitForMessage();
    ASSERT_NE (question, nullptr) << "the dialog asked about \"mine\"; the export asks about mine.mid";
    EXPECT_TRUE (question->getDescription().contains (existing.getFullPathName()));
    ASSERT_TRUE (answer ("Cancel"));

    EXPECT_EQ (existing.loadFileAsString(), "the user's own file");
    // Still one file: cancelling wrote neither "mine" nor a second file beside "mine.mid".
    EXPECT_EQ (desktopFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (ExportPrompt, AFileThatCannotBeWrittenIsNamedInAMessage)
{
    // A file where the folder should be: no one, root included, can write below it.
    const auto plainFile = desktopFolder().getChildFile ("not-a-folder");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    // The parent of this path is the plain file above, so no folder of that name can be created
    // and opening the target must fail.
    const auto target = plainFile.getChildFile ("inside.mid");

    editor.finishMidiExport (target, false);

    auto* message = waitForMessage();
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (message->getDescription().contains (target.getFullPathName()));
    ASSERT_TRUE (answer ("OK"));

    // The search covers subfolders, and the one file found is the plain file itself, so the failed
    // export left nothing behind.
    EXPECT_EQ (desktopFolder().findChildFiles (juce::File::findFiles, true).size(), 1);
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
}
} // namespace
