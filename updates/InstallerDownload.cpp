/*
 * Downloads the installer on a worker thread, checks it and reports the outcome on the message
 * thread. The worker copies what it needs from the manager under a lock, streams into a ".part"
 * file while hashing, and gives the file its final name only once the checks have passed. Progress
 * is published through the manager's counters. Each way out of run ends in one report, which hands
 * over the completion.
 */
#include "UpdateManager.h"

#include "InstallerFileNames.h"
#include "Sha512.h"
#include "UpdateUrls.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace zolva
{
namespace
{
constexpr int downloadTimeoutMs = 12000;
constexpr int chunkBytes = 65536;
constexpr int writeBufferBytes = 16384;
constexpr int digestLength = 128;

UpdateManager::InstallerDownloadResult failure (const juce::String& message)
{
    UpdateManager::InstallerDownloadResult result;
    result.errorMessage = message;
    return result;
}
} // namespace

void UpdateManager::downloadInstallerAsync (DownloadCompletion completion)
{
    // The previous run is stopped first, since both would share the worker's request, its
    // completion and the manager's counters.
    downloadWorker.stop (2000);
    downloadWorker.start (std::move (completion));
}

void UpdateManager::cancelDownload()
{
    // Only raises the exit flag. A running transfer notices it between chunks, deletes its partial
    // file and still reports, with cancelled set.
    downloadWorker.signalThreadShouldExit();
}

//==============================================================================
UpdateManager::InstallerDownloadWorker::InstallerDownloadWorker (UpdateManager& owner)
    : RequestThread ("ZolvaUpdateDownloader"), manager (owner)
{
}

UpdateManager::InstallerDownloadWorker::~InstallerDownloadWorker()
{
    // The thread has to end before the members that run uses are destroyed.
    stop (3000);
}

void UpdateManager::InstallerDownloadWorker::start (DownloadCompletion newCompletion)
{
    {
        // The worker thread takes the completion out in report, so both sides use this lock.
        const juce::ScopedLock sl (completionLock);
        completion = std::move (newCompletion);
    }

    // Everything is reset before the thread starts, so no stale progress shows and the worker's
    // own updates are not overwritten.
    manager.downloadedBytes = 0;
    manager.totalBytes = 0;
    manager.downloadProgress = 0.0f;
    manager.downloadInProgress = true;
    ++manager.updateChangeCounter;
    request.rearm();
    startThread();
}

void UpdateManager::InstallerDownloadWorker::run()
{
    juce::String url, expected, version;
    int build = 0;

    {
        // Copies are taken so that the lock is not held during the transfer.
        const juce::ScopedLock sl (manager.updateLock);
        url = manager.getInstallerUrl();
        expected = manager.directInstallerSha512.trim().toLowerCase();
        version = manager.latestVersion;
        build = manager.latestBuild;
    }

    if (! namesInstaller (url) || ! isPermittedRequestUrl (url))
    {
        url = manager.endpoints.defaultInstallerUrl;
        // The expected digest belongs to the address that was refused. Without it the fallback
        // download counts as unverified.
        expected.clear();
    }

    const auto folder = downloadFolder();
    const auto name = installerFileName (version, build, url);
    const auto installer = folder.getChildFile (name);
    const auto temporary = folder.getChildFile (name + ".part");
    // FileOutputStream appends to an existing file, so a leftover part would end up in front of
    // the new data.
    temporary.deleteFile();

    if (request.open (url, { {}, downloadTimeoutMs, 5 }) && request.getStatusCode() < 400)
        report (downloadInstaller (request.stream(), installer, temporary, expected));
    else
        report (failure ("Could not download installer from " + hostNameOf (manager.endpoints.defaultInstallerUrl)
                         + " (check connection or firewall)."));

    request.close();
}

UpdateManager::InstallerDownloadResult UpdateManager::InstallerDownloadWorker::downloadInstaller (
    juce::InputStream& stream, const juce::File& installer, const juce::File& temporary, const juce::String& expected)
{
    const auto total = stream.getTotalLength();

    // The length is not positive when the server does not state it; progress then stays at 0 until
    // the end.
    if (total > 0)
        manager.totalBytes = total;

    // A SHA-512 digest is 64 bytes, or 128 hex digits. An expected text of another length turns
    // verification off, which leads to the unverified result below.
    const bool verify = expected.length() == digestLength;
    Sha512 digest;

    // Optional, so that the file can be closed early: it must not be open when it is deleted or
    // renamed.
    std::optional<juce::FileOutputStream> out;
    out.emplace (temporary, writeBufferBytes);

    if (out->failedToOpen())
        return failure ("Unable to write temporary update file to disk.");

    const auto discard = [&] (const juce::String& message) {
        out.reset();
        temporary.deleteFile();
        return failure (message);
    };

    juce::HeapBlock<char> chunk (chunkBytes);
    juce::int64 received = 0;

    if (! stream.isExhausted())
    {
        for (;;)
        {
            if (threadShouldExit())
                break;

            const auto bytes = stream.read (chunk.get(), chunkBytes);

            if (bytes <= 0)
                break;

            if (! out->write (chunk.get(), static_cast<size_t> (bytes)))
                return discard ("Disk write error while saving update.");

            if (verify)
                digest.update (chunk.get(), static_cast<size_t> (bytes));

            received += bytes;
            manager.downloadedBytes = received;

            // Held at 0.99 even when all bytes are in, because 1.0 is set only after the rename.
            // 30 of 40 MB gives 0.75.
            if (total > 0)
                manager.downloadProgress = juce::jlimit (0.0f, 0.99f, static_cast<float> (received) / static_cast<float> (total));

            if (stream.isExhausted())
                break;
        }
    }

    // Also a connection cancelled from outside while a read was stalled.
    if (threadShouldExit())
    {
        auto cancelled = discard ("Download cancelled.");
        cancelled.cancelled = true;
        return cancelled;
    }

    // Buffered bytes reach the disk here, so a full disk may show only now.
    out->flush();

    if (out->getStatus().failed())
        return discard ("Disk write error while saving update.");

    // Fewer than 65536 bytes count as interrupted even if the stated length is met. Without a
    // stated length this minimum is the only size check.
    if (received < chunkBytes || (total > 0 && received < total))
        return discard ("Download interrupted before completion. Please try again.");

    out.reset();

    if (verify && ! digest.finishHex().equalsIgnoreCase (expected))
    {
        temporary.deleteFile();
        return failure ("Installer checksum verification failed. Please retry in a moment.");
    }

    installer.deleteFile();

    if (! temporary.moveFileTo (installer))
    {
        temporary.deleteFile();
        return failure ("Could not finalize downloaded installer file.");
    }

    manager.downloadProgress = 1.0f;

    // An unverified file is kept and its path returned, but success stays false.
    if (! verify)
    {
        auto kept = failure ("The installer was downloaded but could not be verified, so it was not started.");
        kept.installerFile = installer;
        return kept;
    }

    InstallerDownloadResult result;
    result.success = true;
    result.installerFile = installer;
    return result;
}

void UpdateManager::InstallerDownloadWorker::report (const InstallerDownloadResult& result)
{
    manager.downloadInProgress = false;
    ++manager.updateChangeCounter;

    DownloadCompletion finished;

    {
        const juce::ScopedLock sl (completionLock);
        // Swapping under the lock empties the member, so a completion is delivered at most once.
        std::swap (finished, completion);
    }

    // The lambda holds copies, since the result may be gone by the time the message thread runs
    // it.
    if (finished != nullptr)
        juce::MessageManager::callAsync ([finished, result] { finished (result); });
}

} // namespace zolva
