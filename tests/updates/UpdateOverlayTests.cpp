// The update overlay: its states, texts, buttons, progress bar and results. Runs under an X display (xvfb-run).
#include "RecordingOpener.h"
#include "StandInCommand.h"
#include "UpdateOverlayCard.h"
#include "UpdateOverlayTestSupport.h"
#include "VornUpdateOverlay.h"
#include "ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Vorn::UpdateOverlayCard;
using Vorn::UpdateOverlayState;
using Vorn::VornUpdateOverlay;
using State = UpdateOverlayState;
using namespace VornTest;

const auto& opener = standInOpener();

const juce::String unverified = "The installer was downloaded but could not be verified, so it was not started.";

class UpdateOverlay : public ::testing::Test
{
protected:
    // The coordinates used for painting and clicking below hold for this size alone, since the
    // card is centred in the bounds.
    void SetUp() override
    {
        opener.forget();
        overlay.setBounds (0, 0, 1140, 660);
    }

    // Hands the release to the manager directly, so tests can reach the available texts without a
    // server or a check.
    void knowRelease (const juce::String& notes = "Faster chords.")
    {
        manager->applyReleaseManifest (manifest ("1.1.0", 40, notes));
    }

    // Must stay above overlay, which is constructed from a reference to it. Members are destroyed
    // in reverse order, so the overlay goes before its manager.
    std::unique_ptr<zolva::UpdateManager> manager = quietManager();
    VornUpdateOverlay overlay { *manager, false };
};

// One overlay state with all the text it should show. An empty string in buttons means that the
// slot has no button.
struct TextCase
{
    State state;
    bool standalone;
    juce::String heading;
    juce::String body;
    std::array<juce::String, 3> buttons;
};

TEST_F (UpdateOverlay, EachStateShowsItsHeadingBodyAndButtons)
{
    knowRelease();
    const auto apiHost = zolva::hostNameOf (manager->getEndpoints().apiBaseUrl);
    const auto site = zolva::hostNameOf (manager->getEndpoints().makerSiteUrl).replace ("www.", "").toUpperCase();
    // The downloading row expects a plain "0%" because no download has set any sizes yet. The
    // installerLaunched state appears twice because a standalone program can offer to quit itself,
    // while in a plug-in the first button just closes the panel.
    const std::vector<TextCase> cases {
        { State::checking, false, "Checking for Updates...",
          "Contacting " + apiHost + " for the latest Vorn release manifest.", { "", "", "CLOSE" } },
        { State::upToDate, true, "Vorn Is Up to Date", "You are running the latest release (v1.0.0 (Build 37)).",
          { "DONE", "", "" } },
        { State::available, false, "Vorn v1.1.0 (Build 40) Is Available", "Faster chords.",
          { "DOWNLOAD & INSTALL", "OPEN IN BROWSER", "LATER" } },
        { State::downloading, true, "Downloading Vorn v1.1.0 (Build 40)...", "0%", { "", "BACKGROUND", "CANCEL" } },
        { State::installerLaunched, true, "Installer Launched",
          "The Vorn Installer is now open. Quit Vorn before finishing installation so the updated app can replace "
          "this version cleanly.",
          { "QUIT VORN", "SHOW FILE", "CLOSE" } },
        { State::installerLaunched, false, "Installer Launched",
          "The Vorn Installer is now open. Once installation finishes, restart your DAW to load the updated plugin.",
          { "DONE", "SHOW FILE", "" } },
        { State::installerUnverified, false, "Installer Not Verified",
          "The installer was downloaded but could not be verified, so it was not started. Show the file, or get the "
          "release from the web page.",
          { "SHOW FILE", "OPEN IN BROWSER", "CLOSE" } },
        { State::unavailable, false, "Update Check Unavailable", "Unable to connect to " + apiHost + ".",
          { "RETRY", "OPEN " + site, "CLOSE" } },
    };

    for (const auto& c : cases)
    {
        // The standalone flag is passed to the constructor, so each row needs its own overlay.
        // Setting the state directly shows the texts without going through a check or download.
        VornUpdateOverlay shown (*manager, c.standalone);
        shown.state = c.state;
        SCOPED_TRACE (c.heading + (c.standalone ? " (standalone)" : " (plug-in)"));

        EXPECT_EQ (shown.currentText().heading, c.heading);
        EXPECT_EQ (shown.currentText().body, c.body);
        EXPECT_EQ (shown.buttonLabels(), c.buttons);
    }
}

// Covers both sides of the fallback texts: a release without notes gets a stock sentence, and a
// status message that is set replaces the stock "Unable to connect" sentence.
TEST_F (UpdateOverlay, AvailableWithoutNotesAndUnavailableWithASentence)
{
    knowRelease ("");
    overlay.state = State::available;
    EXPECT_EQ (overlay.currentText().body, "Includes the latest harmony engine, workflow, and stability improvements.");

    overlay.state = State::unavailable;
    overlay.statusMessage = "Disk write error while saving update.";
    EXPECT_EQ (overlay.currentText().body, "Disk write error while saving update.");
}

struct ProgressCase
{
    float progress;
    std::int64_t downloaded, total;
    juce::String text;
};

TEST_F (UpdateOverlay, ProgressTextShowsPercentAndSizes)
{
    // Sizes are in units of 1048576 bytes with one decimal: 31457280 is 30.0 and 13212058 is 12.6.
    // The percentage comes from the progress value and not from the sizes, so 5242880 bytes of an
    // unknown total still read 0%. It is rounded, 0.456 giving 46%, and held between 0 and 100. A
    // total of 0 leaves out the second size, and no bytes at all leaves out the brackets.
    const std::vector<ProgressCase> cases {
        { 0.0f, 0, 0, "0%" },
        { 0.42f, 13212058, 31457280, "42%  (12.6 MB / 30.0 MB)" },
        { 0.0f, 0, 31457280, "0%  (0.0 MB / 30.0 MB)" },
        { 0.0f, 5242880, 0, "0%  (5.0 MB)" },
        { 0.456f, 0, 0, "46%" },
        { 1.2f, 0, 0, "100%" },
        { -0.3f, 0, 0, "0%" },
    };

    for (const auto& c : cases)
    {
        manager->downloadProgress = c.progress;
        manager->downloadedBytes = c.downloaded;
        manager->totalBytes = c.total;
        EXPECT_EQ (overlay.progressText(), c.text);
    }
}

TEST (UpdateOverlayCardGeometry, CentredCardAndButtonRow)
{
    // The card is 452 by 196 and centred: (1140 - 452) / 2 is 344 and (660 - 196) / 2 is 232.
    // Content starts 24 pixels inside, at 368, and is 404 wide. Three buttons of 128 with gaps of
    // 10 fill that width, which puts the third at 368 + 2 * 138 = 644.
    const UpdateOverlayCard card ({ 0, 0, 1140, 660 });
    EXPECT_EQ (card.bounds(), juce::Rectangle<float> (344.0f, 232.0f, 452.0f, 196.0f));
    EXPECT_EQ (card.button (0), juce::Rectangle<float> (368.0f, 382.0f, 128.0f, 30.0f));
    EXPECT_EQ (card.button (2), juce::Rectangle<float> (644.0f, 382.0f, 128.0f, 30.0f));
    EXPECT_EQ (card.textBox (18.0f, 14), juce::Rectangle<int> (368, 250, 404, 14));

    // A window too narrow for 452 pixels keeps a margin of 20 on each side, so 400 gives a card of
    // 360. The height stays 196, hence y = (300 - 196) / 2 = 52.
    const UpdateOverlayCard narrow ({ 0, 0, 400, 300 });
    EXPECT_FLOAT_EQ (narrow.width, 360.0f);
    EXPECT_FLOAT_EQ (narrow.x, 20.0f);
    EXPECT_FLOAT_EQ (narrow.y, 52.0f);
}

// Bars of the overlay at 1140 x 660: downloading (368, 340, 404, 8), checking (368, 344, 404, 7).
TEST_F (UpdateOverlay, DownloadBarFillsItsShare)
{
    overlay.state = State::downloading;
    const auto track = juce::Colour (0xff0b0c10u);

    // Half of the 404 pixel track is 202, counted from one pixel inside its left edge. The sample
    // at 470 lies in the fill and the one at 680 lies past it.
    manager->downloadProgress = 0.5f; // fill from x 369 to 571
    auto image = paintOverlay (overlay);
    EXPECT_NEAR_COLOUR (image.getPixelAt (470, 344), Vorn::theme::accentLight);
    EXPECT_NEAR_COLOUR (image.getPixelAt (680, 344), track);

    // The smallest fill reaches from 369 to 375, so 372 is filled and 380 already shows the track.
    manager->downloadProgress = 0.0f; // never thinner than 6 pixels
    image = paintOverlay (overlay);
    EXPECT_NEAR_COLOUR (image.getPixelAt (372, 344), Vorn::theme::accentLight);
    EXPECT_NEAR_COLOUR (image.getPixelAt (380, 344), track);

    // Progress above 1 must not paint past the track, which ends at 772. The sample at 765 is
    // close to that end but still inside the fill.
    manager->downloadProgress = 1.2f; // one pixel short of each end
    image = paintOverlay (overlay);
    EXPECT_NEAR_COLOUR (image.getPixelAt (765, 344), Vorn::theme::accentLight);
}

TEST_F (UpdateOverlay, CheckingBarSweepsWithTheAnimation)
{
    overlay.state = State::checking;
    const auto track = juce::Colour (0xff0b0c10u);
    // The moving segment is the accent colour mixed into the track colour at 85 percent, so
    // comparing with the plain accent would fail.
    const auto segment = track.interpolatedWith (Vorn::theme::accentLight, 0.85f);

    // The segment is about 129 pixels wide, and (404 - 129) / 2 added to 368 gives its start near
    // 505. The second sample, at 450, lies left of it and must show the bare track.
    overlay.animationPhase = 0.0f; // the segment in the middle: x 505 to 634
    auto image = paintOverlay (overlay);
    EXPECT_NEAR_COLOUR (image.getPixelAt (570, 347), segment);
    EXPECT_NEAR_COLOUR (image.getPixelAt (450, 347), track);

    // A quarter of the cycle takes the segment to the right end. The pixel at 570, covered a
    // moment ago, must be track again, which shows that the segment moved and did not grow.
    overlay.animationPhase = 0.25f; // at the right end: x 643 to 772
    image = paintOverlay (overlay);
    EXPECT_NEAR_COLOUR (image.getPixelAt (700, 347), segment);
    EXPECT_NEAR_COLOUR (image.getPixelAt (570, 347), track);
}

TEST_F (UpdateOverlay, NoBarOutsideCheckingAndDownloading)
{
    overlay.state = State::upToDate;
    const auto image = paintOverlay (overlay);
    // Samples a point where the half-full download bar was painted. The blue values are promoted
    // to int before the subtraction, so a brighter pixel gives a negative number and fails instead
    // of wrapping round.
    EXPECT_GT (Vorn::theme::accentLight.getBlue() - image.getPixelAt (470, 344).getBlue(), 100);
}

TEST_F (UpdateOverlay, TimerAdvancesTheSweepAndWraps)
{
    // Each tick adds 0.045. From 0.98 that makes 1.025, and the wrap keeps the remainder 0.025
    // instead of starting again at 0, so the sweep does not jump. The tolerance is there because
    // the sums are made in float.
    overlay.animationPhase = 0.98f;
    overlay.timerCallback();
    EXPECT_NEAR (overlay.animationPhase, 0.025f, 1e-5f);
    overlay.timerCallback();
    EXPECT_NEAR (overlay.animationPhase, 0.07f, 1e-5f);
}

// Keeps what the result says apart from what the manager already knows, since the overlay's choice
// depends on both.
struct CheckCase
{
    bool success, resultHasUpdate, releaseKnown;
    State expected;
};

TEST_F (UpdateOverlay, CheckResultChoosesTheState)
{
    // The third row is the subtle one: a failed check does not hide a release that is already
    // known, so the overlay offers it and leaves the error message empty. An error is shown when
    // the check failed and no release is known.
    const std::vector<CheckCase> cases {
        { true, true, true, State::available },
        { true, false, false, State::upToDate },
        { false, false, true, State::available },
        { false, false, false, State::unavailable },
    };

    for (const auto& c : cases)
    {
        // A manager remembers a release once it has been applied, so each row starts with a new
        // one and a rewritten state file.
        auto quiet = quietManager();

        if (c.releaseKnown)
            quiet->applyReleaseManifest (manifest ("1.1.0", 40, {}));

        VornUpdateOverlay shown (*quiet, false);
        zolva::UpdateManager::UpdateCheckResult result;
        result.success = c.success;
        result.updateAvailable = c.resultHasUpdate;
        result.errorMessage = c.success ? juce::String() : "Could not reach somewhere.";
        shown.onCheckFinished (result);

        EXPECT_EQ (shown.state, c.expected);
        EXPECT_EQ (shown.statusMessage, c.expected == State::unavailable ? result.errorMessage : juce::String());
        EXPECT_FALSE (shown.isVisible()); // a result changes only what the panel shows next
    }
}

TEST_F (UpdateOverlay, BackgroundThenAFailureWhileHidden)
{
    // Setting the flag stands for a running download without starting one. showUpdateStatus reads
    // it and picks the downloading state.
    manager->downloadInProgress = true;
    overlay.showUpdateStatus();
    ASSERT_EQ (overlay.state, State::downloading);
    ASSERT_TRUE (overlay.isVisible());
    ASSERT_TRUE (overlay.isTimerRunning());

    overlay.handleButton (1); // BACKGROUND
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_TRUE (manager->downloadInProgress.load()); // the download goes on

    // A failure brings the hidden panel back, so the user learns of it even after choosing
    // BACKGROUND. The timer stays off because this state has no moving bar.
    overlay.onDownloadFinished (downloadResult (false, false, {}, "Disk write error while saving update."));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.state, State::unavailable);
    EXPECT_EQ (overlay.currentText().body, "Disk write error while saving update.");
}

TEST_F (UpdateOverlay, BackgroundThenAVerifiedInstallerStartsIt)
{
    // The file must exist before downloadResult is called, since a successful result carries the
    // digest of what is on disk.
    const auto installer = downloadedInstaller (*manager);
    overlay.state = State::downloading;
    overlay.handleButton (1);

    // Verified bytes make the overlay start the installer by itself and show the panel again,
    // although BACKGROUND had hidden it.
    overlay.onDownloadFinished (downloadResult (true, false, installer, {}));

    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.state, State::installerLaunched);
    EXPECT_EQ (overlay.installerFile, installer);
    EXPECT_EQ (opener.received(), juce::StringArray (installer.getFullPathName()));
}

TEST_F (UpdateOverlay, AnUnverifiedInstallerIsKeptButNeverStarted)
{
    const auto installer = downloadedInstaller (*manager);
    overlay.state = State::downloading;

    // A result without success that still names a file means unverified, while one without a file
    // is a plain failure. This distinction decides between offering SHOW FILE and offering RETRY.
    overlay.onDownloadFinished (downloadResult (false, false, installer, unverified));

    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.state, State::installerUnverified);
    EXPECT_TRUE (installer.existsAsFile());
    EXPECT_TRUE (opener.received (1, 300).isEmpty());

    overlay.handleButton (0); // SHOW FILE reveals the folder that holds it
    // The opener had received nothing so far, so the folder is the one argument expected here. The
    // installer's own path in this list would mean that it was opened after all.
    EXPECT_EQ (opener.received(), juce::StringArray (installer.getParentDirectory().getFullPathName()));
    EXPECT_TRUE (overlay.isVisible());
}

// Both rows hand over a successful result whose start then fails. The overlay must not claim that
// the installer was launched, and the message names the file so that the user can find it.
TEST_F (UpdateOverlay, AnInstallerThatCouldNotBeOpenedIsAFailureNamingIt)
{
    const struct
    {
        const char* name;
        bool changedSinceVerified, openerOnPath;
    } cases[] = {
        { "the file changed since it was verified", true, true },
        { "no opener on PATH", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        opener.forget();
        const auto installer = downloadedInstaller (*manager);
        // Taken before the file is changed below, so the result keeps the digest of "installer
        // bytes" while the disk holds "other bytes".
        const auto result = downloadResult (true, false, installer, {});
        VornUpdateOverlay shown (*manager, true);
        shown.state = State::downloading;

        if (c.changedSinceVerified)
            installer.replaceWithText ("other bytes");

        {
            // Lives just for the delivery of the result. It is gone before the opener is asked
            // what it received, and the row that needs a working opener leaves it empty.
            std::optional<vorn_update_tests::NoOpenerOnPath> noOpener;

            if (! c.openerOnPath)
                noOpener.emplace();

            shown.onDownloadFinished (result);
        }

        EXPECT_TRUE (shown.isVisible());
        EXPECT_EQ (shown.state, State::unavailable);
        EXPECT_EQ (shown.currentText().body, "The installer Zolva-vorn-Update-v1.1.0-b40.exe could not be opened.");
        EXPECT_TRUE (opener.received (1, 300).isEmpty());
    }
}

// The success flag alone is not enough: the named file does not exist, so nothing is started and
// the state becomes unavailable.
TEST_F (UpdateOverlay, ASuccessWithoutItsFileIsAFailure)
{
    const auto missing = manager->downloadFolder().getChildFile ("Zolva-vorn-Update-v9.9.9.exe");
    overlay.onDownloadFinished (downloadResult (true, false, missing, {}));

    EXPECT_EQ (overlay.state, State::unavailable);
    EXPECT_TRUE (opener.received (1, 300).isEmpty());
}

// Unlike a failure, a cancelled result does not bring the panel back. The overlay here was not
// shown before, and its state stays at downloading.
TEST_F (UpdateOverlay, ACancelledResultWhileHiddenKeepsItHidden)
{
    overlay.state = State::downloading;
    overlay.onDownloadFinished (downloadResult (false, true, {}, "Download cancelled."));

    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.state, State::downloading);
}

TEST_F (UpdateOverlay, ShowFileRevealsTheLaunchedInstaller)
{
    const auto installer = downloadedInstaller (*manager);
    overlay.onDownloadFinished (downloadResult (true, false, installer, {}));
    ASSERT_EQ (opener.received().size(), 1); // the installer
    // Clears the start of the installer, so the next check sees nothing but what SHOW FILE passes
    // on.
    opener.forget();

    overlay.handleButton (1);

    EXPECT_EQ (opener.received(), juce::StringArray (installer.getParentDirectory().getFullPathName()));
    EXPECT_TRUE (overlay.isVisible());
}

TEST_F (UpdateOverlay, QuitVornAsksTheStandaloneApplicationToQuit)
{
    // JUCE registers an application object as the current instance when it is constructed, so it
    // has to exist before the button is pressed for the quit request to reach it.
    RecordingApplication application;
    VornUpdateOverlay standalone (*manager, true);
    standalone.state = State::installerLaunched;

    standalone.handleButton (0);

    EXPECT_EQ (application.quitRequests, 1);
}

TEST_F (UpdateOverlay, OpenInBrowserOpensTheReleasePage)
{
    // This manifest carries a download URL, and that is the address expected in the browser
    // instead of the maker's site.
    manager->applyReleaseManifest (manifest ("1.1.0", 40, {}, "https://get.zolva.example/Vorn.exe"));
    overlay.showUpdateStatus();
    ASSERT_EQ (overlay.state, State::available);

    overlay.handleButton (1);

    EXPECT_EQ (opener.received(), juce::StringArray ("https://get.zolva.example/Vorn.exe"));
    // Going to the browser finishes the panel's work, so it hides, whereas SHOW FILE leaves it
    // open.
    EXPECT_FALSE (overlay.isVisible());
}

// One click on a shown overlay, and whether the overlay is still visible afterwards.
struct ClickCase
{
    State state;
    bool standalone;
    juce::Point<float> position;
    bool staysVisible;
};

TEST_F (UpdateOverlay, ClicksOnButtonsCardAndVeil)
{
    // Built from the same bounds as the overlays below, so the computed button centres match the
    // places where the overlay looks for clicks.
    const UpdateOverlayCard card ({ 0, 0, 1140, 660 });
    const auto centreOf = [&] (int i) { return card.button (i).getCentre(); };
    // The card covers x 344 to 796 and y 232 to 428. The veil point lies outside it, and the
    // inside point lies above the button row, which starts at y 382.
    const juce::Point<float> veil { 100.0f, 100.0f }, insideCard { 400.0f, 300.0f };

    // A slot without a label must ignore clicks even though it has a rectangle. That is why the
    // third slot of installerLaunched closes the panel in the standalone program and does nothing
    // in the plug-in.
    const std::vector<ClickCase> cases {
        { State::upToDate, false, veil, false },
        { State::upToDate, false, insideCard, true },
        { State::upToDate, false, centreOf (0), false },    // DONE
        { State::upToDate, false, centreOf (1), true },     // no button there
        { State::downloading, false, veil, true },          // the veil does nothing while downloading
        { State::downloading, false, centreOf (2), false }, // CANCEL hides at once
        { State::installerLaunched, false, centreOf (2), true }, // the plug-in has no third button
        { State::installerLaunched, true, centreOf (2), false },
        { State::checking, false, centreOf (2), false },    // CLOSE
        { State::available, false, centreOf (2), false },   // LATER
    };

    for (const auto& c : cases)
    {
        VornUpdateOverlay shown (*manager, c.standalone);
        shown.setBounds (0, 0, 1140, 660);
        shown.state = c.state;
        shown.setVisible (true);

        clickAt (shown, c.position);

        EXPECT_EQ (shown.isVisible(), c.staysVisible) << static_cast<int> (c.state) << " at " << c.position.toString();
        // A click on any of these places may hide the panel but must not change its state.
        EXPECT_EQ (shown.state, c.state);
    }
}

TEST_F (UpdateOverlay, HoverFollowsOnlyExistingButtons)
{
    const UpdateOverlayCard card ({ 0, 0, 1140, 660 });
    // While downloading, the first slot has no label and the other two hold BACKGROUND and CANCEL,
    // so hovering over the first must report -1 like a point outside the card.
    overlay.state = State::downloading;

    moveTo (overlay, card.button (0).getCentre());
    EXPECT_EQ (overlay.hoveredButton, -1);
    moveTo (overlay, card.button (1).getCentre());
    EXPECT_EQ (overlay.hoveredButton, 1);
    moveTo (overlay, { 10.0f, 10.0f });
    EXPECT_EQ (overlay.hoveredButton, -1);
}

// Returning true tells JUCE that the key was used, so it is not passed on to other components
// while the panel is open. That holds for keys the overlay does nothing with as well.
TEST_F (UpdateOverlay, TakesEveryKeyAndEscapeHides)
{
    manager->downloadInProgress = true;
    overlay.showUpdateStatus();

    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (overlay.isVisible());

    // Escape acts like BACKGROUND and not like CANCEL: the panel hides while the download flag
    // stays set.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (manager->downloadInProgress.load());
}

} // namespace
