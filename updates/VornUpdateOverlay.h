#pragma once

#include "UpdateManager.h"
#include "UpdateOverlayCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Vorn
{

enum class UpdateOverlayState : int
{
    checking = 0,
    upToDate = 1,
    available = 2,
    downloading = 3,
    installerLaunched = 4,
    unavailable = 5,
    installerUnverified = 6 // downloaded, but no published digest vouched for it: kept, never started
};

// The heading and body of one state, with where and how large they are drawn on the card.
struct UpdateOverlayText
{
    juce::String heading;
    float headingSize = 14.5f;
    float headingTop = 50.0f;
    juce::String body;
    juce::Colour bodyColour;
    float bodySize = 11.2f;
    float bodyTop = 78.0f;
    int bodyHeight = 54;
    int bodyLines = 3;
};

// The software-update panel: a hidden child of the editor that covers it when shown, with a card for the
// current state of the release check or the installer download. It keeps nothing beyond what is on screen.
class VornUpdateOverlay : public juce::Component,
                          public juce::Timer
{
public:
    VornUpdateOverlay (zolva::UpdateManager& managerToShow, bool runsStandalone);
    ~VornUpdateOverlay() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    void timerCallback() override;

    void openAndCheck();
    void showUpdateStatus();
    void dismiss();

    void onCheckFinished (const zolva::UpdateManager::UpdateCheckResult& result);
    void onDownloadFinished (const zolva::UpdateManager::InstallerDownloadResult& result);
    void handleButton (int index);

    static juce::String installedVersionText();

    // The texts of the current state; an empty label means the button does not exist.
    UpdateOverlayText currentText() const;
    std::array<juce::String, 3> buttonLabels() const;
    juce::String progressText() const;

    zolva::UpdateManager& manager;
    bool isStandalone;
    UpdateOverlayState state = UpdateOverlayState::checking;
    juce::String statusMessage;
    juce::File installerFile;
    int hoveredButton = -1;
    float animationPhase = 0.0f;

private:
    void beginDirectDownload();
    void showInFront();
    void openDownloadPageAndDismiss();
    void revealInstaller();
    void quitApplication();
    int buttonAt (juce::Point<float> position) const;

    // The progress bar of the checking and downloading states; empty in the others.
    juce::Rectangle<float> progressBar (const UpdateOverlayCard&) const;
    // What the timer's animation changes: the body line and the bar.
    juce::Rectangle<int> animatedArea() const;

    void paintButtonRow (juce::Graphics&, const UpdateOverlayCard&, const std::array<juce::String, 3>& labels);
    void paintProgressBar (juce::Graphics&, juce::Rectangle<float> bar, float progress);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornUpdateOverlay)
};

} // namespace Vorn
