#include "UpdateManager.h"

#include "DesktopOpen.h"
#include "InstallerFolderLock.h"
#include "JsonValues.h"
#include "Sha512.h"
#include "StateFileIO.h"
#include "UpdateUrls.h"
#include "VersionCompare.h"

namespace zolva
{
namespace
{
// Stored URLs are later requested or opened in the browser: one that is not a permitted request URL counts
// as absent, and so does one longer than the 8000 octets that HTTP asks every client to support (what the
// state file holds stays far below its size limit).
constexpr int maximumUrlLength = 8000;

juce::String usableUrl (const juce::String& url)
{
    return url.length() <= maximumUrlLength && isPermittedRequestUrl (url) ? url : juce::String();
}

// Only a digest of 128 hexadecimal digits is ever checked against; a longer text is no digest at all.
juce::String readDigest (const juce::var& document, const juce::Identifier& key)
{
    const auto digest = readText (document, key);
    return digest.length() <= 128 ? digest : juce::String();
}
} // namespace

UpdateManager::UpdateManager() : UpdateManager (UpdateEndpoints::ofThisBuild()) {}

UpdateManager::UpdateManager (UpdateEndpoints endpointsToUse)
    : endpoints (std::move (endpointsToUse)),
      latestVersion (currentVersion),
      latestBuild (currentBuild),
      downloadUrl (endpoints.makerSiteUrl)
{
    loadUpdateState();
    startAutomaticCheck();
}

UpdateManager::~UpdateManager()
{
    downloadWorker.stop (3000);
    checkWorker.stop (2500);
    automaticCheck.stop (3000);
}

void UpdateManager::setAutoCheckUpdates (bool enabled)
{
    autoCheckUpdates = enabled;
    saveUpdateState();
    ++updateChangeCounter;

    if (enabled)
        startAutomaticCheck();
}

juce::String UpdateManager::getLatestVersion() const
{
    const juce::ScopedLock sl (updateLock);
    return latestVersion;
}

int UpdateManager::getLatestBuild() const
{
    const juce::ScopedLock sl (updateLock);
    return latestBuild;
}

juce::String UpdateManager::getReleaseNotes() const
{
    const juce::ScopedLock sl (updateLock);
    return releaseNotes;
}

juce::String UpdateManager::getDownloadUrl() const
{
    const juce::ScopedLock sl (updateLock);
    return downloadUrl;
}

juce::String UpdateManager::getInstallerUrl() const
{
    const juce::ScopedLock sl (updateLock);
    return directInstallerUrl.isNotEmpty() ? directInstallerUrl : downloadUrl;
}

juce::String UpdateManager::getLatestVersionText() const
{
    const juce::ScopedLock sl (updateLock);

    if (latestBuild > 0)
        return "v" + latestVersion + " (Build " + juce::String (latestBuild) + ")";

    return "v" + latestVersion;
}

void UpdateManager::reloadState()
{
    loadUpdateState();
}

bool UpdateManager::launchVerifiedInstaller (const InstallerDownloadResult& result) const
{
    const auto& installer = result.installerFile;

    if (! result.success || result.sha512.length() != 128 || installer.getParentDirectory() != downloadFolder())
        return false;

    // Another instance may have finished a download of the same name since: only the file as it is now counts,
    // and the lock keeps every other download from renaming a file onto it until the opener has been started.
    const InstallerFolderLock lock (installer.getParentDirectory(), InstallerFolderLock::Mode::shared);

    if (! lock.isHeld() || ! installer.existsAsFile() || ! sha512HexOfFile (installer).equalsIgnoreCase (result.sha512))
        return false;

    return openWithDesktop (installer);
}

juce::File UpdateManager::appDataFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Zolva")
                            .getChildFile ("Vorn");
    folder.createDirectory();
    return folder;
}

juce::File UpdateManager::stateFile()
{
    return appDataFolder().getChildFile ("update_state_v1.json");
}

juce::File UpdateManager::downloadFolder()
{
    const auto folder = appDataFolder().getChildFile ("Updates");
    folder.createDirectory();
    return folder;
}

void UpdateManager::loadUpdateState()
{
    const auto file = stateFile();

    if (! file.existsAsFile())
        return;

    const auto state = parseStateFile (readWholeFile (file));

    if (! isJsonObject (state))
        return;

    autoCheckUpdates = readFlag (state, "auto_check_updates", true);

    const auto version = readText (state, "latest_version");
    const auto build = readInt32 (state, "latest_build");

    if (version.isEmpty())
        return;

    const auto available = isReleaseNewer (currentVersion, currentBuild, version, build);
    const auto notes = readReleaseNotes (state);
    const auto url = usableUrl (readText (state, "download_url"));
    const auto installerUrl = usableUrl (readText (state, "direct_installer_url"));
    const auto digest = readDigest (state, "direct_installer_sha512");

    {
        const juce::ScopedLock sl (updateLock);
        latestVersion = version;
        latestBuild = build;
        releaseNotes = notes;

        if (url.isNotEmpty())
            downloadUrl = url;

        if (installerUrl.isNotEmpty())
            directInstallerUrl = installerUrl;

        directInstallerSha512 = digest;
    }

    updateAvailable = available;
}

void UpdateManager::saveUpdateState()
{
    auto* state = new juce::DynamicObject();
    const juce::var document (state);
    state->setProperty ("auto_check_updates", autoCheckUpdates.load());

    {
        const juce::ScopedLock sl (updateLock);
        state->setProperty ("latest_version", latestVersion);
        state->setProperty ("latest_build", latestBuild);
        state->setProperty ("release_notes", releaseNotes);
        state->setProperty ("download_url", downloadUrl);
        state->setProperty ("direct_installer_url", directInstallerUrl);
        state->setProperty ("direct_installer_sha512", directInstallerSha512);
    }

    replaceFileAtomically (stateFile(), juce::JSON::toString (document, true, 15));
}

void UpdateManager::applyReleaseManifest (const juce::var& manifest)
{
    if (! isJsonObject (manifest))
        return;

    const auto version = readText (manifest, "latest_version");
    const auto build = readInt32 (manifest, "latest_build");
    const auto notes = readReleaseNotes (manifest);
    const auto url = usableUrl (readText (manifest, "download_url_win", endpoints.defaultInstallerUrl));
    const auto digest = readDigest (manifest, "sha512_win");

    if (version.isEmpty())
        return;

    const auto available = isReleaseNewer (currentVersion, currentBuild, version, build);

    {
        const juce::ScopedLock sl (updateLock);
        latestVersion = version;
        latestBuild = build;
        releaseNotes = notes;

        if (url.isNotEmpty())
        {
            downloadUrl = url;
            directInstallerUrl = url;
        }

        directInstallerSha512 = digest;
    }

    updateAvailable = available;
    saveUpdateState();
    ++updateChangeCounter;
}

} // namespace zolva
