// The gear button's settings menu: its rows in every update situation, and what each id does.
#include "AudioSettingsHook.h"
#include "StandInCommand.h"
#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn;
using VornTest::pumpUntil;

// Shared by the whole file, so makeProcessor() calls forget() on it before it builds a processor;
// what received() returns then belongs to the current test.
const auto& opener = VornTest::standInOpener();

// The bytes c2 b7 are the UTF-8 form of U+00B7, the middle dot. CharPointer_UTF8 is needed because
// juce::String expects plain ASCII from a bare char literal.
const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

// One line per row: "id text", "# header", "---"; a tick shows as " [x]", a disabled row as " [off]".
juce::StringArray rowsOf (const juce::PopupMenu& menu)
{
    juce::StringArray rows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // Separators and headers are sorted out before the id is looked at, so a number at the
        // start of a line marks a row that stands for an action.
        if (item.isSeparator)
            rows.add ("---");
        else if (item.isSectionHeader)
            rows.add ("# " + item.text);
        else
            rows.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "")
                      + (item.isEnabled ? "" : " [off]"));
    }

    return rows;
}

// Newer than the v1.0.0 (Build 37) in the menu's header, so applying it puts the update manager in
// the "update known" state without running a check.
juce::var releaseManifest()
{
    return juce::JSON::parse (R"({"ok": true, "latest_version": "1.1.0", "latest_build": 40})");
}

// A processor that starts from an empty update state with automatic checks as asked.
std::unique_ptr<VornAudioProcessor> makeProcessor (bool standalone, bool autoCheck = true)
{
    opener.forget();
    // The file has to be written before the processor is constructed, or the processor would start
    // from what an earlier test saved. An empty object leaves automatic checks on:
    // AutomaticCheckToggleIsSaved relies on that.
    zolva::UpdateManager::stateFile().replaceWithText (autoCheck ? "{}" : R"({"auto_check_updates":false})");

    if (standalone)
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);

    auto processor = std::make_unique<VornAudioProcessor>();
    // JUCE keeps the type set above for later processors too, so it is put back; otherwise the
    // next plug-in processor a test makes would also count as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

struct SettingsMenu : ::testing::Test
{
    // The order of these members matters: the editor is built from the processor, and since
    // members are destroyed in reverse, it also goes before the processor it refers to.
    std::unique_ptr<VornAudioProcessor> processor = makeProcessor (false);
    std::unique_ptr<VornAudioProcessorEditor> editor = std::make_unique<VornAudioProcessorEditor> (*processor);
    // Refers into the processor, so a test must not replace the processor and go on using this.
    zolva::UpdateManager& updates = processor->updateManager;
};

// The rows for a plug-in with no update known, also used as the base for the download rows. It is
// built from dot, which must stay defined above it because objects in one file are initialised in
// order.
const juce::StringArray lowerRowsWithCheck {
    "# Vorn" + dot + "by Zolva Audio",
    "2 Export Full Performance MIDI...",
    "---",
    "# Updates" + dot + "Vorn v1.0.0 (Build 37)",
    "24 Check for Updates...",
    "25 Automatically Check for Updates [x]",
    "---",
    "26 User Guide & Help...",
};

TEST_F (SettingsMenu, NothingKnownHasNoUpdateRows)
{
    EXPECT_EQ (rowsOf (editor->buildSettingsMenu()), lowerRowsWithCheck);
}

// The known release adds a row and a separator at the top and replaces the "24 Check for
// Updates..." row further down. Both new rows carry id 20, so choosing either gives the same
// result.
TEST_F (SettingsMenu, AKnownUpdateAppearsTwiceUnderOneId)
{
    updates.applyReleaseManifest (releaseManifest());

    const juce::StringArray expected {
        "20 Update Available: Vorn v1.1.0 (Build 40) - Install Update...",
        "---",
        "# Vorn" + dot + "by Zolva Audio",
        "2 Export Full Performance MIDI...",
        "---",
        "# Updates" + dot + "Vorn v1.0.0 (Build 37)",
        "20 Install Update (v1.1.0 (Build 40))...",
        "25 Automatically Check for Updates [x]",
        "---",
        "26 User Guide & Help...",
    };
    EXPECT_EQ (rowsOf (editor->buildSettingsMenu()), expected);
}

TEST_F (SettingsMenu, ARunningDownloadShowsItsRoundedProgress)
{
    // The flag is set by hand and no download stands behind it, so nothing else moves the progress
    // or clears the flag; the test does both.
    updates.downloadInProgress = true;

    // The fraction is rounded, not cut off, and held within 0 to 100: 0.456 gives 45.6 and shows
    // 46, 1.2 shows 100 and -0.5 shows 0.
    for (const auto& [progress, percent] : std::vector<std::pair<float, const char*>> {
             { 0.456f, "46" }, { 1.2f, "100" }, { 0.0f, "0" }, { -0.5f, "0" } })
    {
        updates.downloadProgress = progress;
        // A fresh copy for each progress value, since the two inserts below change it.
        auto expected = lowerRowsWithCheck;
        expected.insert (0, "20 Downloading Update (" + juce::String (percent) + "%) - Show Progress...");
        expected.insert (1, "---");
        EXPECT_EQ (rowsOf (editor->buildSettingsMenu()), expected) << progress;
    }

    updates.downloadInProgress = false;
}

TEST_F (SettingsMenu, AutomaticChecksOffShowNoTick)
{
    updates.setAutoCheckUpdates (false);
    // contains() compares whole rows, so a row that still ended in " [x]" would not match.
    EXPECT_TRUE (rowsOf (editor->buildSettingsMenu()).contains ("25 Automatically Check for Updates"));
}

// Two conditions must hold together: a standalone processor, and either the hook or an options
// button. The plug-in has both ways to open the settings and still gets no row; the standalone
// loses the row when it has neither.
TEST (SettingsMenuStandalone, AudioSettingsOnlyInTheStandaloneWithAWayToOpenThem)
{
    auto plugin = makeProcessor (false);
    VornAudioProcessorEditor pluginEditor (*plugin);
    juce::TextButton options ("Options");
    pluginEditor.optionsButton = &options;
    openAudioSettingsHook = [] {};
    EXPECT_FALSE (rowsOf (pluginEditor.buildSettingsMenu()).contains ("1 Audio / MIDI Settings..."));

    auto standalone = makeProcessor (true);
    VornAudioProcessorEditor standaloneEditor (*standalone);
    const auto rows = rowsOf (standaloneEditor.buildSettingsMenu());
    // Index 1 is directly below the "# Vorn" header, ahead of the export row.
    EXPECT_EQ (rows.indexOf ("1 Audio / MIDI Settings..."), 1);

    // The hook outlives the editors, so both tests that set it also leave it null for whatever
    // runs next.
    openAudioSettingsHook = nullptr;
    EXPECT_FALSE (rowsOf (standaloneEditor.buildSettingsMenu()).contains ("1 Audio / MIDI Settings..."));
    standaloneEditor.optionsButton = &options;
    EXPECT_TRUE (rowsOf (standaloneEditor.buildSettingsMenu()).contains ("1 Audio / MIDI Settings..."));
}

TEST (SettingsMenuStandalone, AudioSettingsCallTheHookElseClickTheWindowsOptions)
{
    auto standalone = makeProcessor (true);
    VornAudioProcessorEditor editor (*standalone);
    auto options = std::make_unique<juce::TextButton> ("Options");
    int hookCalls = 0, optionClicks = 0;
    options->onClick = [&] { ++optionClicks; };
    editor.optionsButton = options.get();

    openAudioSettingsHook = [&] { ++hookCalls; };
    editor.handleSettingsMenuResult (1);
    EXPECT_EQ (hookCalls, 1);
    EXPECT_EQ (optionClicks, 0);

    openAudioSettingsHook = nullptr;
    editor.handleSettingsMenuResult (1);
    EXPECT_TRUE (pumpUntil ([&] { return optionClicks == 1; })); // a triggered click arrives as a message

    // Nobody tells the editor that the button is destroyed, so its optionsButton has to notice by
    // itself; a plain pointer would dangle in the next call.
    options.reset(); // the window's button is gone: nothing happens
    editor.handleSettingsMenuResult (1);
    // Delivers a click that might have been posted, so that the count below would show it.
    VornTest::runPostedMessages();
    EXPECT_EQ (optionClicks, 1);
}

TEST_F (SettingsMenu, ExportOpensTheDialog)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->handleSettingsMenuResult (2);
    EXPECT_NE (editor->fileChooser, nullptr);
    editor->fileChooser.reset();
    VornTest::runPostedMessages();
}

TEST_F (SettingsMenu, ShowUpdateOpensTheOverlayOnWhatIsKnown)
{
    updates.applyReleaseManifest (releaseManifest());
    editor->handleSettingsMenuResult (20);
    EXPECT_TRUE (editor->updateOverlay.isVisible());
    EXPECT_EQ (editor->updateOverlay.state, UpdateOverlayState::available);

    editor->updateOverlay.dismiss();
    // The release is still known at this point, so this half shows that a running download takes
    // precedence over an available update.
    updates.downloadInProgress = true;
    editor->handleSettingsMenuResult (20);
    EXPECT_EQ (editor->updateOverlay.state, UpdateOverlayState::downloading);
    updates.downloadInProgress = false;
}

TEST_F (SettingsMenu, CheckForUpdatesOpensTheOverlayAndChecks)
{
    editor->handleSettingsMenuResult (24);
    EXPECT_TRUE (editor->updateOverlay.isVisible());
    EXPECT_EQ (editor->updateOverlay.state, UpdateOverlayState::checking);

    // This build's service lies under a domain that never resolves: the check fails at once.
    ASSERT_TRUE (pumpUntil ([&] { return editor->updateOverlay.state != UpdateOverlayState::checking; }, 10000));
    EXPECT_EQ (editor->updateOverlay.state, UpdateOverlayState::unavailable);
    EXPECT_TRUE (editor->updateOverlay.statusMessage.startsWith ("Could not reach "));
}

TEST_F (SettingsMenu, AutomaticCheckToggleIsSaved)
{
    ASSERT_TRUE (updates.autoCheckUpdates.load());
    editor->handleSettingsMenuResult (25);
    EXPECT_FALSE (updates.autoCheckUpdates.load());
    const auto saved = juce::JSON::parse (zolva::UpdateManager::stateFile());
    // Checked separately because a missing property reads as a void var, which converts to false
    // and would satisfy the next line without anything having been saved.
    EXPECT_TRUE (saved.hasProperty ("auto_check_updates"));
    EXPECT_FALSE (static_cast<bool> (saved["auto_check_updates"]));

    editor->handleSettingsMenuResult (25);
    EXPECT_TRUE (updates.autoCheckUpdates.load());
}

TEST_F (SettingsMenu, HelpOpensTheSitesHelpPageInTheBrowser)
{
    editor->handleSettingsMenuResult (26);
    // The site's address may end in a slash; trimming it keeps the joined path from having two.
    const auto site = updates.getEndpoints().makerSiteUrl.trimCharactersAtEnd ("/");
    EXPECT_EQ (opener.received(), juce::StringArray (site + "/help/vorn"));
}

TEST_F (SettingsMenu, DismissedAndUnknownIdsDoNothing)
{
    // JUCE reports 0 when a menu is dismissed without a choice. 3, 21 and 27 sit right after the
    // ids 2, 20 and 26 that do something, which catches a range test that reaches too far.
    for (const auto id : { 0, -1, 3, 21, 27, 99 })
        editor->handleSettingsMenuResult (id);

    EXPECT_FALSE (editor->updateOverlay.isVisible());
    EXPECT_TRUE (updates.autoCheckUpdates.load());
    EXPECT_EQ (editor->fileChooser, nullptr);
    EXPECT_TRUE (opener.received (1, 300).isEmpty());
}

} // namespace
