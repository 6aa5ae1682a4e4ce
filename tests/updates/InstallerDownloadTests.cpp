// The installer download against a loopback server: transfer, verification, file names, cancel, and the
// installer start through a stand-in opener on PATH.
#include "UpdateTestSupport.h"

#include "FileLocks.h"
#include "InstallerFileNames.h"
#include "StandInCommand.h"
#include "Sha512.h"

#include <sys/wait.h>
#include <unistd.h>

using zolva::UpdateManager;
using namespace vorn_update_tests;

namespace
{
using Result = UpdateManager::InstallerDownloadResult;

juce::String digestOf (const juce::MemoryBlock& bytes) { return zolva::sha512Hex (bytes.getData(), bytes.getSize()); }

// Builds the JSON through an object rather than by joining strings, so any url or version is
// escaped properly. The var shares ownership of the object, which keeps the raw pointer valid and
// lets the properties set through it show up in the document.
juce::String manifest (const juce::String& url, const juce::String& digest, const juce::String& version = "1.2.0", int build = 45)
{
    auto* object = new juce::DynamicObject();
    const juce::var document (object);
    object->setProperty ("latest_version", version);
    object->setProperty ("latest_build", build);
    object->setProperty ("download_url_win", url);
    object->setProperty ("sha512_win", digest);
    return juce::JSON::toString (document, true);
}

// Every file under a folder, relative to it.
juce::StringArray filesUnder (const juce::File& folder)
{
    // Hidden files and folders are included, which the check of the whole home folder needs
    // because the app data lies under .config. A folder that does not exist gives an empty list.
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));

    // Directory order is not defined, so the names are sorted before they are compared.
    names.sort (false);
    return names;
}

// Each test gets its own home folder, a loopback server and one manager. A test serves bytes,
// names them in a manifest through release(), and then runs download() or drives the transfer
// itself. The home is declared first, so it is destroyed after the server and the manager.
class InstallerDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        // Written before the manager is created, which is why the manager is built here and not as
        // an initialised member.
        UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");
        manager = std::make_unique<UpdateManager> (endpointsServing (server, "none", "default-installer.exe"));
    }

    void release (const juce::String& url, const juce::String& digest, const juce::String& version = "1.2.0", int build = 45)
    {
        manager->applyReleaseManifest (juce::JSON::parse (manifest (url, digest, version, build)));
    }

    // Runs one download to its end on the message loop and returns its result. The progress flag
    // has to be set as soon as the call returns, before any message runs, and cleared once the
    // result is in. If no result arrives, the expectation fails and a default Result is returned,
    // so the caller's checks still run.
    Result download()
    {
        std::optional<Result> result;
        int calls = 0;
        manager->downloadInstallerAsync ([&] (const Result& r) { result = r; ++calls; });
        EXPECT_TRUE (manager->downloadInProgress);
        EXPECT_TRUE (pumpUntil ([&] { return result.has_value(); }));
        // Keeps the loop running for a moment after the result, so that a second call of the
        // completion would be counted.
        pumpUntil ([] { return false; }, 30);
        EXPECT_EQ (calls, 1);
        EXPECT_FALSE (manager->downloadInProgress);
        return result.value_or (Result {});
    }

    juce::File installerNamed (const juce::String& name) const { return UpdateManager::downloadFolder().getChildFile (name); }
    juce::File expectedInstaller() const { return installerNamed ("Zolva-vorn-Update-v1.2.0-b45.exe"); }

    VornTest::FreshHome home;
    LoopbackServer server;
    std::unique_ptr<UpdateManager> manager;
};

TEST_F (InstallerDownload, FileNames)
{
    // The version part keeps digits and dots. "1.2.0-beta" becomes 1.2.0, and a version with
    // neither becomes "latest". "../../../.config/autostart/x" loses its slashes and letters and
    // leaves seven dots, which without a separator cannot lead out of a folder. A build of zero or
    // less adds no "-b" part, and the extension comes from the URL in lower case.
    const struct
    {
        const char* version;
        int build;
        const char* url;
        const char* name;
    } cases[] = {
        { "1.2.0", 45, "https://d.com/Vorn.exe", "Zolva-vorn-Update-v1.2.0-b45.exe" },
        { "1.2.0-beta", 45, "https://d.com/Vorn.exe", "Zolva-vorn-Update-v1.2.0-b45.exe" },
        { "", 45, "https://d.com/Vorn.exe", "Zolva-vorn-Update-vlatest-b45.exe" },
        { "beta", 0, "https://d.com/Vorn.exe", "Zolva-vorn-Update-vlatest.exe" },
        { "1.2.0", 0, "https://d.com/Vorn.exe", "Zolva-vorn-Update-v1.2.0.exe" },
        { "1.2.0", -4, "https://d.com/Vorn.exe", "Zolva-vorn-Update-v1.2.0.exe" },
        { "1.2.0", 45, "https://d.com/VORN.EXE", "Zolva-vorn-Update-v1.2.0-b45.exe" },
        { "1.2.0", 45, "https://d.com/Vorn.DMG", "Zolva-vorn-Update-v1.2.0-b45.dmg" },
        { "1.2.0", 45, "https://d.com/Vorn.pkg", "Zolva-vorn-Update-v1.2.0-b45.pkg" },
        { "../../../.config/autostart/x", 1, "https://d.com/a.exe", "Zolva-vorn-Update-v.......-b1.exe" },
        { "/etc/passwd", 1, "https://d.com/a.exe", "Zolva-vorn-Update-vlatest-b1.exe" },
        { "..\\..\\evil", 1, "https://d.com/a.exe", "Zolva-vorn-Update-v....-b1.exe" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zolva::installerFileName (c.version, c.build, c.url), c.name) << c.version << " " << c.url;
}

TEST_F (InstallerDownload, AVerifiedDownloadWithLength)
{
    const auto bytes = patternBytes (200000);
    server.serve ("inst.exe", bytes);
    release (server.url ("/file/inst.exe"), digestOf (bytes));

    const auto result = download();

    EXPECT_TRUE (result.success);
    EXPECT_FALSE (result.cancelled);
    EXPECT_EQ (result.errorMessage, "");
    EXPECT_EQ (result.installerFile, expectedInstaller());
    juce::MemoryBlock written;
    EXPECT_TRUE (result.installerFile.loadFileAsData (written));
    EXPECT_EQ (written, bytes);
    EXPECT_EQ (manager->totalBytes, 200000);
    EXPECT_EQ (manager->downloadedBytes, 200000);
    EXPECT_EQ (manager->downloadProgress, 1.0f);
    // Comparing the whole listing also shows that the temporary file is gone and that nothing was
    // saved under the unverified name.
    EXPECT_EQ (filesUnder (UpdateManager::downloadFolder()), juce::StringArray ("Zolva-vorn-Update-v1.2.0-b45.exe"));
}

struct TransferCase
{
    const char* name;
    const char* route;
    size_t size;
    // How the manifest's digest relates to the bytes served: equal, equal but in capitals, that of
    // other bytes, or absent.
    enum Digest { matching, upperCase, wrong, none } digest;
    // Whether a file is left at all. With verified false it is the one under the unverified name.
    bool installerKept;
    bool verified;
    const char* message;
};

TEST_F (InstallerDownload, TransferOutcomes)
{
    constexpr auto unverified = "The installer was downloaded but could not be verified, so it was not started.";
    // 65536 bytes is the smallest size accepted. One byte less counts as an interrupted transfer
    // even when the digest matches, so the size rule comes before the digest. Without a digest a
    // complete file is kept but not reported as a success, while a wrong digest leaves nothing.
    const TransferCase cases[] = {
        { "no length, verified", "nolength", 100000, TransferCase::matching, true, true, "" },
        { "no length, no digest", "nolength", 100000, TransferCase::none, true, false, unverified },
        { "65536 bytes", "file", 65536, TransferCase::matching, true, true, "" },
        { "65536 bytes, no digest", "file", 65536, TransferCase::none, true, false, unverified },
        { "65535 bytes", "file", 65535, TransferCase::matching, false, false, "Download interrupted before completion. Please try again." },
        { "65535 bytes, no length", "nolength", 65535, TransferCase::none, false, false, "Download interrupted before completion. Please try again." },
        { "upper-case digest", "file", 70000, TransferCase::upperCase, true, true, "" },
        { "wrong digest", "file", 70000, TransferCase::wrong, false, false, "Installer checksum verification failed. Please retry in a moment." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this, an installer left by the previous case would satisfy the checks for
        // existing files.
        UpdateManager::downloadFolder().deleteRecursively();
        const auto bytes = patternBytes (c.size);
        server.serve ("inst.exe", bytes);
        const auto digest = digestOf (bytes);
        // The wrong digest is a well-formed one, taken from a pattern one byte longer, so the case
        // fails on the comparison and not on the format.
        release (server.url (juce::String ("/") + c.route + "/inst.exe"),
                 c.digest == TransferCase::matching    ? digest
                 : c.digest == TransferCase::upperCase ? digest.toUpperCase()
                 : c.digest == TransferCase::wrong     ? digestOf (patternBytes (c.size + 1))
                                                       : juce::String());

        const auto result = download();

        EXPECT_EQ (result.success, c.verified);
        EXPECT_FALSE (result.cancelled);
        EXPECT_EQ (result.errorMessage, c.message);
        // For a case that keeps nothing, this checks that the unverified name is free; the check
        // on the installer's own name follows below.
        const auto kept = c.verified ? expectedInstaller() : zolva::unverifiedInstallerFile (expectedInstaller());
        EXPECT_EQ (kept.existsAsFile(), c.installerKept);
        EXPECT_EQ (result.installerFile, c.installerKept ? kept : juce::File());
        EXPECT_EQ (expectedInstaller().existsAsFile(), c.verified) << "only a verified download takes the installer's name";
        EXPECT_TRUE (UpdateManager::downloadFolder().findChildFiles (juce::File::findFiles, false, "*.part").isEmpty()) << "no temporary file left";

        if (juce::String (c.route) == "nolength")
        {
            // Without an announced length the total is unknown and stays 0, even after the
            // download has ended.
            EXPECT_EQ (manager->totalBytes, 0);
        }
    }
}

TEST_F (InstallerDownload, AFailedDownloadKeepsAnEarlierInstaller)
{
    const auto bytes = patternBytes (70000);
    server.serve ("inst.exe", bytes);
    UpdateManager::downloadFolder().getChildFile ("Zolva-vorn-Update-v1.2.0-b45.exe").replaceWithText ("earlier");
    // The digest belongs to ten bytes and the server sends 70000, so verification fails after the
    // full transfer. The earlier file survives because new bytes go to a temporary file, which
    // takes the installer's name only after it has been verified.
    release (server.url ("/file/inst.exe"), digestOf (patternBytes (10)));

    EXPECT_FALSE (download().success);
    EXPECT_EQ (expectedInstaller().loadFileAsString(), "earlier");
}

TEST_F (InstallerDownload, ServerAndFolderFailures)
{
    constexpr auto couldNotDownload = "Could not download installer from 127.0.0.1 (check connection or firewall).";
    server.serve ("page.html", "<html>missing</html>");
    server.serve ("to-plain-http", "http://192.0.2.1/inst.exe");

    // Each URL ends in an installer name on purpose: one that does not would be replaced by the
    // default installer. The three failures give the same message, which names the host of the
    // release's URL, also when a redirect to another host is what was refused.
    const struct
    {
        const char* name;
        juce::String url;
    } cases[] = {
        { "status 404", server.url ("/status/404/page.html/inst.exe") },
        { "nothing listening", "http://127.0.0.1:1/inst.exe" },
        { "a redirect to plain HTTP", server.url ("/redirect/to-plain-http/inst.exe") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        release (c.url, digestOf (patternBytes (10)));
        const auto result = download();
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.errorMessage, couldNotDownload);
        EXPECT_TRUE (filesUnder (UpdateManager::downloadFolder()).isEmpty());
    }
}

TEST_F (InstallerDownload, ARelativeRedirectIsFollowed)
{
    const auto bytes = patternBytes (70000);
    server.serve ("inst.exe", bytes);
    // Resolved against /redirect/relative/get.exe, the two steps up lead to the root, which gives
    // /file/inst.exe. The server's request list then shows that this path was really fetched.
    server.serve ("relative", "../../file/inst.exe");
    release (server.url ("/redirect/relative/get.exe"), digestOf (bytes));

    const auto result = download();

    EXPECT_TRUE (result.success) << result.errorMessage;
    EXPECT_TRUE (server.requests().contains ("/file/inst.exe"));
}

TEST_F (InstallerDownload, AnUnwritableFolder)
{
    server.serve ("inst.exe", patternBytes (70000));
    release (server.url ("/file/inst.exe"), "");
    UpdateManager::downloadFolder().deleteRecursively();
    // A plain file in the folder's place makes the folder impossible to create, whatever rights
    // the user running the test has. The real folder has to be deleted first, since a file cannot
    // be written over it.
    UpdateManager::appDataFolder().getChildFile ("Updates").replaceWithText ("a file where the folder belongs");

    const auto result = download();

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.errorMessage, "Unable to write temporary update file to disk.");
}

TEST_F (InstallerDownload, AUrlNamingNoInstallerFallsBackToTheDefaultUnverified)
{
    server.serve ("default-installer.exe", patternBytes (70000));
    server.serve ("page.html", "<html>download page</html>");

    // None of these ends in an installer extension: a web page, a name followed by a query, and a
    // bare host. The last is never contacted, because the default installer is fetched instead.
    for (const auto& url : { server.url ("/file/page.html"), server.url ("/file/inst.exe?x=1"), juce::String ("https://dl.vorn-test.invalid/") })
    {
        SCOPED_TRACE (url);
        UpdateManager::downloadFolder().deleteRecursively();
        // The digest does match the default installer's bytes. The result is still unverified,
        // because the manifest's digest speaks for the file at the manifest's URL and not for the
        // fallback.
        release (url, digestOf (patternBytes (70000)));

        const auto result = download();

        EXPECT_FALSE (result.success) << "a fallback installer is never verified";
        EXPECT_EQ (result.installerFile, zolva::unverifiedInstallerFile (expectedInstaller()));
        EXPECT_TRUE (result.installerFile.existsAsFile());
    }
}

TEST_F (InstallerDownload, AnUpperCaseExtensionIsAccepted)
{
    const auto bytes = patternBytes (70000);
    // The file is served under its upper-case name, so the URL is requested as written; the
    // lower-case extension applies to the saved name.
    server.serve ("INST.EXE", bytes);
    release (server.url ("/file/INST.EXE"), digestOf (bytes));

    EXPECT_TRUE (download().success);
    EXPECT_TRUE (expectedInstaller().existsAsFile());
}

TEST_F (InstallerDownload, HostileVersionsAndUrlsStayInTheUpdatesFolder)
{
    const auto bytes = patternBytes (70000);
    server.serve ("inst.exe", bytes);

    // The build of -1 adds nothing to the name, which leaves the version alone to shape it. From
    // ".." two dots remain, giving Zolva-vorn-Update-v...exe, a single name inside the folder.
    for (const auto* version : { "../../../../tmp/evil", "/etc/cron.d/x", "..", "1.0/../../..", "..\\..\\x", "%2e%2e%2f1.0" })
    {
        SCOPED_TRACE (version);
        release (server.url ("/file/inst.exe"), digestOf (bytes), version, -1);
        const auto result = download();
        EXPECT_TRUE (result.success);
        EXPECT_EQ (result.installerFile.getParentDirectory(), UpdateManager::downloadFolder());
    }

    // Here the URL's path climbs instead of the version. Whether this download succeeds is left
    // open; what counts is where files end up, which the listing of the whole home shows.
    release (server.url ("/file/inst.exe/../../../../evil.exe"), digestOf (bytes));
    download();

    const auto appFiles = filesUnder (home.folder);

    for (const auto& file : appFiles)
        EXPECT_TRUE (file.startsWith (".config/Zolva/Vorn/Updates/Zolva-vorn-Update-v") || file == ".config/Zolva/Vorn/update_state_v1.json") << file;
}

TEST_F (InstallerDownload, CancelInTheMiddle)
{
    server.serve ("big.exe", patternBytes (1 << 20));
    release (server.url ("/trickle/big.exe"), "");
    std::optional<Result> result;

    manager->downloadInstallerAsync ([&] (const Result& r) { result = r; });
    // Waits for the first bytes, so that the cancel meets a running transfer with a temporary file
    // and not one still connecting.
    ASSERT_TRUE (pumpUntil ([&] { return manager->downloadedBytes > 0; }));
    EXPECT_GT (manager->downloadProgress, 0.0f);
    EXPECT_EQ (manager->totalBytes, 1 << 20);
    manager->cancelDownload();
    ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }));

    EXPECT_TRUE (result->cancelled);
    EXPECT_FALSE (result->success);
    EXPECT_EQ (result->errorMessage, "Download cancelled.");
    // The manifest has no digest, so a complete download would have been kept under the unverified
    // name; a cancelled one leaves neither that nor its temporary file.
    EXPECT_TRUE (filesUnder (UpdateManager::downloadFolder()).isEmpty()) << "no .part left";
}

// The server holds the connection open after the last byte, so the stop arrives once everything is written:
// it is still a cancel, and nothing is kept to be started.
TEST_F (InstallerDownload, AStopAfterTheLastChunkIsACancel)
{
    const auto bytes = patternBytes (2 * 65536);
    server.serve ("inst.exe", bytes);
    const auto released = server.folder.getChildFile ("release");

    // Uncancelled, the three digests would lead to a verified installer, a kept unverified one and
    // a checksum error. The cancel has to win over each of these outcomes.
    for (const auto& digest : { digestOf (bytes), juce::String(), digestOf (patternBytes (10)) })
    {
        SCOPED_TRACE (digest);
        UpdateManager::downloadFolder().deleteRecursively();
        // The file of the previous pass would let the server end the response at once, before the
        // cancel.
        released.deleteFile();
        release (server.url ("/hold/inst.exe"), digest);
        std::optional<Result> result;

        manager->downloadInstallerAsync ([&] (const Result& r) { result = r; });
        ASSERT_TRUE (pumpUntil ([&] { return manager->downloadedBytes == 2 * 65536; }));
        // The cancel comes before the release. In the other order the download could finish first
        // and report its normal outcome.
        manager->cancelDownload();
        released.create();
        ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }));

        EXPECT_FALSE (result->success);
        EXPECT_TRUE (result->cancelled);
        EXPECT_EQ (result->errorMessage, "Download cancelled.");
        EXPECT_EQ (result->installerFile, juce::File());
        EXPECT_TRUE (filesUnder (UpdateManager::downloadFolder()).isEmpty());
    }
}

// The download has ended and its result is posted, but the message thread has not run it yet.
TEST_F (InstallerDownload, AStopWhileTheResultIsOnItsWayCancelsIt)
{
    const auto bytes = patternBytes (70000);
    server.serve ("inst.exe", bytes);
    release (server.url ("/file/inst.exe"), digestOf (bytes));
    std::optional<Result> result;
    const DownloadThreadWatch watch;

    manager->downloadInstallerAsync ([&] (const Result& r) { result = r; });
    // This wait must not run the message loop, as pumpUntil would, or the completion would be
    // delivered before the cancel below.
    ASSERT_TRUE (watch.waitForPostedResult (*manager));
    manager->cancelDownload();
    ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }));

    EXPECT_FALSE (result->success);
    EXPECT_TRUE (result->cancelled);
    EXPECT_EQ (result->errorMessage, "Download cancelled.");
    // The transfer itself had succeeded, so the result is turned into a cancelled one on delivery
    // and no longer names a file that could be started.
    EXPECT_EQ (result->installerFile, juce::File());
    EXPECT_FALSE (manager->launchVerifiedInstaller (*result));
}

TEST_F (InstallerDownload, InstallersAreCappedInSize)
{
    // The default limit of 1 GiB is checked before the cases lower it, so that they can go over it
    // with little data.
    EXPECT_EQ (manager->installerSizeLimit, juce::int64 (1) << 30);
    constexpr juce::int64 cap = 1 << 20;
    constexpr auto tooLarge = "Download stopped: the installer is larger than 1 MB.";

    // The limit is inclusive: 1048576 bytes pass and an announced 1048577 are refused. A body
    // without a length can be stopped only by counting what arrives. For one longer than
    // announced, reading ends at the announced length, so the file equals the 100000 bytes served
    // and its digest matches.
    const struct
    {
        const char* name;
        const char* route;
        juce::int64 size;
        const char* message; // empty: accepted
    } cases[] = {
        { "an endless body without a length", "endless", 100000, tooLarge },
        { "an announced length over the cap", "file", cap + 1, tooLarge },
        { "exactly the cap without a length", "nolength", cap, "" },
        { "exactly the cap with a length", "file", cap, "" },
        { "a body longer than its announced length", "overlong", 100000, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UpdateManager::downloadFolder().deleteRecursively();
        manager->installerSizeLimit = cap;
        const auto bytes = patternBytes (static_cast<size_t> (c.size));
        server.serve ("inst.exe", bytes);
        release (server.url (juce::String ("/") + c.route + "/inst.exe"), digestOf (bytes));

        const auto result = download();

        EXPECT_EQ (result.errorMessage, c.message);
        EXPECT_EQ (result.success, juce::String (c.message).isEmpty());
        EXPECT_LE (manager->downloadedBytes, cap);
        EXPECT_TRUE (UpdateManager::downloadFolder().findChildFiles (juce::File::findFiles, false, "*.part").isEmpty());

        juce::MemoryBlock written;
        expectedInstaller().loadFileAsData (written);
        // After a refusal the installer does not exist, the load fails and the block stays empty,
        // which is what the comparison expects.
        EXPECT_EQ (written, result.success ? bytes : juce::MemoryBlock());
    }
}

TEST_F (InstallerDownload, OnlyTheTemporaryFilesOfEndedProcessesAreCleared)
{
    const auto bytes = patternBytes (70000);
    server.serve ("inst.exe", bytes);
    release (server.url ("/file/inst.exe"), digestOf (bytes));

    // A process that has certainly ended: a child that has been waited for.
    const auto endedPid = fork();

    // The child leaves through _exit, so it runs no exit handlers and flushes none of the output
    // buffers it inherited from the test program.
    if (endedPid == 0)
        _exit (0);

    ASSERT_GT (endedPid, 0);
    // Waiting also removes the ended child from the process table; until then its id would still
    // exist as a zombie.
    ASSERT_EQ (waitpid (endedPid, nullptr, 0), endedPid);

    // The temporary name is the installer's name, a process id and a suffix, for example
    // Zolva-vorn-Update-v1.2.0-b45.exe.4321-1a2b.part for process 4321.
    const auto part = [&] (const juce::String& installer, int pid) {
        return installerNamed (installer + "." + juce::String (pid) + "-1a2b.part");
    };
    const auto abandoned = part (expectedInstaller().getFileName(), endedPid);
    // The first two belong to this installer and carry the ids of processes that are alive, the
    // parent and the test itself. The third has the ended process's id, so nothing but its
    // installer name sets it apart from the abandoned file.
    const juce::File inUse[] = { part (expectedInstaller().getFileName(), static_cast<int> (getppid())),
                                 part (expectedInstaller().getFileName(), static_cast<int> (getpid())),
                                 part ("Zolva-vorn-Update-v1.1.0-b40.exe", endedPid) };

    ASSERT_TRUE (abandoned.replaceWithText ("partial"));

    // The files have to exist before they are locked, because HeldFileLock opens a file without
    // creating it.
    for (const auto& file : inUse)
        ASSERT_TRUE (file.replaceWithText ("partial"));

    // Running downloads hold their files locked; the other installer's file is not this download's to clear.
    const HeldFileLock running[] { HeldFileLock (inUse[0]), HeldFileLock (inUse[1]) };
    // The locks last until the end of the test, so they are held during the whole download and the
    // checks after it.
    ASSERT_TRUE (running[0].isHeld() && running[1].isHeld());

    EXPECT_TRUE (download().success);
    EXPECT_FALSE (abandoned.exists());

    for (const auto& file : inUse)
        EXPECT_TRUE (file.exists()) << file.getFileName() << ": a running download or another installer's file";
}

TEST_F (InstallerDownload, ASecondDownloadCancelsTheFirst)
{
    server.serve ("big.exe", patternBytes (1 << 20));
    const auto bytes = patternBytes (80000);
    server.serve ("inst.exe", bytes);
    release (server.url ("/trickle/big.exe"), "");
    std::optional<Result> first;

    manager->downloadInstallerAsync ([&] (const Result& r) { first = r; });
    ASSERT_TRUE (pumpUntil ([&] { return manager->downloadedBytes > 0; }));

    // The new manifest is applied while the first transfer still runs; that transfer goes on with
    // the URL it started with until the next call stops it.
    release (server.url ("/file/inst.exe"), digestOf (bytes));
    const auto second = download();

    // No further waiting is needed here: the first result has been delivered by the time the
    // second download is over.
    ASSERT_TRUE (first.has_value());
    EXPECT_TRUE (first->cancelled);
    EXPECT_EQ (first->errorMessage, "Download cancelled.");
    EXPECT_TRUE (second.success);
    // The first download had announced 1048576 bytes, so 80000 shows that its counts were not
    // carried over.
    EXPECT_EQ (manager->totalBytes, 80000) << "fresh byte counts";
    EXPECT_EQ (manager->downloadedBytes, 80000);
}

TEST_F (InstallerDownload, OnlyAVerifiedInstallerIsStarted)
{
    // A stand-in for the system's opener records what would have been started.
    const VornTest::StandInCommand opener ("xdg-open");

    const auto bytes = patternBytes (70000);
    server.serve ("inst.exe", bytes);
    release (server.url ("/file/inst.exe"), "");
    const auto unverified = download();
    ASSERT_TRUE (unverified.installerFile.existsAsFile());
    EXPECT_FALSE (manager->launchVerifiedInstaller (unverified));

    // A result that claims success for an existing file outside the Updates folder is refused, so
    // the success flag alone does not get a file started.
    auto forged = unverified;
    forged.success = true;
    forged.installerFile = home.folder.getChildFile ("elsewhere.exe");
    forged.installerFile.replaceWithText ("x");
    EXPECT_FALSE (manager->launchVerifiedInstaller (forged)) << "only from the Updates folder";

    // Another version and build give this installer a name of its own, so it cannot be confused
    // with the unverified file from the first download.
    release (server.url ("/file/inst.exe"), digestOf (bytes), "1.3.0", 50);
    const auto verified = download();
    ASSERT_TRUE (verified.success);
    EXPECT_TRUE (manager->launchVerifiedInstaller (verified));

    // The opener runs as a separate process, so a true return from the launch does not mean that
    // it has recorded its arguments yet.
    ASSERT_TRUE (pumpUntil ([&] { return ! opener.received (1, 0).isEmpty(); }, 10000));
    // Leaves time for a second, unwanted start to be recorded as well. The record below must then
    // hold one path, which also shows that the two refused launches started nothing.
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (opener.received(), juce::StringArray (verified.installerFile.getFullPathName()));
}
} // namespace
