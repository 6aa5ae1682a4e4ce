// The temporary files of downloads: which are abandoned is told by the lock their writer holds, which the
// kernel drops when the writer dies, never by a process id, which means nothing in another process id
// namespace (a sandboxed host sharing the home folder). And where a finished file goes.
#include "UpdateTestSupport.h"

#include "FileLocks.h"
#include "InstallerFileNames.h"
#include "InstallerPartFile.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using zolva::InstallerPartFile;
using zolva::UpdateManager;
using namespace vorn_update_tests;

namespace
{
constexpr int writeBuffer = 16384;

juce::File installerNamed (const juce::String& name) { return UpdateManager::downloadFolder().getChildFile (name); }
juce::File installer() { return installerNamed ("Zolva-vorn-Update-v1.2.0-b45.exe"); }

// A temporary file as the given installer's downloads name theirs, with anything between the two names.
juce::File partFile (const juce::File& installerFile, const juce::String& middle)
{
    return installerFile.getSiblingFile (installerFile.getFileName() + "." + middle + ".part");
}

// The id of a process that has certainly ended: a child that has been waited for.
int endedProcessId()
{
    const auto pid = fork();

    if (pid == 0)
        _exit (0);

    waitpid (pid, nullptr, 0);
    return static_cast<int> (pid);
}

TEST (InstallerPartFiles, OnlyFilesThatNobodyHoldsLockedAreAbandoned)
{
    const VornTest::FreshHome home;
    const auto ended = juce::String (endedProcessId());

    const struct
    {
        const char* name;
        juce::File file;
        bool locked;
        bool kept;
    } cases[] = {
        { "a live writer's file named after an ended process", partFile (installer(), ended + "-1a2b"), true, true },
        { "an unlocked file named after this process", partFile (installer(), juce::String (getpid()) + "-1a2b"), false, false },
        { "an unlocked file named after a live process", partFile (installer(), juce::String (getppid()) + "-1a2b"), false, false },
        { "an unlocked file", partFile (installer(), "9f3c1a2b"), false, false },
        { "another installer's unlocked file", partFile (installerNamed ("Zolva-vorn-Update-v1.1.0-b40.exe"), ended + "-1a2b"), false, true },
    };

    std::vector<std::unique_ptr<HeldFileLock>> writers;

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.file.replaceWithText ("partial"));

        if (c.locked)
        {
            ASSERT_TRUE (writers.emplace_back (std::make_unique<HeldFileLock> (c.file))->isHeld());
        }
    }

    const InstallerPartFile writing (installer(), writeBuffer);
    ASSERT_TRUE (writing.openedOk());

    InstallerPartFile::removeAbandoned (installer());

    for (const auto& c : cases)
        EXPECT_EQ (c.file.exists(), c.kept) << c.name;

    EXPECT_TRUE (writing.getFile().exists()) << "this process's own running download";
}

// The writer is another process, as a download of another instance; killed, it leaves its file, unlocked.
TEST (InstallerPartFiles, AKilledWritersFileIsAbandoned)
{
    const VornTest::FreshHome home;
    const auto ready = home.folder.getChildFile ("writer-ready");
    setenv ("VORN_PART_WRITER_READY", ready.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess writer;
    const auto started = writer.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                           "--gtest_also_run_disabled_tests",
                                                           "--gtest_filter=InstallerPartFileWriter.*" },
                                       0);
    unsetenv ("VORN_PART_WRITER_READY");
    ASSERT_TRUE (started);
    ASSERT_TRUE (pumpUntil ([&] { return ready.existsAsFile(); }));
    const juce::File part (ready.loadFileAsString());
    ASSERT_TRUE (part.existsAsFile());

    InstallerPartFile::removeAbandoned (installer());
    EXPECT_TRUE (part.existsAsFile()) << "its writer is alive";

    ASSERT_TRUE (writer.kill());
    ASSERT_TRUE (writer.waitForProcessToFinish (10000));
    InstallerPartFile::removeAbandoned (installer());
    EXPECT_FALSE (part.exists());
}

// The other process of AKilledWritersFileIsAbandoned: starts writing a temporary file, says where, and waits
// to be killed.
TEST (InstallerPartFileWriter, DISABLED_WritesUntilKilled)
{
    const auto* ready = std::getenv ("VORN_PART_WRITER_READY");
    ASSERT_TRUE (ready != nullptr);
    const juce::File readyFile (ready);
    setenv ("HOME", readyFile.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", readyFile.getSiblingFile (".config").getFullPathName().toRawUTF8(), 1);

    InstallerPartFile part (installer(), writeBuffer);
    ASSERT_TRUE (part.openedOk());
    ASSERT_TRUE (part.write ("partial", 7));
    ASSERT_TRUE (readyFile.replaceWithText (part.getFile().getFullPathName()));

    for (;;)
        pause();
}

// Downloads that start while others clear abandoned files: a new file is never taken for an abandoned one,
// also when the clearing falls between its creation and its lock.
TEST (InstallerPartFiles, NewFilesSurviveClearingThatRunsAtTheSameTime)
{
    const VornTest::FreshHome home;
    const auto target = installer();
    std::atomic<bool> writing { true };
    std::atomic<int> lost { 0 }, failed { 0 };

    std::thread cleaner ([&] {
        while (writing)
            InstallerPartFile::removeAbandoned (target);
    });

    std::vector<std::thread> writers;

    for (int w = 0; w < 4; ++w)
    {
        writers.emplace_back ([&] {
            for (int i = 0; i < 2000; ++i)
            {
                InstallerPartFile part (target, writeBuffer);

                if (! part.openedOk() || ! part.write ("partial", 7) || ! part.close())
                    ++failed;
                else if (part.getFile().getSize() != 7)
                    ++lost;
            }
        });
    }

    for (auto& w : writers)
        w.join();

    writing = false;
    cleaner.join();

    EXPECT_EQ (failed, 0);
    EXPECT_EQ (lost, 0) << "a running download's file was deleted";
    EXPECT_TRUE (UpdateManager::downloadFolder().findChildFiles (juce::File::findFiles, false, "*.part").isEmpty());
}

// A verified file becomes the installer, replacing an earlier one; one that could not be verified is kept
// under a name of its own and never replaces the installer.
TEST (InstallerPartFiles, OnlyAVerifiedFileTakesTheInstallersName)
{
    const VornTest::FreshHome home;

    for (const bool verified : { true, false })
    {
        SCOPED_TRACE (verified ? "verified" : "unverified");
        ASSERT_TRUE (installer().replaceWithText ("earlier"));
        InstallerPartFile part (installer(), writeBuffer);
        ASSERT_TRUE (part.write ("downloaded", 10));

        ASSERT_TRUE (part.becomeInstaller (verified));

        const auto unverified = installerNamed ("Zolva-vorn-Update-v1.2.0-b45-unverified.exe");
        EXPECT_EQ (zolva::unverifiedInstallerFile (installer()), unverified);
        EXPECT_EQ (installer().loadFileAsString(), verified ? "downloaded" : "earlier");
        EXPECT_EQ (unverified.existsAsFile(), ! verified);
        EXPECT_FALSE (part.getFile().exists());
        unverified.deleteFile();
    }
}
} // namespace
