// Two instances downloading the same release at once share the Updates folder: two managers in one process,
// as two plug-in instances in a host, and two processes, as two copies of the standalone. Whatever the
// overlap, every installer started is the file with the manifest's digest, and the verified installer stays.
#include "UpdateTestSupport.h"

#include "RecordingOpener.h"
#include "Sha512.h"

#include <cstdlib>
#include <optional>

using zolva::UpdateManager;
using namespace vorn_update_tests;

namespace
{
using Result = UpdateManager::InstallerDownloadResult;

constexpr auto installerName = "Zolva-vorn-Update-v1.2.0-b45.exe";
constexpr int chunk = 65536;

// Long enough at the server's trickle for a second download to start while the first runs.
const juce::MemoryBlock& installerBytes()
{
    static const auto bytes = patternBytes (4 * chunk);
    return bytes;
}

juce::String installerDigest() { return zolva::sha512Hex (installerBytes().getData(), installerBytes().getSize()); }

zolva::UpdateEndpoints endpointsAt (const juce::String& serverUrl)
{
    return { serverUrl + "/file/none", serverUrl + "/", serverUrl + "/file/default-installer.exe" };
}

// A download started as the overlay starts it: a successful one is launched from its completion.
struct Download
{
    explicit Download (UpdateManager& managerToUse) : manager (managerToUse)
    {
        manager.downloadInstallerAsync ([this] (const Result& r) {
            result = r;
            launched = manager.launchVerifiedInstaller (r);
        });
    }

    UpdateManager& manager;
    std::optional<Result> result;
    bool launched = false;
};

juce::Array<juce::File> updatesFiles (const juce::String& pattern)
{
    return UpdateManager::downloadFolder().findChildFiles (juce::File::findFiles, false, pattern);
}

// Every opener call was for the installer as verified, and the verified installer is what the folder holds.
void expectOnlyTheVerifiedInstaller (const std::vector<RecordingOpener::Call>& calls)
{
    const auto installer = UpdateManager::downloadFolder().getChildFile (installerName);

    for (const auto& call : calls)
    {
        EXPECT_EQ (call.arguments, juce::StringArray (installer.getFullPathName())) << call.arguments.joinIntoString (" | ");
        EXPECT_EQ (call.sha512, installerDigest()) << "a started file that is not the manifest's";
    }

    juce::MemoryBlock kept;
    EXPECT_TRUE (installer.loadFileAsData (kept));
    EXPECT_TRUE (kept == installerBytes()) << "the verified installer stays in the folder";
    EXPECT_TRUE (updatesFiles ("*.part").isEmpty()) << updatesFiles ("*.part")[0].getFileName();
}

class ConcurrentDownloads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        server.serve ("inst.exe", installerBytes());
        UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");
        first = std::make_unique<UpdateManager> (endpointsAt (server.url ("")));
        first->applyReleaseManifest (juce::JSON::parse (R"({"latest_version":"1.2.0","latest_build":45,"download_url_win":")"
                                                        + server.url ("/trickle/inst.exe") + R"(","sha512_win":")"
                                                        + installerDigest() + "\"}"));
    }

    VornTest::FreshHome home;
    LoopbackServer server;
    std::unique_ptr<UpdateManager> first;
};

TEST_F (ConcurrentDownloads, TwoManagersInOneProcess)
{
    UpdateManager second (endpointsAt (server.url ("")));
    ASSERT_EQ (second.getLatestVersion(), "1.2.0") << "the release comes from the shared state file";

    // The second starts at once, after the first's first chunk, and just before the first's last one.
    for (const auto head : { 0, chunk, 3 * chunk })
    {
        SCOPED_TRACE (head);
        UpdateManager::downloadFolder().deleteRecursively();
        const RecordingOpener opener;

        Download a (*first);
        ASSERT_TRUE (pumpUntil ([&] { return first->downloadedBytes >= head; }));
        Download b (second);
        ASSERT_TRUE (pumpUntil ([&] { return a.result && b.result; }));

        EXPECT_TRUE (a.result->success) << a.result->errorMessage;
        EXPECT_TRUE (b.result->success) << b.result->errorMessage;
        EXPECT_TRUE (a.launched && b.launched);
        expectOnlyTheVerifiedInstaller (opener.calls (2));
    }
}

TEST_F (ConcurrentDownloads, TwoProcesses)
{
    const RecordingOpener opener;

    // The other process is this test program again, running only the test below in the same home.
    setenv ("VORN_DOWNLOAD_CHILD_HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    setenv ("VORN_DOWNLOAD_CHILD_SERVER", server.url ("").toRawUTF8(), 1);
    juce::ChildProcess child;
    const auto started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                          "--gtest_also_run_disabled_tests",
                                                          "--gtest_filter=ConcurrentDownloadChild.*" },
                                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    unsetenv ("VORN_DOWNLOAD_CHILD_HOME");
    unsetenv ("VORN_DOWNLOAD_CHILD_SERVER");
    ASSERT_TRUE (started);

    ASSERT_TRUE (pumpUntil ([] { return ! updatesFiles ("*.part").isEmpty(); })) << "the other process is downloading";
    Download own (*first);
    ASSERT_TRUE (pumpUntil ([&] { return own.result.has_value(); }));
    const auto childOutput = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000)) << childOutput;

    EXPECT_EQ (child.getExitCode(), 0u) << childOutput;
    EXPECT_TRUE (own.result->success) << own.result->errorMessage;
    EXPECT_TRUE (own.launched);
    EXPECT_TRUE (childOutput.contains ("[  PASSED  ] 1 test")) << childOutput;
    expectOnlyTheVerifiedInstaller (opener.calls (2));
}

// The other process of TwoProcesses: the release it downloads is the one the first saved in the shared
// state file.
TEST (ConcurrentDownloadChild, DISABLED_DownloadsTheSavedReleaseAndStartsIt)
{
    const auto* home = std::getenv ("VORN_DOWNLOAD_CHILD_HOME");
    const auto* serverUrl = std::getenv ("VORN_DOWNLOAD_CHILD_SERVER");
    ASSERT_TRUE (home != nullptr && serverUrl != nullptr);
    setenv ("HOME", home, 1);
    setenv ("XDG_CONFIG_HOME", (juce::String (home) + "/.config").toRawUTF8(), 1);

    UpdateManager manager (endpointsAt (serverUrl));
    ASSERT_EQ (manager.getLatestVersion(), "1.2.0");
    Download download (manager);
    ASSERT_TRUE (pumpUntil ([&] { return download.result.has_value(); }));

    EXPECT_TRUE (download.result->success) << download.result->errorMessage;
    EXPECT_TRUE (download.launched);
}
} // namespace
