#include "UpdateManager.h"

#include "JsonValues.h"
#include "UpdateUrls.h"

#include <juce_events/juce_events.h>

namespace zolva
{
namespace
{
constexpr int manifestTimeoutMs = 6000;
// A manifest is a few hundred bytes; a body far beyond that is not one.
constexpr int maximumManifestBytes = 1 << 20;

bool answeredOk (const juce::var& manifest)
{
    return isJsonObject (manifest) && readFlag (manifest, "ok", false);
}
} // namespace

juce::var UpdateManager::httpGetJson (const juce::String& path, int& statusCode, SafeHttpGet* request) const
{
    statusCode = 0;
    SafeHttpGet ownRequest;
    auto& get = request != nullptr ? *request : ownRequest;
    const auto opened = get.open (endpoints.apiBaseUrl + path, { "Accept: application/json\r\n", manifestTimeoutMs, 5 });
    statusCode = get.getStatusCode();
    const auto manifest = opened ? parseReleaseManifest (get.readBody (maximumManifestBytes)) : juce::var();
    get.close();
    return manifest;
}

juce::String UpdateManager::unreachableMessage() const
{
    return "Could not reach " + hostNameOf (endpoints.apiBaseUrl) + ". Check your internet or host firewall settings.";
}

void UpdateManager::checkForUpdatesAsync (CheckCompletion completion)
{
    checkWorker.stop (1500);
    checkWorker.start (std::move (completion));
}

void UpdateManager::startAutomaticCheck()
{
    // A build whose service lies under a reserved, never-resolving domain has nobody to ask.
    if (autoCheckUpdates && ! isNeverResolvable (endpoints.apiBaseUrl))
        automaticCheck.trigger();
}

//==============================================================================
UpdateManager::UpdateCheckWorker::UpdateCheckWorker (UpdateManager& owner)
    : RequestThread ("ZolvaUpdateCheck"), manager (owner)
{
}

UpdateManager::UpdateCheckWorker::~UpdateCheckWorker()
{
    stop (2500);
}

void UpdateManager::UpdateCheckWorker::start (CheckCompletion newCompletion)
{
    {
        const juce::ScopedLock sl (completionLock);
        completion = std::move (newCompletion);
    }

    manager.checkInProgress = true;
    ++manager.updateChangeCounter;
    request.rearm();
    startThread();
}

void UpdateManager::UpdateCheckWorker::run()
{
    int status = 0;
    const auto manifest = manager.httpGetJson (releasePath, status, &request);
    UpdateCheckResult result;

    if (answeredOk (manifest))
    {
        manager.applyReleaseManifest (manifest);
        result.success = true;
        result.updateAvailable = manager.updateAvailable;
        result.latestVersion = manager.getLatestVersion();
        result.latestBuild = manager.getLatestBuild();
        result.releaseNotes = manager.getReleaseNotes();
    }
    else
    {
        result.errorMessage = manager.unreachableMessage();
    }

    manager.checkInProgress = false;
    ++manager.updateChangeCounter;

    CheckCompletion finished;

    {
        const juce::ScopedLock sl (completionLock);
        std::swap (finished, completion);
    }

    if (finished != nullptr)
        juce::MessageManager::callAsync ([finished, result] { finished (result); });
}

//==============================================================================
UpdateManager::AutomaticCheckTask::AutomaticCheckTask (UpdateManager& owner)
    : RequestThread ("ZolvaUpdateAutoCheck"), manager (owner)
{
}

UpdateManager::AutomaticCheckTask::~AutomaticCheckTask()
{
    stop (3000);
}

void UpdateManager::AutomaticCheckTask::trigger()
{
    if (isThreadRunning())
        return;

    request.rearm();
    startThread();
}

void UpdateManager::AutomaticCheckTask::run()
{
    if (! manager.autoCheckUpdates)
        return;

    int status = 0;
    const auto manifest = manager.httpGetJson (releasePath, status, &request);

    if (answeredOk (manifest))
        manager.applyReleaseManifest (manifest);

    ++manager.updateChangeCounter;
}

} // namespace zolva
