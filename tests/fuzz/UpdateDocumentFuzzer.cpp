// libFuzzer target: arbitrary bytes as the update state file and as a release manifest for one long-lived
// manager. After each input the manager must hold fields that save and load back unchanged, within the
// length limits and in a state file its own reader accepts, its installer name must stay a plain file name
// in the Updates folder, and nothing but the state file and that folder may appear in the application-data
// folder.

#include "InstallerFileNames.h"
#include "JsonValues.h"
#include "StateFileIO.h"
#include "UpdateManager.h"
#include "UpdateUrls.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        fprintf (stderr, "update document fuzzer: %s\n", what);
        std::abort();
    }
}

struct Fields
{
    juce::String version, notes, downloadUrl, installerUrl, versionText;
    int build;
    bool available, autoCheck;

    explicit Fields (const zolva::UpdateManager& m)
        : version (m.getLatestVersion()), notes (m.getReleaseNotes()), downloadUrl (m.getDownloadUrl()),
          installerUrl (m.getInstallerUrl()), versionText (m.getLatestVersionText()), build (m.getLatestBuild()),
          available (m.updateAvailable), autoCheck (m.autoCheckUpdates)
    {
    }

    bool operator== (const Fields& o) const
    {
        return version == o.version && notes == o.notes && downloadUrl == o.downloadUrl && installerUrl == o.installerUrl
               && versionText == o.versionText && build == o.build && available == o.available && autoCheck == o.autoCheck;
    }
};

char homeFolder[] = "/tmp/vorn-update-fuzz-XXXXXX";

void removeHome()
{
    juce::File (homeFolder).deleteRecursively();
}

// A private home, set before JUCE or the manager looks at it, and removed when the run ends.
juce::File makeHome()
{
    require (mkdtemp (homeFolder) != nullptr, "no temporary home");
    std::atexit (removeHome);
    setenv ("HOME", homeFolder, 1);
    setenv ("XDG_CONFIG_HOME", (juce::String (homeFolder) + "/.config").toRawUTF8(), 1);
    return juce::File (homeFolder);
}

struct Harness
{
    juce::File home = makeHome();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Reserved names: nothing is ever requested.
    zolva::UpdateManager manager { { "https://updates.fuzz.invalid", "https://site.fuzz.invalid",
                                     "https://downloads.fuzz.invalid/Vorn-Setup.exe" } };
};

void requireSafeState (Harness& h)
{
    auto& m = h.manager;
    const auto folder = zolva::UpdateManager::downloadFolder();
    const auto name = zolva::installerFileName (m.getLatestVersion(), m.getLatestBuild(), m.getInstallerUrl());
    require (name.startsWith ("Zolva-vorn-Update-v") && ! name.containsAnyOf ("/\\:"), "installer name");
    require (folder.getChildFile (name).getParentDirectory() == folder, "installer outside the Updates folder");

    for (const auto& url : { m.getDownloadUrl(), m.getInstallerUrl() })
        require (url == "https://site.fuzz.invalid" || zolva::isPermittedRequestUrl (url), "an unusable stored URL");

    require (m.getLatestVersionText().startsWith ("v"), "version text");
    require (m.getLatestVersion().length() <= zolva::maximumVersionLength, "a version past the limit");
    require (m.getReleaseNotes().length() <= zolva::maximumNotesLength, "notes past the limit");

    const Fields before (m);
    m.saveUpdateState();
    require (zolva::UpdateManager::stateFile().getSize() <= static_cast<juce::int64> (zolva::maximumStateFileBytes / 8),
             "a saved state near the reader's size limit");
    m.reloadState();
    require (Fields (m) == before, "a saved state does not load back to itself");

    const auto appData = zolva::UpdateManager::appDataFolder();

    for (const auto& entry : juce::RangedDirectoryIterator (appData, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto entryName = entry.getFile().getFileName();
        require (entryName == "update_state_v1.json" || entryName == "Updates", "a file outside the Updates folder");
    }

    require (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0, "the Updates folder was written");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness& harness = *new Harness();
    auto& manager = harness.manager;
    const auto text = zolva::utf8Text (data, size);

    zolva::UpdateManager::stateFile().replaceWithData (data, size);
    manager.reloadState();
    requireSafeState (harness);

    manager.applyReleaseManifest (zolva::parseReleaseManifest (text));
    requireSafeState (harness);
    return 0;
}
