#pragma once

#include "RequestThread.h"
#include "SafeHttpGet.h"
#include "UpdateEndpoints.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace zolva
{

// What this instance knows about software releases, the release checks and the installer download.
// One per processor; every instance shares the state file and the download folder. The flags and
// progress values are atomics that the editor and the overlay read without a lock; updateChangeCounter
// changes whenever something the user interface shows has changed.
class UpdateManager
{
public:
    static constexpr const char* currentVersion = "1.0.0";
    static constexpr int currentBuild = 37;
    static constexpr const char* releasePath = "/v1/version?product=vorn";

    struct UpdateCheckResult
    {
        bool success = false;
        bool updateAvailable = false;
        juce::String latestVersion;
        std::int32_t latestBuild = 0;
        juce::String releaseNotes;
        juce::String errorMessage;
    };

    // success means a verified installer is in place, the only kind launchVerifiedInstaller starts; sha512
    // is the digest it was verified against. An installer that could not be verified is kept: success is
    // false, installerFile names it and errorMessage says why it was not started.
    struct InstallerDownloadResult
    {
        bool success = false;
        bool cancelled = false;
        juce::File installerFile;
        juce::String errorMessage;
        juce::String sha512;
    };

    using CheckCompletion = std::function<void (const UpdateCheckResult&)>;
    using DownloadCompletion = std::function<void (const InstallerDownloadResult&)>;

    UpdateManager();
    explicit UpdateManager (UpdateEndpoints endpointsToUse);
    ~UpdateManager();

    const UpdateEndpoints& getEndpoints() const { return endpoints; }

    void setAutoCheckUpdates (bool enabled);

    juce::String getLatestVersion() const;
    int getLatestBuild() const;
    juce::String getReleaseNotes() const;
    juce::String getDownloadUrl() const;
    juce::String getInstallerUrl() const;
    juce::String getLatestVersionText() const;

    void reloadState();

    // Message thread. Completions run on the message thread and must not rely on the manager still existing.
    void checkForUpdatesAsync (CheckCompletion completion);
    void downloadInstallerAsync (DownloadCompletion completion);
    // Final: the download's result, even one already on its way, arrives as cancelled.
    void cancelDownload();

    // Starts the installer of a successful download from the download folder, and only while the file there
    // still has the digest it was verified against; anything else is never started. Returns whether it was
    // started.
    bool launchVerifiedInstaller (const InstallerDownloadResult& result) const;

    static juce::File appDataFolder();
    static juce::File stateFile();
    static juce::File downloadFolder();

    void loadUpdateState();
    void saveUpdateState();
    void applyReleaseManifest (const juce::var& manifest); // any thread

    // The release request; never on the message thread. A request given here can be cancelled from another thread.
    juce::var httpGetJson (const juce::String& path, int& statusCode, SafeHttpGet* request = nullptr) const;

    std::atomic<bool> updateAvailable { false };
    std::atomic<bool> autoCheckUpdates { true };
    std::atomic<bool> checkInProgress { false };
    std::atomic<bool> downloadInProgress { false };
    std::atomic<float> downloadProgress { 0.0f };
    std::atomic<juce::int64> downloadedBytes { 0 };
    std::atomic<juce::int64> totalBytes { 0 };
    std::atomic<juce::int64> updateChangeCounter { 1 };

    // The largest installer a download accepts, and never more than the server announced; tests lower it.
    static constexpr juce::int64 defaultInstallerSizeLimit = juce::int64 (1) << 30;
    std::atomic<juce::int64> installerSizeLimit { defaultInstallerSizeLimit };

private:
    class UpdateCheckWorker : public RequestThread
    {
    public:
        explicit UpdateCheckWorker (UpdateManager& owner);
        ~UpdateCheckWorker() override;
        void run() override;

        void start (CheckCompletion newCompletion);

    private:
        UpdateManager& manager;
        juce::CriticalSection completionLock;
        CheckCompletion completion;
    };

    class InstallerDownloadWorker : public RequestThread
    {
    public:
        explicit InstallerDownloadWorker (UpdateManager& owner);
        ~InstallerDownloadWorker() override;
        void run() override;

        void start (DownloadCompletion newCompletion);

        // Stops the current download; its result is a cancel even when it was already on its way.
        void cancel();

    private:
        InstallerDownloadResult downloadInstaller (juce::InputStream& stream, const juce::File& installer,
                                                   const juce::String& expected);
        void report (const InstallerDownloadResult& result);

        UpdateManager& manager;
        juce::CriticalSection completionLock;
        DownloadCompletion completion;
        // One per run, shared with the result it posts.
        std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>> (false);
    };

    // One automatic check per trigger; a trigger while one runs is dropped.
    class AutomaticCheckTask : public RequestThread
    {
    public:
        explicit AutomaticCheckTask (UpdateManager& owner);
        ~AutomaticCheckTask() override;
        void run() override;

        void trigger();

    private:
        UpdateManager& manager;
    };

    void startAutomaticCheck();
    juce::String unreachableMessage() const;

    const UpdateEndpoints endpoints;
    juce::CriticalSection updateLock;
    juce::String latestVersion;
    std::int32_t latestBuild;
    juce::String releaseNotes;
    juce::String downloadUrl;
    juce::String directInstallerUrl;
    juce::String directInstallerSha512;
    UpdateCheckWorker checkWorker { *this };
    InstallerDownloadWorker downloadWorker { *this };
    AutomaticCheckTask automaticCheck { *this };

    JUCE_DECLARE_NON_COPYABLE (UpdateManager)
};

} // namespace zolva
