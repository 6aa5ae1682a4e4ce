/*
 * Downloads an installer on a worker thread and hands one result to the caller's completion on the
 * message thread. A request cancels the running download, resets the shared progress fields and
 * starts the thread; run() picks the address, downloadInstaller() streams it into a part file,
 * checks it and gives it its final name, and report() delivers the outcome. Progress goes through
 * fields of the manager, while the completion is guarded by a lock of its own. Only a file whose
 * SHA-512 digest matched is reported as a success.
 */
#include "UpdateManager.h"

#include "InstallerFileNames.h"
#include "InstallerPartFile.h"
#include "Sha512.h"
#include "UpdateUrls.h"

#include <juce_events/juce_events.h>

namespace zolva
{
namespace
{
constexpr int downloadTimeoutMs = 12000;
// Also the smallest download that is accepted: see the size check after the loop.
constexpr int chunkBytes = 65536;
constexpr int writeBufferBytes = 16384;
// A SHA-512 digest is 64 bytes, hence 128 hexadecimal digits.
constexpr int digestLength = 128;

UpdateManager::InstallerDownloadResult failure (const juce::String& message)
{
    UpdateManager::InstallerDownloadResult result;
    result.errorMessage = message;
    return result;
}

UpdateManager::InstallerDownloadResult cancellation()
{
    auto result = failure ("Download cancelled.");
    result.cancelled = true;
    return result;
}
} // namespace

void UpdateManager::downloadInstallerAsync (DownloadCompletion completion)
{
    // Must come before start(), which replaces the cancel flag: a result of the earlier download
    // that is still queued holds the old flag and so arrives as a cancellation.
    cancelDownload();
    downloadWorker.stop (2000);
    downloadWorker.start (std::move (completion));
}

void UpdateManager::cancelDownload()
{
    downloadWorker.cancel();
}

//==============================================================================
UpdateManager::InstallerDownloadWorker::InstallerDownloadWorker (UpdateManager& owner)
    : RequestThread ("ZolvaUpdateDownloader"), manager (owner)
{
}

// run() uses this object and the manager, so the thread has to end before either goes away.
UpdateManager::InstallerDownloadWorker::~InstallerDownloadWorker()
{
    stop (3000);
}

void UpdateManager::InstallerDownloadWorker::start (DownloadCompletion newCompletion)
{
    {
        const juce::ScopedLock sl (completionLock);
        completion = std::move (newCompletion);
    }

    manager.downloadedBytes = 0;
    manager.totalBytes = 0;
    manager.downloadProgress = 0.0f;
    manager.downloadInProgress = true;
    ++manager.updateChangeCounter;
    // A fresh flag for each download, not a reset of the old one: queued results share ownership
    // of their own flag, so a new start can't revive a cancelled result, and the flag outlives the
    // worker if need be.
    cancelled = std::make_shared<std::atomic<bool>> (false);
    request.rearm();
    startThread();
}

void UpdateManager::InstallerDownloadWorker::cancel()
{
    *cancelled = true;
    // The flag above changes the result that is delivered; this signal ends the read loop.
    signalThreadShouldExit();
}

void UpdateManager::InstallerDownloadWorker::run()
{
    juce::String url, expected, version;
    int build = 0;

    {
        // Address, digest, version and build are copied under one lock, so they belong together
        // even if the manager's values change during the download.
        const juce::ScopedLock sl (manager.updateLock);
        url = manager.getInstallerUrl();
        expected = manager.directInstallerSha512.trim().toLowerCase();
        version = manager.latestVersion;
        build = manager.latestBuild;
    }

    if (! namesInstaller (url) || ! isPermittedRequestUrl (url))
    {
        // The digest describes the file at the rejected address, so it is dropped with it. A
        // download from the default address is therefore never verified, and it ends as a kept
        // file without success.
        url = manager.endpoints.defaultInstallerUrl;
        expected.clear();
    }

    const auto folder = downloadFolder();
    // Uses the address after the fallback, so that the extension fits the file really fetched.
    const auto name = installerFileName (version, build, url);
    const auto installer = folder.getChildFile (name);
    InstallerPartFile::removeAbandoned (installer);

    if (request.open (url, { {}, downloadTimeoutMs, 5 }) && request.getStatusCode() < 400)
        report (downloadInstaller (request.stream(), installer, expected));
    else
        report (failure ("Could not download installer from " + hostNameOf (manager.endpoints.defaultInstallerUrl)
                         + " (check connection or firewall)."));

    // Closed only now because downloadInstaller() reads from the request's stream.
    request.close();
}

UpdateManager::InstallerDownloadResult UpdateManager::InstallerDownloadWorker::downloadInstaller (
    juce::InputStream& stream, const juce::File& installer, const juce::String& expected)
{
    // JUCE gives -1 when the length is unknown. That passes the size check below, and totalBytes
    // then stays 0.
    const auto total = stream.getTotalLength();
    const auto sizeLimit = manager.installerSizeLimit.load();
    const auto tooLarge = "Download stopped: the installer is larger than " + juce::String (sizeLimit / 1048576) + " MB.";

    if (total > sizeLimit)
        return failure (tooLarge);

    if (total > 0)
        manager.totalBytes = total;

    // With an announced 50000000 bytes, the chunk that would bring the count to 50000001 stops the
    // download; with no announced length, the general size limit applies.
    const auto limit = total > 0 ? total : sizeLimit;

    // A missing digest, or one of another length, doesn't stop the download; it only means that
    // the file can't count as verified.
    const bool verify = expected.length() == digestLength;
    InstallerPartFile part (installer, writeBufferBytes);

    if (! part.openedOk())
        return failure ("Unable to write temporary update file to disk.");

    juce::HeapBlock<char> chunk (chunkBytes);
    juce::int64 received = 0;

    if (! stream.isExhausted())
    {
        for (;;)
        {
            if (threadShouldExit())
                break;

            const auto bytes = stream.read (chunk.get(), chunkBytes);

            // Zero or a negative count may be the end or a broken connection; the size check after
            // the loop tells them apart where it can.
            if (bytes <= 0)
                break;

            // Checked before the write, so the part file never grows past the limit.
            if (received + bytes > limit)
                return failure (total > 0 ? "Download stopped: the server sent more than the installer size it announced."
                                          : tooLarge);

            if (! part.write (chunk.get(), static_cast<size_t> (bytes)))
                return failure ("Disk write error while saving update.");

            received += bytes;
            manager.downloadedBytes = received;

            // Held at 0.99 even when received equals total, because 1.0 is set only once the file
            // has its final name.
            if (total > 0)
                manager.downloadProgress = juce::jlimit (0.0f, 0.99f, static_cast<float> (received) / static_cast<float> (total));

            if (stream.isExhausted())
                break;
        }
    }

    // A stop request, also one that cancelled a stalled read or came after the last byte, ends the download
    // as it is: nothing is hashed, kept or started.
    if (threadShouldExit())
        return cancellation();

    if (! part.close())
        return failure ("Disk write error while saving update.");

    // Refuses 900000 bytes of an announced 1000000, and also anything under 65536 bytes, which is
    // the only lower bound when no length was announced.
    if (received < chunkBytes || (total > 0 && received < total))
        return failure ("Download interrupted before completion. Please try again.");

    // The closed file is what is renamed and started, so that is what is checked.
    if (verify && ! sha512HexOfFile (part.getFile()).equalsIgnoreCase (expected))
        return failure ("Installer checksum verification failed. Please retry in a moment.");

    if (! part.becomeInstaller (verify))
        return failure ("Could not finalize downloaded installer file.");

    manager.downloadProgress = 1.0f;

    if (! verify)
    {
        // success stays false although installerFile is set; this pair is how the caller
        // recognises a file that was kept but not verified.
        auto kept = failure ("The installer was downloaded but could not be verified, so it was not started.");
        kept.installerFile = unverifiedInstallerFile (installer);
        return kept;
    }

    InstallerDownloadResult result;
    result.success = true;
    result.installerFile = installer;
    result.sha512 = expected;
    return result;
}

void UpdateManager::InstallerDownloadWorker::report (const InstallerDownloadResult& result)
{
    manager.downloadInProgress = false;
    ++manager.updateChangeCounter;

    DownloadCompletion finished;

    {
        const juce::ScopedLock sl (completionLock);
        // Swapping with an empty function takes the completion out, so it can be called only once,
        // and the call itself happens outside the lock.
        std::swap (finished, completion);
    }

    // A stop requested while the result is on its way to the message thread still cancels it.
    if (finished != nullptr)
        juce::MessageManager::callAsync ([finished, result, stop = cancelled] { finished (*stop ? cancellation() : result); });
}

} // namespace zolva
