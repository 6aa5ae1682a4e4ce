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
    downloadWorker.stop (2000);
    downloadWorker.start (std::move (completion));
}

void UpdateManager::cancelDownload()
{
    downloadWorker.signalThreadShouldExit();
}

//==============================================================================
UpdateManager::InstallerDownloadWorker::InstallerDownloadWorker (UpdateManager& owner)
    : RequestThread ("ZolvaUpdateDownloader"), manager (owner)
{
}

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
    request.rearm();
    startThread();
}

void UpdateManager::InstallerDownloadWorker::run()
{
    juce::String url, expected, version;
    int build = 0;

    {
        const juce::ScopedLock sl (manager.updateLock);
        url = manager.getInstallerUrl();
        expected = manager.directInstallerSha512.trim().toLowerCase();
        version = manager.latestVersion;
        build = manager.latestBuild;
    }

    if (! namesInstaller (url) || ! isPermittedRequestUrl (url))
    {
        url = manager.endpoints.defaultInstallerUrl;
        expected.clear();
    }

    const auto folder = downloadFolder();
    const auto name = installerFileName (version, build, url);
    const auto installer = folder.getChildFile (name);
    InstallerPartFile::removeAbandoned (installer);

    if (request.open (url, { {}, downloadTimeoutMs, 5 }) && request.getStatusCode() < 400)
        report (downloadInstaller (request.stream(), installer, expected));
    else
        report (failure ("Could not download installer from " + hostNameOf (manager.endpoints.defaultInstallerUrl)
                         + " (check connection or firewall)."));

    request.close();
}

UpdateManager::InstallerDownloadResult UpdateManager::InstallerDownloadWorker::downloadInstaller (
    juce::InputStream& stream, const juce::File& installer, const juce::String& expected)
{
    const auto total = stream.getTotalLength();

    if (total > 0)
        manager.totalBytes = total;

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

            if (bytes <= 0)
                break;

            if (! part.write (chunk.get(), static_cast<size_t> (bytes)))
                return failure ("Disk write error while saving update.");

            received += bytes;
            manager.downloadedBytes = received;

            if (total > 0)
                manager.downloadProgress = juce::jlimit (0.0f, 0.99f, static_cast<float> (received) / static_cast<float> (total));

            if (stream.isExhausted())
                break;
        }
    }

    // A stop request, also one that cancelled a stalled read, ends the download unless it came too late to
    // matter: a download that is complete and verified is kept.
    const bool stopped = threadShouldExit();

    const auto failOrCancel = [stopped] (const juce::String& message) {
        auto result = failure (stopped ? "Download cancelled." : message);
        result.cancelled = stopped;
        return result;
    };

    if (! part.close())
        return failOrCancel ("Disk write error while saving update.");

    if (received < chunkBytes || (total > 0 && received < total))
        return failOrCancel ("Download interrupted before completion. Please try again.");

    if (stopped && ! verify)
        return failOrCancel ("Download cancelled.");

    // The closed file is what is renamed and started, so that is what is checked.
    if (verify && ! sha512HexOfFile (part.getFile()).equalsIgnoreCase (expected))
        return failOrCancel ("Installer checksum verification failed. Please retry in a moment.");

    if (! part.becomeInstaller (verify))
        return failure ("Could not finalize downloaded installer file.");

    manager.downloadProgress = 1.0f;

    if (! verify)
    {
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
        std::swap (finished, completion);
    }

    if (finished != nullptr)
        juce::MessageManager::callAsync ([finished, result] { finished (result); });
}

} // namespace zolva
