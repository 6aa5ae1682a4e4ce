/*
 * Builds the settings menu, shows it and carries out the choice. The menu is assembled anew from
 * the update manager's current state at each opening, and the chosen item comes back later as an
 * id that handleSettingsMenuResult turns into an action. The ids are the link between the two
 * halves, so an item added to the menu needs a case there as well.
 */
#include "VornAudioProcessorEditor.h"

#include "AudioSettingsHook.h"
#include "BrowserLaunch.h"
#include "VornAudioProcessor.h"
#include "ZolvaPopupMenu.h"

namespace Vorn
{
namespace
{
// No id is 0, because a JUCE popup menu uses 0 for being dismissed without a choice.
enum SettingsMenuId
{
    audioSettingsId = 1,
    exportPerformanceId = 2,
    showUpdateId = 20,
    checkForUpdatesId = 24,
    autoCheckId = 25,
    helpPageId = 26
};

// Wrapped as UTF-8 because juce::String expects a plain char literal to be ASCII.
const juce::String middleDot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

juce::String downloadPercent (float progress)
{
    // Clamped, so a progress outside 0 to 1 still reads as a percentage: 0.426 gives "43" and -1
    // gives "0".
    return juce::String (juce::jlimit (0, 100, juce::roundToInt (progress * 100.0f)));
}

juce::String helpPageAddress (const zolva::UpdateManager& updates)
{
    // Trailing slashes are trimmed first, so the address has a single slash before "help" whether
    // or not the base ends in one.
    return updates.getEndpoints().makerSiteUrl.trimCharactersAtEnd ("/") + "/help/vorn";
}
} // namespace

juce::PopupMenu VornAudioProcessorEditor::buildSettingsMenu()
{
    auto& updates = processorRef.updateManager;
    // Both flags are atomics that can change while the menu is built. One reading of each keeps
    // the top item, its separator and the Updates section consistent.
    const auto downloading = updates.downloadInProgress.load();
    const auto updateKnown = updates.updateAvailable.load();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    // A running download takes precedence over the notice of a known update. Both items share
    // showUpdateId, since the overlay's status view serves either state.
    if (downloading)
        menu.addItem (showUpdateId, "Downloading Update (" + downloadPercent (updates.downloadProgress.load())
                                        + "%) - Show Progress...");
    else if (updateKnown)
        menu.addItem (showUpdateId, "Update Available: Vorn " + updates.getLatestVersionText() + " - Install Update...");

    if (downloading || updateKnown)
        menu.addSeparator();

    menu.addSectionHeader ("Vorn" + middleDot + "by Zolva Audio");

    // Offered when there is something to open: the hook or the options button. The handler tries
    // them in the same order.
    if (isStandalone() && (openAudioSettingsHook || optionsButton != nullptr))
        menu.addItem (audioSettingsId, "Audio / MIDI Settings...");

    menu.addItem (exportPerformanceId, "Export Full Performance MIDI...");
    menu.addSeparator();

    menu.addSectionHeader ("Updates" + middleDot + "Vorn " + VornUpdateOverlay::installedVersionText());

    // With an update known, installing replaces checking, even while the top item reports a
    // download.
    if (updateKnown)
        menu.addItem (showUpdateId, "Install Update (" + updates.getLatestVersionText() + ")...");
    else
        menu.addItem (checkForUpdatesId, "Check for Updates...");

    // The first flag enables the item, the second ticks it with the current setting.
    menu.addItem (autoCheckId, "Automatically Check for Updates", true, updates.autoCheckUpdates.load());
    menu.addSeparator();
    menu.addItem (helpPageId, "User Guide & Help...");
    return menu;
}

void VornAudioProcessorEditor::showSettingsMenu()
{
    auto menu = buildSettingsMenu();

    // The result arrives after this function has returned, when the editor may already be deleted.
    // The SafePointer then reads null and the choice is dropped.
    theme::showZolvaPopupMenu (menu, this, settingsButton.getScreenBounds(), "settings_gear",
                               [editor = SafePointer<VornAudioProcessorEditor> (this)] (int id)
                               {
                                   if (editor != nullptr)
                                   {
                                       editor->handleSettingsMenuResult (id);
                                       editor->takeKeyboardFocusBack();
                                   }
                               });
}

void VornAudioProcessorEditor::handleSettingsMenuResult (int id)
{
    auto& updates = processorRef.updateManager;

    switch (id)
    {
        case audioSettingsId:
            if (openAudioSettingsHook)
                openAudioSettingsHook();
            else if (optionsButton != nullptr)
                optionsButton->triggerClick();
            break;

        case exportPerformanceId:
            exportMidiWithDialog();
            break;

        case showUpdateId:
            updateOverlay.showUpdateStatus();
            break;

        case checkForUpdatesId:
            updateOverlay.openAndCheck();
            break;

        case autoCheckId:
            // Flips the setting as it stands now, not as it was when the menu drew its tick.
            updates.setAutoCheckUpdates (! updates.autoCheckUpdates.load());
            repaint();
            break;

        case helpPageId:
            openInDefaultBrowser (helpPageAddress (updates));
            break;

        // Covers 0 and ids without a case: nothing happens.
        default:
            break;
    }
}

} // namespace Vorn
