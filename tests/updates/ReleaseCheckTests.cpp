// The release request, the manual check and the automatic check against a loopback server.
#include "UpdateTestSupport.h"

#include "JsonValues.h"
#include "UpdateUrls.h"

using zolva::UpdateEndpoints;
using zolva::UpdateManager;
using namespace vorn_update_tests;

namespace
{
// A release newer than the running one, which the tests below show to be 1.0.0 build 37.
// ATrueManifestIsAppliedAndReported expects these values back word for word, so change both
// together.
constexpr auto newerManifest = R"({"ok":true,"latest_version":"1.1.0","latest_build":40,"release_notes":"Better voicings.","download_url_win":"https://dl.vorn-test.invalid/Vorn-1.1.0.exe","sha512_win":""})";
// The sentence names the host without its port: the case with nothing listening on port 1 expects
// the same text as the cases that use the server's own port.
constexpr auto unreachable = "Could not reach 127.0.0.1. Check your internet or host firewall settings.";

// Each test gets a fresh home folder and a loopback server of its own. The names given to serve()
// come back in the request paths: /file/ answers with the body, /status/502/ sends it with that
// status, and /redirect/ uses it as the address to go to.
class ReleaseCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is not mistaken for a failed check.
        ASSERT_TRUE (server.isRunning());
        server.serve ("newer", newerManifest);
        server.serve ("current", R"({"ok":true,"latest_version":"1.0.0","latest_build":37})");
        server.serve ("refused", R"({"ok":false,"latest_version":"9.9.9","latest_build":99})");
        server.serve ("no-ok", R"({"latest_version":"9.9.9","latest_build":99})");
        server.serve ("ok-text", R"({"ok":"true","latest_version":"1.1.0","latest_build":40})");
        server.serve ("error.html", "<html><body><h1>502 Bad Gateway</h1></body></html>");
        server.serve ("plain-text", "ok: true");
        server.serve ("array", "[{\"ok\":true,\"latest_version\":\"9.9.9\"}]");
        // The target spells out the whole path and query, because the manager adds them only to
        // its base URL and not to an address it is redirected to.
        server.serve ("to-newer", server.url ("/file/newer/v1/version?product=vorn"));
        server.serve ("to-remote-http", "http://192.0.2.1/v1/version?product=vorn");
        // A reader that knows only double quotes sees a string open inside '"' and swallow all the
        // brackets, so it counts a depth of one. A reader that also accepts single quotes sees
        // half a million nested arrays and may exhaust the stack by recursion.
        server.serve ("single-quote-deep", R"(['"',)" + juce::String::repeatedString ("[", 500000));
        server.serve ("single-quoted", R"({"ok":true,"latest_version":'9.9.9',"latest_build":99})");
        // The build is 2^64 + 38. Cut to 64 bits it would become 38, one above the running 37, and
        // pass for an update. The '"' before it shifts the pairing of double quotes, so a scan
        // that ignores single quotes takes the digits for the inside of a string.
        server.serve ("build-beyond-64-bits", R"({"ok":true,"a":'"',"latest_build":18446744073709551654,"latest_version":"1.0.0"})");
        server.serve ("version-too-long", R"({"ok":true,"latest_version":"1.1.0-rc.1+build.20270104.abcdef0","latest_build":40})");
    }

    // A manager whose automatic check is off, so that only the manual check asks the server.
    std::unique_ptr<UpdateManager> managerOn (const juce::String& apiBaseUrl)
    {
        // Written before the manager is constructed, because the setting already decides what
        // happens at start. Replacing the whole file also drops a release saved by an earlier
        // manager, so each manager made here starts from 1.0.0 build 37.
        UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");
        return std::make_unique<UpdateManager> (UpdateEndpoints { apiBaseUrl, server.url ("/"), server.url ("/file/default.exe") });
    }

    // Runs one manual check to its end by pumping the message loop, and checks what holds for
    // every such check: the completion arrives on the message thread, exactly once, and
    // checkInProgress is up when the call returns and down afterwards.
    static UpdateManager::UpdateCheckResult check (UpdateManager& manager)
    {
        std::optional<UpdateManager::UpdateCheckResult> result;
        int calls = 0;
        manager.checkForUpdatesAsync ([&] (const UpdateManager::UpdateCheckResult& r) {
            EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
            result = r;
            ++calls;
        });
        EXPECT_TRUE (manager.checkInProgress);
        EXPECT_TRUE (pumpUntil ([&] { return result.has_value(); }));
        // The condition is never true, so this just pumps for 50 ms more, giving a wrong second
        // completion the time to arrive and be counted.
        pumpUntil ([] { return false; }, 50);
        EXPECT_EQ (calls, 1);
        EXPECT_FALSE (manager.checkInProgress);
        // EXPECT_TRUE above does not stop the function, so after a time-out the result may be
        // missing; a default one lets the caller go on to its own expectations.
        return result.value_or (UpdateManager::UpdateCheckResult {});
    }

    // Declared before the server, so the home folder is in place first and is removed last.
    VornTest::FreshHome home;
    LoopbackServer server;
};

TEST_F (ReleaseCheck, ATrueManifestIsAppliedAndReported)
{
    auto manager = managerOn (server.url ("/file/newer"));
    const auto counterBefore = manager->updateChangeCounter.load();

    const auto result = check (*manager);

    EXPECT_TRUE (result.success);
    EXPECT_TRUE (result.updateAvailable);
    EXPECT_EQ (result.latestVersion, "1.1.0");
    EXPECT_EQ (result.latestBuild, 40);
    EXPECT_EQ (result.releaseNotes, "Better voicings.");
    EXPECT_EQ (result.errorMessage, "");
    EXPECT_TRUE (manager->updateAvailable);
    EXPECT_EQ (manager->getInstallerUrl(), "https://dl.vorn-test.invalid/Vorn-1.1.0.exe");
    EXPECT_GE (manager->updateChangeCounter, counterBefore + 3) << "start, manifest and end each count";
    EXPECT_EQ (juce::JSON::parse (UpdateManager::stateFile().loadFileAsString())["latest_version"].toString(), "1.1.0");
    // Comparing the whole list also shows that nothing else was asked, such as by an automatic
    // check at start.
    EXPECT_EQ (server.requests(), juce::StringArray ("/file/newer/v1/version?product=vorn"));
}

TEST_F (ReleaseCheck, TheSameReleaseIsNoUpdate)
{
    auto manager = managerOn (server.url ("/file/current"));
    const auto result = check (*manager);

    EXPECT_TRUE (result.success);
    EXPECT_FALSE (result.updateAvailable);
    EXPECT_EQ (result.latestBuild, 37);
}

// Several of the bodies claim 9.9.9 or build 99, so a value taken over from a refused manifest
// would show in the version and build checked at the end of each case.
TEST_F (ReleaseCheck, EveryFailureIsTheCouldNotReachSentenceAndChangesNothing)
{
    const struct
    {
        const char* name;
        juce::String apiBaseUrl;
    } cases[] = {
        { "\"ok\": false", server.url ("/file/refused") },
        { "no \"ok\"", server.url ("/file/no-ok") },
        { "an HTML error page", server.url ("/status/502/error.html") },
        { "a body that is not JSON", server.url ("/file/plain-text") },
        { "an array", server.url ("/file/array") },
        { "a single quote before half a million arrays", server.url ("/file/single-quote-deep") },
        { "a single-quoted version", server.url ("/file/single-quoted") },
        { "a build beyond 64 bits behind a single quote", server.url ("/file/build-beyond-64-bits") },
        { "a version of 33 characters", server.url ("/file/version-too-long") },
        { "nothing listening", "http://127.0.0.1:1" },
        { "a redirect to plain HTTP elsewhere", server.url ("/redirect/to-remote-http") },
        { "a service over plain HTTP elsewhere", "http://192.0.2.1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto manager = managerOn (c.apiBaseUrl);
        const auto result = check (*manager);

        EXPECT_FALSE (result.success);
        EXPECT_FALSE (result.updateAvailable);
        // The host named is that of the configured service, not of a redirect's target: the case
        // redirected elsewhere still expects the loopback sentence.
        EXPECT_EQ (result.errorMessage, c.apiBaseUrl.contains ("192.0.2.1")
                                            ? juce::String ("Could not reach 192.0.2.1. Check your internet or host firewall settings.")
                                            : juce::String (unreachable));
        EXPECT_EQ (manager->getLatestVersion(), "1.0.0");
        EXPECT_EQ (manager->getLatestBuild(), 37);
        EXPECT_FALSE (manager->updateAvailable);
    }
}

// A manifest near the body limit: 300 KB of notes are cut to what the card can use, and 60 thousand other
// keys do not stop the keys that are read from reading correctly.
TEST_F (ReleaseCheck, AManifestNearTheBodyLimitIsReadWithNotesCut)
{
    juce::MemoryOutputStream others;

    // These keys come to 648,890 bytes and the notes below to 18,000 times 17, or 306,000, about
    // 955,000 together.
    for (int i = 0; i < 60000; ++i)
        others << "\"k" << i << "\":0,";

    const auto notes = juce::String::repeatedString ("Better voicings. ", 18000);
    // The filler goes first, so the keys that matter are found only after 60,000 others.
    server.serve ("long", "{" + others.toString() + R"("ok":true,"latest_version":"1.1.0","latest_build":40,"release_notes":")" + notes + "\"}");
    // Guards the test itself: with a smaller body it would pass without coming near the limit.
    ASSERT_GT (server.folder.getChildFile ("long").getSize(), 900000);

    auto manager = managerOn (server.url ("/file/long"));
    const auto result = check (*manager);

    EXPECT_TRUE (result.success);
    EXPECT_EQ (result.latestVersion, "1.1.0");
    EXPECT_EQ (result.latestBuild, 40);
    // Cut first, then trimmed: the cut can fall just behind one of the spaces, which must not stay
    // at the end.
    EXPECT_EQ (result.releaseNotes, notes.substring (0, zolva::maximumNotesLength).trimEnd());
    EXPECT_EQ (manager->getReleaseNotes(), result.releaseNotes);
}

// The string "true" is accepted like the boolean, while a missing or false "ok" is a failure in
// the table above.
TEST_F (ReleaseCheck, OkAsTextCountsAsTrue)
{
    auto manager = managerOn (server.url ("/file/ok-text"));
    EXPECT_TRUE (check (*manager).success);
}

TEST_F (ReleaseCheck, ARedirectOnLoopbackIsFollowed)
{
    auto manager = managerOn (server.url ("/redirect/to-newer"));
    const auto result = check (*manager);

    EXPECT_TRUE (result.success);
    EXPECT_EQ (result.latestVersion, "1.1.0");
}

// The pump in check() has to outlast the manager's own time-out, or it would give up before the
// failure is reported.
TEST_F (ReleaseCheck, ASlowServerFailsAfterTheTimeOut)
{
    auto manager = managerOn (server.url ("/slow/25"));
    const auto result = check (*manager);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.errorMessage, unreachable);
}

TEST_F (ReleaseCheck, TheRequestReportsItsStatus)
{
    auto manager = managerOn (server.url ("/status/502/error.html"));
    // Starts at a value that is no status, so the call must write it; the second call must in turn
    // replace the 502 with 0, which stands for no response at all.
    int status = -1;
    EXPECT_TRUE (manager->httpGetJson (UpdateManager::releasePath, status).isVoid());
    EXPECT_EQ (status, 502);

    auto refused = managerOn ("http://127.0.0.1:1");
    EXPECT_TRUE (refused->httpGetJson (UpdateManager::releasePath, status).isVoid());
    EXPECT_EQ (status, 0);
}

TEST_F (ReleaseCheck, ARestartedCheckAnswersOnlyTheLatestCompletion)
{
    auto manager = managerOn (server.url ("/file/newer"));
    int firstCalls = 0;
    std::optional<UpdateManager::UpdateCheckResult> second;

    manager->checkForUpdatesAsync ([&] (const auto&) { ++firstCalls; });
    manager->checkForUpdatesAsync ([&] (const auto& r) { second = r; });

    ASSERT_TRUE (pumpUntil ([&] { return second.has_value(); }));
    EXPECT_TRUE (second->success);
    // Zero and one both pass, since how far the first run got before the second call is a matter
    // of timing.
    EXPECT_LE (firstCalls, 1);
}

TEST_F (ReleaseCheck, ACompletionArrivingAfterTheManagerIsGoneStillRuns)
{
    bool called = false;

    {
        auto manager = managerOn (server.url ("/file/newer"));
        manager->checkForUpdatesAsync ([&] (const auto& r) { called = r.success; });
        // Waits for the run to end, not for the completion, which may still be queued when the
        // block destroys the manager. The flag it sets is declared outside the block for that
        // reason.
        pumpUntil ([&] { return ! manager->checkInProgress; });
    }

    EXPECT_TRUE (pumpUntil ([&] { return called; }));
}

TEST_F (ReleaseCheck, AManagerDestroyedDuringAStalledCheckEndsItsRunFirst)
{
    std::optional<UpdateManager::UpdateCheckResult> result;

    {
        auto manager = managerOn (server.url ("/slow/25"));
        // Nothing is pumped before the block ends, so the destructor meets a run that is still
        // waiting for the server.
        manager->checkForUpdatesAsync ([&] (const auto& r) { result = r; });
    }

    // The run ended inside the destructor, so its result is already on its way.
    ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }, 1000));
    EXPECT_FALSE (result->success);
    EXPECT_EQ (result->errorMessage, unreachable);
}

TEST_F (ReleaseCheck, TheAutomaticCheckAppliesAndSavesWithoutAResult)
{
    UpdateManager manager (endpointsServing (server, "newer"));

    ASSERT_TRUE (pumpUntil ([&] { return manager.getLatestVersion() == "1.1.0"; }));
    EXPECT_TRUE (manager.updateAvailable);
    EXPECT_FALSE (manager.checkInProgress);
    // Waited for separately, as the new version can be visible before the file is written.
    EXPECT_TRUE (pumpUntil ([] { return juce::JSON::parse (UpdateManager::stateFile().loadFileAsString())["latest_build"].toString() == "40"; }));
}

TEST_F (ReleaseCheck, TheAutomaticCheckAtStartSurvivesAHostileManifest)
{
    for (const auto* name : { "single-quote-deep", "build-beyond-64-bits" })
    {
        SCOPED_TRACE (name);
        UpdateManager manager (endpointsServing (server, name));

        // There is no completion to wait for, so the counter tells: the start is one change and
        // the end another.
        ASSERT_TRUE (pumpUntil ([&] { return manager.updateChangeCounter > 1; })) << "the check ended";
        EXPECT_EQ (manager.getLatestVersionText(), "v1.0.0 (Build 37)");
        EXPECT_FALSE (manager.updateAvailable);
        EXPECT_FALSE (UpdateManager::stateFile().exists());
    }
}

TEST_F (ReleaseCheck, TheAutomaticCheckAsksNobodyWhenSwitchedOff)
{
    UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");

    {
        UpdateManager manager (endpointsServing (server, "newer"));
        EXPECT_FALSE (manager.autoCheckUpdates);
        // Gives an unwanted request 300 ms to show itself before the version is checked.
        pumpUntil ([] { return false; }, 300);
        EXPECT_EQ (manager.getLatestVersion(), "1.0.0");

        manager.setAutoCheckUpdates (true);
        EXPECT_TRUE (pumpUntil ([&] { return manager.getLatestVersion() == "1.1.0"; })) << "switching on checks at once";
    }

    // Counted once the manager is gone: the single request is the one made by switching on.
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (ReleaseCheck, TheDefaultBuildAsksNobodyAndFailsWithItsHostName)
{
    const auto built = UpdateEndpoints::ofThisBuild();

    for (const auto& url : { built.apiBaseUrl, built.makerSiteUrl, built.defaultInstallerUrl })
    {
        EXPECT_TRUE (url.startsWith ("https://")) << url;

        // Leaves the test before a manager exists, so a build with real addresses sends no request
        // from here.
        if (! zolva::isNeverResolvable (url))
            GTEST_SKIP() << "this build names a real service";
    }

    EXPECT_TRUE (built.defaultInstallerUrl.endsWith (".exe"));

    UpdateManager manager;
    const auto result = check (manager);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.errorMessage, "Could not reach " + zolva::hostNameOf (built.apiBaseUrl)
                                        + ". Check your internet or host firewall settings.");
}
} // namespace
