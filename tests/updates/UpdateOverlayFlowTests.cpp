// The overlay driving a real manager against a loopback server: checks, downloads and their completions.
#include "Sha512.h"
#include "StandInCommand.h"
#include "UpdateTestSupport.h"
#include "VornUpdateOverlay.h"

#include <gtest/gtest.h>

namespace
{
using Vorn::UpdateOverlayState;
using Vorn::VornUpdateOverlay;
using State = UpdateOverlayState;
using vorn_update_tests::DownloadThreadWatch;
using vorn_update_tests::endpointsServing;
using vorn_update_tests::LoopbackServer;
using vorn_update_tests::patternBytes;
using vorn_update_tests::pumpUntil;

// Set while the program's globals are initialised and shared by the tests below, which is why
// SetUp makes it forget earlier calls.
const auto& opener = VornTest::standInOpener();

// Both arguments go into the JSON as they are, without escaping, so neither may hold a quote or a
// backslash. An empty digest still writes the sha512_win key, with an empty value.
juce::String manifestText (const juce::String& installerUrl, const juce::String& digest)
{
    return R"({"ok": true, "latest_version": "1.1.0", "latest_build": 40, "release_notes": "Faster chords.", )"
           R"("download_url_win": ")" + installerUrl + R"(", "sha512_win": ")" + digest + R"("})";
}

// Each test gets a new fixture, and so its own server and installer bytes. Tests choose the
// manifest themselves, because the installer's URL depends on the running server.
class UpdateOverlayFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on without a
        // server.
        ASSERT_TRUE (server.isRunning());
        opener.forget();
        // Written before a test creates its manager, so that no automatic check mixes with the
        // ones the test starts.
        zolva::UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");
        installer = patternBytes (70000);
        server.serve ("installer.exe", installer);
    }

    // A name that was not served gives a manager whose check fails, which the retry test relies
    // on.
    std::unique_ptr<zolva::UpdateManager> managerServing (const juce::String& manifestName)
    {
        return std::make_unique<zolva::UpdateManager> (endpointsServing (server, manifestName));
    }

    LoopbackServer server;
    juce::MemoryBlock installer;
};

TEST_F (UpdateOverlayFlow, CheckThenVerifiedDownloadStartsTheInstaller)
{
    // The digest is taken from the same bytes the server hands out, so the finished download
    // matches it and may be started.
    server.serve ("manifest.json", manifestText (server.url ("/file/installer.exe"),
                                                 zolva::sha512Hex (installer.getData(), installer.getSize())));
    auto manager = managerServing ("manifest.json");
    VornUpdateOverlay overlay (*manager, false);

    overlay.openAndCheck();
    // The result arrives while messages are pumped, so right after the call the overlay must still
    // be checking.
    EXPECT_EQ (overlay.state, State::checking);
    ASSERT_TRUE (pumpUntil ([&] { return overlay.state != State::checking; }));
    ASSERT_EQ (overlay.state, State::available);
    EXPECT_EQ (overlay.currentText().heading, "Vorn v1.1.0 (Build 40) Is Available");

    overlay.handleButton (0); // DOWNLOAD & INSTALL
    EXPECT_EQ (overlay.state, State::downloading);
    ASSERT_TRUE (pumpUntil ([&] { return overlay.state != State::downloading; }));

    ASSERT_EQ (overlay.state, State::installerLaunched);
    EXPECT_EQ (opener.received(), juce::StringArray (overlay.installerFile.getFullPathName()));
    EXPECT_EQ (overlay.installerFile.getFileName(), "Zolva-vorn-Update-v1.1.0-b40.exe");
}

TEST_F (UpdateOverlayFlow, DownloadWithoutDigestIsKeptAndNeverStarted)
{
    // The empty digest leaves nothing to compare the download with. The overlay must then end in
    // installerUnverified with the file still on disk, and not in installerLaunched.
    server.serve ("manifest.json", manifestText (server.url ("/file/installer.exe"), ""));
    auto manager = managerServing ("manifest.json");
    VornUpdateOverlay overlay (*manager, true);

    overlay.openAndCheck();
    ASSERT_TRUE (pumpUntil ([&] { return overlay.state == State::available; }));
    overlay.handleButton (0);
    ASSERT_TRUE (pumpUntil ([&] { return overlay.state != State::downloading; }));

    EXPECT_EQ (overlay.state, State::installerUnverified);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.installerFile.existsAsFile());
    EXPECT_EQ (overlay.buttonLabels()[0], "SHOW FILE");
    EXPECT_TRUE (opener.received (1, 500).isEmpty());
}

TEST_F (UpdateOverlayFlow, FailedCheckThenRetryShowsTheMovingCheckingBar)
{
    auto manager = managerServing ("missing.json");
    VornUpdateOverlay overlay (*manager, false);

    overlay.openAndCheck();
    ASSERT_TRUE (pumpUntil ([&] { return overlay.state != State::checking; }));
    ASSERT_EQ (overlay.state, State::unavailable);
    EXPECT_TRUE (overlay.statusMessage.startsWith ("Could not reach 127.0.0.1."));

    overlay.handleButton (0); // RETRY
    EXPECT_EQ (overlay.state, State::checking);
    // The retry has to clear the message of the failed check, or the old error would still be set
    // during the new one.
    EXPECT_TRUE (overlay.statusMessage.isEmpty());
    EXPECT_TRUE (overlay.isTimerRunning());

    // The phase is remembered first, and the wait ends at its first change or at the timeout. The
    // result of the wait is ignored because the next line checks the same thing.
    const auto phase = overlay.animationPhase;
    pumpUntil ([&] { return overlay.animationPhase != phase; }, 2000);
    EXPECT_NE (overlay.animationPhase, phase);
}

// Destroys the overlay once during a check and once during a download, while the manager lives on.
// A completion that still used the overlay would touch a destroyed object.
TEST_F (UpdateOverlayFlow, CompletionsAfterTheOverlayIsGoneDoNothing)
{
    server.serve ("manifest.json", manifestText (server.url ("/file/installer.exe"), ""));
    auto manager = managerServing ("manifest.json");

    auto overlay = std::make_unique<VornUpdateOverlay> (*manager, false);
    overlay->openAndCheck();
    overlay.reset();
    // With no overlay left to ask, the manager's own flag tells when the work has ended.
    ASSERT_TRUE (pumpUntil ([&] { return ! manager->checkInProgress.load(); }));

    overlay = std::make_unique<VornUpdateOverlay> (*manager, false);
    // Set by hand so that button 0 means download without another check. The manager already knows
    // the release from the check that the first overlay started.
    overlay->state = State::available;
    overlay->handleButton (0);
    overlay.reset();
    ASSERT_TRUE (pumpUntil ([&] { return ! manager->downloadInProgress.load(); }));

    // Let the posted completions run: they find no overlay, and nothing is started.
    pumpUntil ([] { return false; }, 200);
    EXPECT_TRUE (opener.received (1, 100).isEmpty());
}

TEST_F (UpdateOverlayFlow, CancelHidesAtOnceAndTheLateResultKeepsItHidden)
{
    auto manager = managerServing ("none.json");
    // The release is given to the manager directly and showUpdateStatus picks it up, so no check
    // is needed to reach the available state.
    manager->applyReleaseManifest (juce::JSON::parse (manifestText (server.url ("/trickle/installer.exe"), "")));
    VornUpdateOverlay overlay (*manager, false);
    overlay.showUpdateStatus();
    ASSERT_EQ (overlay.state, State::available);

    overlay.handleButton (0);
    // Waiting for the first bytes makes sure that CANCEL strikes a transfer under way and not one
    // that has yet to begin.
    ASSERT_TRUE (pumpUntil ([&] { return manager->downloadedBytes.load() > 0; }));
    overlay.handleButton (2); // CANCEL
    EXPECT_FALSE (overlay.isVisible());

    // The download may end some time after CANCEL. Its late result is then given time to be
    // delivered, since that delivery is what could wrongly show the overlay again.
    ASSERT_TRUE (pumpUntil ([&] { return ! manager->downloadInProgress.load(); }));
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE (overlay.isVisible());
}

// CANCEL once the last byte is in but the server still holds the connection, and CANCEL once the result is
// posted but not yet delivered: either way nothing is started and the overlay stays hidden.
TEST_F (UpdateOverlayFlow, CancelAfterTheLastByteStartsNothing)
{
    const auto released = server.folder.getChildFile ("release");
    // Replaces the 70000 bytes from SetUp, which are one chunk of 65536 and a rest of 4464. The
    // member is changed as well as the served file because the digest and the byte count below are
    // taken from it.
    installer = patternBytes (2 * 65536); // whole chunks: the last read ends with the last byte
    server.serve ("installer.exe", installer);

    for (const auto* route : { "/hold/installer.exe", "/file/installer.exe" })
    {
        SCOPED_TRACE (route);
        opener.forget();
        // The marker must be gone before a download starts, as its creation further down is what
        // lets the held connection finish.
        released.deleteFile();
        auto manager = managerServing ("none.json");
        manager->applyReleaseManifest (juce::JSON::parse (
            manifestText (server.url (route), zolva::sha512Hex (installer.getData(), installer.getSize()))));
        VornUpdateOverlay overlay (*manager, true);
        overlay.showUpdateStatus();
        ASSERT_EQ (overlay.state, State::available);
        // Created before the button is pressed, so it is in place when the download starts.
        const DownloadThreadWatch watch;

        overlay.handleButton (0); // DOWNLOAD & INSTALL

        if (juce::String (route).startsWith ("/hold/"))
        {
            // At this point all 131072 bytes are counted, yet the download is still in progress
            // because the server has not let go.
            ASSERT_TRUE (pumpUntil ([&] { return manager->downloadedBytes.load() == static_cast<juce::int64> (installer.getSize()); }));
            overlay.handleButton (2); // CANCEL
            // Created after CANCEL and not before, so the transfer cannot finish normally ahead of
            // the cancellation.
            released.create();
            ASSERT_TRUE (pumpUntil ([&] { return ! manager->downloadInProgress.load(); }));
        }
        else
        {
            // No messages are pumped between this wait and CANCEL, so the posted result is still
            // undelivered when the button is pressed.
            ASSERT_TRUE (watch.waitForPostedResult (*manager));
            overlay.handleButton (2); // CANCEL
        }

        EXPECT_FALSE (overlay.isVisible());
        ASSERT_TRUE (watch.waitForPostedResult (*manager));
        // Delivers the result that was waiting. The checks after it show that a result of a
        // cancelled download changes neither visibility nor state, even with a matching digest.
        ASSERT_TRUE (VornTest::runPostedMessages());

        EXPECT_FALSE (overlay.isVisible());
        EXPECT_EQ (overlay.state, State::downloading);
        EXPECT_TRUE (opener.received (1, 300).isEmpty());
    }
}

} // namespace
