// The settings menu and the update overlay in a real window on an X display (xvfb-run), driven by xdotool.
#include "MenuTestSupport.h"
#include "StandInCommand.h"
#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn;
using VornTest::findMenuRow;
using VornTest::pumpUntil;
using VornTest::xdotool;

const auto& opener = VornTest::standInOpener();

// Gives each test a new editor in a real window that holds the keyboard focus. Automatic checks
// start off, so finding them on later proves that the menu row ran.
class SettingsMenuWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs an X display: run under xvfb-run";

        zolva::UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");
        opener.forget();
        processor = std::make_unique<VornAudioProcessor>();
        editor = std::make_unique<VornAudioProcessorEditor> (*processor);
        VornTest::showInWindow (*editor, { 40, 40 });
        ASSERT_TRUE (VornTest::waitForSettledFocus (*editor)) << "the display gives no keyboard focus";
    }

    // Google Test calls this after a skipped or failed SetUp() as well, and one test resets the
    // editor itself, so editor can be null here. Menus are closed first, then the editor goes,
    // then the processor it refers to.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        VornTest::waitPastReopenGuard (VornTest::waitForMenusGone (editor.get()));
        editor.reset();
        processor.reset();
    }

    // The window in the result is null when no menu appeared, so callers assert on it before they
    // look for rows.
    VornTest::SeenMenu showMenu()
    {
        editor->showSettingsMenu();
        return VornTest::waitForMenuWindow (*editor);
    }

    std::unique_ptr<VornAudioProcessor> processor;
    std::unique_ptr<VornAudioProcessorEditor> editor;
};

TEST_F (SettingsMenuWindow, ClickingARowRunsItsAction)
{
    const auto menu = showMenu();
    ASSERT_NE (menu.window, nullptr);
    auto* row = findMenuRow (*menu.window, "Automatically Check for Updates");
    ASSERT_NE (row, nullptr);

    const auto centre = row->getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (centre.x), juce::String (centre.y) }));
    // --sync waits for the pointer to move on the display, but JUCE learns of it through its own
    // message loop; the click must wait until the row has seen the pointer.
    ASSERT_TRUE (pumpUntil ([row] { return row->isMouseOver(); }));
    // A click sent before the menu accepts a button release would be lost, and the row's action
    // would not run.
    VornTest::waitUntilMenuTakesRelease (menu);
    ASSERT_TRUE (xdotool ({ "click", "1" }));
    EXPECT_TRUE (pumpUntil ([&] { return processor->updateManager.autoCheckUpdates.load(); }, 3000));
    EXPECT_EQ (VornTest::findMenuWindow (*editor), nullptr);
}

TEST_F (SettingsMenuWindow, ADismissedMenuDoesNothing)
{
    ASSERT_NE (showMenu().window, nullptr);

    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    VornTest::waitForMenusGone (editor.get());
    EXPECT_EQ (VornTest::findMenuWindow (*editor), nullptr);

    EXPECT_FALSE (editor->updateOverlay.isVisible());
    EXPECT_FALSE (processor->updateManager.autoCheckUpdates.load());
    EXPECT_EQ (editor->fileChooser, nullptr);
    EXPECT_TRUE (opener.received (1, 200).isEmpty());
}

TEST_F (SettingsMenuWindow, AnEditorClosedWhileTheMenuIsOpen)
{
    ASSERT_NE (showMenu().window, nullptr);

    editor.reset();
    VornTest::runPostedMessages();

    // dismissAllActiveMenus() returns true if it found a menu to close, so false means none
    // outlived the editor.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()); // the menu went with its editor
    // A late menu result would be delivered here, with the editor already destroyed; it must do
    // nothing.
    VornTest::runPostedMessages();
    EXPECT_FALSE (processor->updateManager.autoCheckUpdates.load());
    EXPECT_TRUE (opener.received (1, 200).isEmpty());
}

TEST_F (SettingsMenuWindow, KeysGoToTheOverlayNotTheEditorWhileItShows)
{
    processor->updateManager.applyReleaseManifest (
        juce::JSON::parse (R"({"ok": true, "latest_version": "1.1.0", "latest_build": 40})"));
    editor->handleSettingsMenuResult (20);
    // Keys sent before the overlay has the focus would land in the editor and say nothing about
    // the overlay.
    ASSERT_TRUE (pumpUntil ([&] { return editor->updateOverlay.hasKeyboardFocus (false); }));
    const auto wasPlaying = processor->playing.load();

    // In the editor this key auditions chord 0, as the end of the test shows, so an index that
    // stays at -1 means the overlay kept the key.
    ASSERT_TRUE (xdotool ({ "keydown", "a" }));
    EXPECT_EQ (processor->auditionChordIndex.load(), -1);
    ASSERT_TRUE (xdotool ({ "keyup", "a" }));
    ASSERT_TRUE (xdotool ({ "key", "space" }));
    EXPECT_EQ (processor->playing.load(), wasPlaying);
    EXPECT_TRUE (editor->updateOverlay.isVisible());

    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    EXPECT_TRUE (pumpUntil ([&] { return ! editor->updateOverlay.isVisible(); }, 2000));

    // With the panel gone the chord keys reach the editor again.
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    // Down and up are sent separately so that the held chord can be observed before the release
    // takes the index back to -1.
    ASSERT_TRUE (xdotool ({ "keydown", "a" }));
    EXPECT_TRUE (pumpUntil ([&] { return processor->auditionChordIndex.load() == 0; }, 2000));
    ASSERT_TRUE (xdotool ({ "keyup", "a" }));
    EXPECT_TRUE (pumpUntil ([&] { return processor->auditionChordIndex.load() == -1; }, 2000));
}

} // namespace
