#include "VornUpdateOverlay.h"

#include "BrowserLaunch.h"
#include "DesktopOpen.h"

namespace Vorn
{

// The manager is kept by reference and must outlive the overlay. Taking clicks on the panel
// itself, not just on its children, keeps them from the editor beneath.
VornUpdateOverlay::VornUpdateOverlay (zolva::UpdateManager& managerToShow, bool runsStandalone)
    : manager (managerToShow), isStandalone (runsStandalone)
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
}

VornUpdateOverlay::~VornUpdateOverlay()
{
    stopTimer();
}

void VornUpdateOverlay::showInFront()
{
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
}

void VornUpdateOverlay::openAndCheck()
{
    manager.reloadState();
    showInFront();
    startTimerHz (30);

    // A download already running takes precedence: it is shown as it stands and no check is
    // started.
    if (manager.downloadInProgress.load())
    {
        state = UpdateOverlayState::downloading;
        repaint();
        return;
    }

    // State and message are set before the request, so a result that comes back quickly is not
    // overwritten.
    state = UpdateOverlayState::checking;
    statusMessage.clear();
    repaint();

    // The SafePointer becomes null when the overlay is deleted, so a late result is dropped.
    manager.checkForUpdatesAsync ([overlay = SafePointer<VornUpdateOverlay> (this)] (const auto& result)
    {
        if (overlay != nullptr)
            overlay->onCheckFinished (result);
    });
}

void VornUpdateOverlay::showUpdateStatus()
{
    manager.reloadState();
    showInFront();
    startTimerHz (30);

    if (manager.downloadInProgress.load())
        state = UpdateOverlayState::downloading;
    else if (manager.updateAvailable.load())
        state = UpdateOverlayState::available;
    else
        return openAndCheck();

    repaint();
}

// Reached from the available state, where the timer already runs, so it is not started here.
void VornUpdateOverlay::beginDirectDownload()
{
    state = UpdateOverlayState::downloading;
    statusMessage.clear();
    repaint();

    manager.downloadInstallerAsync ([overlay = SafePointer<VornUpdateOverlay> (this)] (const auto& result)
    {
        if (overlay != nullptr)
            overlay->onDownloadFinished (result);
    });
}

void VornUpdateOverlay::dismiss()
{
    stopTimer();
    setVisible (false);
}

// Leaves visibility alone: a check that ends after the panel was closed does not bring it back.
// When the check fails, an update the manager already knows of is still offered.
void VornUpdateOverlay::onCheckFinished (const zolva::UpdateManager::UpdateCheckResult& result)
{
    if (result.success)
    {
        state = result.updateAvailable ? UpdateOverlayState::available : UpdateOverlayState::upToDate;
    }
    else if (manager.updateAvailable.load())
    {
        state = UpdateOverlayState::available;
    }
    else
    {
        statusMessage = result.errorMessage;
        state = UpdateOverlayState::unavailable;
    }

    repaint();
}

void VornUpdateOverlay::onDownloadFinished (const zolva::UpdateManager::InstallerDownloadResult& result)
{
    if (result.cancelled)
    {
        dismiss();
        return;
    }

    if (result.success && result.installerFile.existsAsFile())
    {
        if (manager.launchVerifiedInstaller (result))
        {
            installerFile = result.installerFile;
            state = UpdateOverlayState::installerLaunched;
        }
        else
        {
            statusMessage = "The installer " + result.installerFile.getFileName() + " could not be opened.";
            state = UpdateOverlayState::unavailable;
        }
    }
    else if (result.installerFile.existsAsFile())
    {
        // Downloaded, but nothing vouched for it: it stays in the folder for the user to judge.
        installerFile = result.installerFile;
        statusMessage = result.errorMessage;
        state = UpdateOverlayState::installerUnverified;
    }
    else
    {
        statusMessage = result.errorMessage;
        state = UpdateOverlayState::unavailable;
    }

    showInFront();
    repaint();
}

void VornUpdateOverlay::handleButton (int index)
{
    using State = UpdateOverlayState;

    // Rejects buttons the current state does not have, so the cases below can leave them out:
    // while downloading, index 0 never gets past this line.
    if (index < 0 || index > 2 || buttonLabels()[static_cast<size_t> (index)].isEmpty())
        return;

    switch (state)
    {
        case State::checking:
        case State::upToDate:
            dismiss();
            break;

        case State::available:
            if (index == 0)
                beginDirectDownload();
            else if (index == 1)
                openDownloadPageAndDismiss();
            else
                dismiss();
            break;

        case State::downloading:
            // Index 1 hides the panel and lets the download run on; index 2 also asks the manager
            // to stop it.
            if (index == 2)
                manager.cancelDownload();

            dismiss();
            break;

        case State::installerLaunched:
            if (index == 1)
                revealInstaller();
            else if (index == 0 && isStandalone)
                quitApplication();
            else
                dismiss();
            break;

        case State::installerUnverified:
            if (index == 0)
                revealInstaller();
            else if (index == 1)
                openDownloadPageAndDismiss();
            else
                dismiss();
            break;

        case State::unavailable:
            if (index == 0)
                openAndCheck();
            else if (index == 1)
                openDownloadPageAndDismiss();
            else
                dismiss();
            break;
    }
}

void VornUpdateOverlay::openDownloadPageAndDismiss()
{
    openInDefaultBrowser (manager.getDownloadUrl());
    dismiss();
}

void VornUpdateOverlay::revealInstaller()
{
    zolva::revealInFileManager (installerFile);
}

void VornUpdateOverlay::quitApplication()
{
    // There may be no application object when running as a plug-in, hence the null test.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

int VornUpdateOverlay::buttonAt (juce::Point<float> position) const
{
    const UpdateOverlayCard card (getLocalBounds());
    const auto labels = buttonLabels();

    for (int i = 0; i < 3; ++i)
        if (labels[static_cast<size_t> (i)].isNotEmpty() && card.button (i).contains (position))
            return i;

    return -1;
}

void VornUpdateOverlay::mouseMove (const juce::MouseEvent& event)
{
    const auto hovered = buttonAt (event.position);

    if (hovered != hoveredButton)
    {
        hoveredButton = hovered;
        repaint();
    }
}

void VornUpdateOverlay::mouseDown (const juce::MouseEvent& event)
{
    // A click beside the card closes the panel, except during a download, where a stray click
    // would hide the progress.
    if (const auto index = buttonAt (event.position); index >= 0)
        handleButton (index);
    else if (! UpdateOverlayCard (getLocalBounds()).contains (event.position)
             && state != UpdateOverlayState::downloading)
        dismiss();
}

bool VornUpdateOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape hides the panel in every state; a running download continues.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
        dismiss();

    return true; // no key reaches the editor while the panel has the focus
}

void VornUpdateOverlay::timerCallback()
{
    // At 30 ticks a second a cycle takes about 22 ticks, roughly 0.74 seconds. Subtracting 1
    // instead of resetting to 0 keeps the overshoot, so the motion stays even.
    animationPhase += 0.045f;

    if (animationPhase > 1.0f)
        animationPhase -= 1.0f;

    // The overlay is translucent: a whole repaint would repaint the editor under it 30 times a second.
    if (state == UpdateOverlayState::checking || state == UpdateOverlayState::downloading)
        repaint (animatedArea());
}

} // namespace Vorn
