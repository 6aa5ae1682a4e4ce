// Two instances downloading the same release at once share the Updates folder: two managers in one process,
// as two plug-in instances in a host, and two processes, as two copies of the standalone. Whatever the
// overlap, every installer started is the file with the manifest's digest, and the verified installer stays,
// also when the other instance's manifest gives no digest or another one.
#include "UpdateTestSupport.h"

#include "FileLocks.h"
#include "InstallerFileNames.h"
#include "InstallerFolderLock.h"
#include "RecordingOpener.h"
#include "Sha512.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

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

// Another file published for the same release, as a manifest without a digest or with another digest leads to.
const juce::MemoryBlock& otherBytes()
{
    static const auto bytes = patternBytes (220000);
    return bytes;
}

juce::String digestOf (const juce::MemoryBlock& bytes) { return zolva::sha512Hex (bytes.getData(), bytes.getSize()); }
juce::String installerDigest() { return digestOf (installerBytes()); }

juce::var releaseManifest (const juce::String& url, const juce::String& digest)
{
    return juce::JSON::parse (R"({"latest_version":"1.2.0","latest_build":45,"download_url_win":")" + url
                              + R"(","sha512_win":")" + digest + "\"}");
}

zolva::UpdateEndpoints endpointsAt (const juce::String& serverUrl)
{
    return { serverUrl + "/file/none", serverUrl + "/", serverUrl + "/file/default-installer.exe" };
}

// A download started as the overlay starts it: a successful one is launched from its completion, after
// whatever else is to happen first.
struct Download
{
    explicit Download (UpdateManager& managerToUse, std::function<void()> beforeLaunch = {}) : manager (managerToUse)
    {
        manager.downloadInstallerAsync ([this, beforeLaunch] (const Result& r) {
            result = r;

            if (beforeLaunch != nullptr)
                beforeLaunch();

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

juce::File verifiedInstaller() { return UpdateManager::downloadFolder().getChildFile (installerName); }

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Waits for a state without running the message loop, for use inside a completion, which runs on it.
bool waitWithoutMessages (const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && ! done(); ++i)
        juce::Thread::sleep (10);

    return done();
}

// The other process: this test program again, running only the given disabled test in the same home.
bool startOtherProcess (juce::ChildProcess& child, const juce::File& home, const juce::String& serverUrl, const juce::String& test)
{
    setenv ("VORN_DOWNLOAD_CHILD_HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("VORN_DOWNLOAD_CHILD_SERVER", serverUrl.toRawUTF8(), 1);
    const auto started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                          "--gtest_also_run_disabled_tests",
                                                          "--gtest_filter=ConcurrentDownloadChild." + test },
                                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    unsetenv ("VORN_DOWNLOAD_CHILD_HOME");
    unsetenv ("VORN_DOWNLOAD_CHILD_SERVER");
    return started;
}

void expectThatTheOtherProcessPassed (juce::ChildProcess& child)
{
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000)) << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

// In the other process: the home and the server of the test that started it; empty when it was not started so.
juce::String joinTheFirstProcess()
{
    const auto* home = std::getenv ("VORN_DOWNLOAD_CHILD_HOME");
    const auto* serverUrl = std::getenv ("VORN_DOWNLOAD_CHILD_SERVER");

    if (home == nullptr || serverUrl == nullptr)
        return {};

    setenv ("HOME", home, 1);
    setenv ("XDG_CONFIG_HOME", (juce::String (home) + "/.config").toRawUTF8(), 1);
    return serverUrl;
}

// The download of the installer, without starting it.
Result downloadOnly (UpdateManager& manager)
{
    std::optional<Result> result;
    manager.downloadInstallerAsync ([&] (const Result& r) { result = r; });
    EXPECT_TRUE (pumpUntil ([&] { return result.has_value(); }));
    return result.value_or (Result {});
}

// Every opener call was for the installer as verified, and the verified installer is what the folder holds.
void expectOnlyTheVerifiedInstaller (const std::vector<RecordingOpener::Call>& calls)
{
    for (const auto& call : calls)
    {
        EXPECT_EQ (call.arguments, juce::StringArray (verifiedInstaller().getFullPathName())) << call.arguments.joinIntoString (" | ");
        EXPECT_EQ (call.sha512, installerDigest()) << "a started file that is not the manifest's";
    }

    EXPECT_TRUE (contentsOf (verifiedInstaller()) == installerBytes()) << "the verified installer stays in the folder";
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
        server.serve ("other.exe", otherBytes());
        first = std::make_unique<UpdateManager> (endpointsAt (server.url ("")));
        first->applyReleaseManifest (releaseManifest (server.url ("/trickle/inst.exe"), installerDigest()));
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
    juce::ChildProcess child;
    ASSERT_TRUE (startOtherProcess (child, home.folder, server.url (""), "DISABLED_DownloadsTheSavedReleaseAndStartsIt"));

    ASSERT_TRUE (pumpUntil ([] { return ! updatesFiles ("*.part").isEmpty(); })) << "the other process is downloading";
    Download own (*first);
    ASSERT_TRUE (pumpUntil ([&] { return own.result.has_value(); }));
    expectThatTheOtherProcessPassed (child);

    EXPECT_TRUE (own.result->success) << own.result->errorMessage;
    EXPECT_TRUE (own.launched);
    expectOnlyTheVerifiedInstaller (opener.calls (2));
}

// The other process downloads the same release from a manifest without a digest, and its download ends after
// this one has verified its installer, either before this one starts it or after: what is started, then and
// later, and what stays under the installer's name is the verified file.
TEST_F (ConcurrentDownloads, AnUnverifiedDownloadInAnotherProcessNeverTakesTheVerifiedInstallersPlace)
{
    const auto released = server.folder.getChildFile ("release");

    for (const bool endsBeforeTheLaunch : { true, false })
    {
        SCOPED_TRACE (endsBeforeTheLaunch ? "ends before the launch" : "ends after the launch");
        UpdateManager::downloadFolder().deleteRecursively();
        released.deleteFile();
        const RecordingOpener opener;
        juce::ChildProcess child;
        ASSERT_TRUE (startOtherProcess (child, home.folder, server.url (""), "DISABLED_DownloadsTheReleaseWithoutADigest"));
        ASSERT_TRUE (pumpUntil ([] { return ! updatesFiles ("*.part").isEmpty(); })) << "the other process is downloading";

        // The server holds the other download open until told to end it.
        const auto letTheOtherDownloadEnd = [&] {
            released.create();
            EXPECT_TRUE (waitWithoutMessages ([] { return updatesFiles ("*.part").isEmpty(); }));
        };

        Download own (*first, endsBeforeTheLaunch ? std::function<void()> (letTheOtherDownloadEnd) : nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return own.result.has_value(); }));

        if (! endsBeforeTheLaunch)
            letTheOtherDownloadEnd();

        expectThatTheOtherProcessPassed (child);
        EXPECT_TRUE (own.result->success) << own.result->errorMessage;
        EXPECT_TRUE (own.launched);
        EXPECT_TRUE (first->launchVerifiedInstaller (*own.result)) << "started again, it is still the verified file";
        expectOnlyTheVerifiedInstaller (opener.calls (2));
        EXPECT_TRUE (contentsOf (zolva::unverifiedInstallerFile (verifiedInstaller())) == otherBytes());
    }
}

// A release published again under the same name with another digest: a download of it renames its file onto
// the installer only once a launch of the earlier one has started it, and a launch checks the installer only
// once a rename onto it is over, so the file that is checked is the file that is started.
TEST_F (ConcurrentDownloads, ARenameOntoTheInstallerWaitsForALaunch)
{
    const RecordingOpener opener;
    first->applyReleaseManifest (releaseManifest (server.url ("/file/inst.exe"), installerDigest()));
    const auto verified = downloadOnly (*first);
    ASSERT_TRUE (verified.success) << verified.errorMessage;
    std::optional<Result> republished;
    UpdateManager second (endpointsAt (server.url ("")));
    second.applyReleaseManifest (releaseManifest (server.url ("/file/other.exe"), digestOf (otherBytes())));

    {
        const zolva::InstallerFolderLock launching (UpdateManager::downloadFolder(), zolva::InstallerFolderLock::Mode::shared);
        ASSERT_TRUE (launching.isHeld());
        second.downloadInstallerAsync ([&] (const Result& r) { republished = r; });
        EXPECT_TRUE (pumpUntil ([] { return someoneWaitsToLock (UpdateManager::downloadFolder()); }, 5000)) << "the rename waits";
        EXPECT_TRUE (contentsOf (verifiedInstaller()) == installerBytes());
        EXPECT_TRUE (first->launchVerifiedInstaller (verified));
        const auto calls = opener.calls (1);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].sha512, installerDigest()) << "the file started is the file checked";
    }

    ASSERT_TRUE (pumpUntil ([&] { return republished.has_value(); }));
    EXPECT_TRUE (republished->success) << republished->errorMessage;
    EXPECT_TRUE (contentsOf (verifiedInstaller()) == otherBytes());
}

TEST_F (ConcurrentDownloads, ALaunchWaitsForARenameOntoTheInstaller)
{
    const RecordingOpener opener;
    first->applyReleaseManifest (releaseManifest (server.url ("/file/inst.exe"), installerDigest()));
    const auto verified = downloadOnly (*first);
    ASSERT_TRUE (verified.success) << verified.errorMessage;
    std::optional<zolva::InstallerFolderLock> renaming;
    renaming.emplace (UpdateManager::downloadFolder(), zolva::InstallerFolderLock::Mode::exclusive);
    ASSERT_TRUE (renaming->isHeld());
    std::atomic<bool> launched { true };

    std::thread launch ([&] { launched = first->launchVerifiedInstaller (verified); });
    const auto waited = pumpUntil ([] { return someoneWaitsToLock (UpdateManager::downloadFolder()); }, 5000);

    // What another download's rename leaves under the installer's name.
    const auto renamed = verifiedInstaller().getSiblingFile ("renamed.tmp");
    renamed.replaceWithData (otherBytes().getData(), otherBytes().getSize());
    EXPECT_TRUE (renamed.moveFileTo (verifiedInstaller()));
    renaming.reset();
    launch.join();

    EXPECT_TRUE (waited) << "the launch waits for the rename";
    EXPECT_FALSE (launched) << "and then checks the file as the rename left it";
}

// The other process of TwoProcesses: the release it downloads is the one the first saved in the shared
// state file.
TEST (ConcurrentDownloadChild, DISABLED_DownloadsTheSavedReleaseAndStartsIt)
{
    const auto serverUrl = joinTheFirstProcess();
    ASSERT_TRUE (serverUrl.isNotEmpty());

    UpdateManager manager (endpointsAt (serverUrl));
    ASSERT_EQ (manager.getLatestVersion(), "1.2.0");
    Download download (manager);
    ASSERT_TRUE (pumpUntil ([&] { return download.result.has_value(); }));

    EXPECT_TRUE (download.result->success) << download.result->errorMessage;
    EXPECT_TRUE (download.launched);
}

// The other process of AnUnverifiedDownloadInAnotherProcessNeverTakesTheVerifiedInstallersPlace: the same
// release, another file, no digest.
TEST (ConcurrentDownloadChild, DISABLED_DownloadsTheReleaseWithoutADigest)
{
    const auto serverUrl = joinTheFirstProcess();
    ASSERT_TRUE (serverUrl.isNotEmpty());

    UpdateManager manager (endpointsAt (serverUrl));
    manager.applyReleaseManifest (releaseManifest (serverUrl + "/hold/other.exe", {}));
    Download download (manager);
    ASSERT_TRUE (pumpUntil ([&] { return download.result.has_value(); }, 60000));

    EXPECT_FALSE (download.result->success);
    EXPECT_EQ (download.result->installerFile.getFileName(), "Zolva-vorn-Update-v1.2.0-b45-unverified.exe");
    EXPECT_TRUE (contentsOf (download.result->installerFile) == otherBytes());
    EXPECT_FALSE (download.launched);
}
} // namespace
