// Three managers in one process, as three plug-in instances in a host, sharing the state file while their
// checks, automatic checks and saves run. Also built with ThreadSanitizer by scripts/test-tsan.sh.
#include "UpdateTestSupport.h"

#include "StateFileIO.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using zolva::UpdateManager;
using namespace vorn_update_tests;

namespace
{
const juce::String installerUrl = "https://dl.vorn-test.invalid/Vorn-1.1.0.exe";

// Builds the exact text a save must leave, spacing included, because the reader compares whole
// strings and not parsed JSON. In a released state both URL fields hold installerUrl. In an
// unreleased one the download URL is the site, and keptInstallerUrl, empty by default, fills the
// direct installer field.
juce::String stateText (bool autoCheck, bool released, const juce::String& site, const juce::String& keptInstallerUrl = {})
{
    const juce::String fields = released
        ? R"("latest_version": "1.1.0", "latest_build": 40, "release_notes": "Better voicings.", "download_url": ")" + installerUrl + R"(", "direct_installer_url": ")" + installerUrl + R"(", "direct_installer_sha512": "")"
        : R"("latest_version": "1.0.0", "latest_build": 37, "release_notes": "", "download_url": ")" + site + R"(", "direct_installer_url": ")" + keptInstallerUrl + R"(", "direct_installer_sha512": "")";
    return juce::String ("{\"auto_check_updates\": ") + (autoCheck ? "true" : "false") + ", " + fields + "}";
}

// A second thread reads the file over and over while the managers save it, and keeps each text
// that is not one of the complete states listed beforehand. Half a file, or two states mixed,
// would match none of them.
TEST (UpdateConcurrency, ThreeInstancesShareTheStateFileWithoutTearingIt)
{
    VornTest::FreshHome home;
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    server.serve ("newer", R"({"ok":true,"latest_version":"1.1.0","latest_build":40,"release_notes":"Better voicings.","download_url_win":"https://dl.vorn-test.invalid/Vorn-1.1.0.exe","sha512_win":""})");
    const auto endpoints = endpointsServing (server, "newer");

    // Filled before the reader thread starts and not changed afterwards, so both threads can look
    // things up in it without a lock. It ends with six texts: three for each value of autoCheck.
    std::set<juce::String> written;

    for (const bool autoCheck : { true, false })
    {
        for (const bool released : { true, false })
            written.insert (stateText (autoCheck, released, endpoints.makerSiteUrl));

        // A manager that has the release reloads a state saved by one that has not: loading keeps the
        // installer URL when the stored one is empty, so its next save is the old release with the new URL.
        written.insert (stateText (autoCheck, false, endpoints.makerSiteUrl, installerUrl));
    }

    std::atomic<bool> reading { true };
    std::atomic<int> reads { 0 };
    std::mutex unexpectedLock;
    std::vector<juce::String> unexpected;
    const auto file = UpdateManager::stateFile();

    std::thread reader ([&] {
        while (reading)
        {
            // A pass that finds no file is not counted, so reads tells how many texts were really
            // compared.
            if (! file.existsAsFile())
                continue;

            const auto text = zolva::readWholeFile (file);
            ++reads;

            if (written.count (text) == 0)
            {
                const std::lock_guard<std::mutex> guard (unexpectedLock);
                unexpected.push_back (text);
            }
        }
    });

    {
        // This inner block destroys the managers while the reader is still running, so a write
        // during their destruction would be checked too.
        std::vector<std::unique_ptr<UpdateManager>> managers;

        for (int i = 0; i < 3; ++i)
            managers.push_back (std::make_unique<UpdateManager> (endpoints));

        // Six rounds with three managers make 18 expected answers. A failed check adds 0, so a
        // single failure keeps answered below expected and the wait below runs out.
        int expected = 0;
        int answered = 0;

        for (int round = 0; round < 6; ++round)
        {
            for (auto& manager : managers)
            {
                manager->checkForUpdatesAsync ([&answered] (const auto& result) { answered += result.success ? 1 : 0; });
                ++expected;
                // Flipping the flag makes both values of auto_check_updates turn up in the file,
                // while the reload may bring in what another manager has just saved.
                manager->setAutoCheckUpdates (! manager->autoCheckUpdates);
                manager->reloadState();
                manager->saveUpdateState();
                (void) manager->getLatestVersionText();
            }

            // The condition is never true, so this just lets messages run for a while before the
            // next round starts.
            pumpUntil ([] { return false; }, 20);
        }

        EXPECT_TRUE (pumpUntil ([&] { return answered == expected; }));

        for (auto& manager : managers)
        {
            EXPECT_EQ (manager->getLatestVersion(), "1.1.0");
            EXPECT_TRUE (manager->updateAvailable);
        }
    }

    // The reader has to be joined before unexpected is looked at, since the checks below read it
    // without taking the lock.
    reading = false;
    reader.join();

    // Without at least one read, an empty list of unexpected texts would prove nothing.
    EXPECT_GT (reads, 0);
    // The message after << is evaluated on failure alone, so front() is not called on an empty
    // vector.
    EXPECT_TRUE (unexpected.empty()) << unexpected.front();
    EXPECT_EQ (written.count (file.loadFileAsString()), 1u);

    juce::StringArray leftovers;

    for (const auto& entry : juce::RangedDirectoryIterator (UpdateManager::appDataFolder(), false, "*", juce::File::findFiles))
        leftovers.add (entry.getFile().getFileName());

    EXPECT_EQ (leftovers, juce::StringArray ("update_state_v1.json")) << "no temporary file left behind";
}
} // namespace
