/*
 * Turns the overlay's state into what the user reads: a heading and body with their layout, three
 * button labels and the download progress line. currentText() and buttonLabels() switch on the
 * same state member and ask the manager for live values at each call, so nothing is cached. A new
 * state needs a case in both switches and in handleButton(), which acts on the label positions.
 */
#include "VornUpdateOverlay.h"

#include "ThemePalette.h"
#include "UpdateUrls.h"

namespace Vorn
{
namespace
{
juce::String apiHost (const zolva::UpdateManager& manager)
{
    return zolva::hostNameOf (manager.getEndpoints().apiBaseUrl);
}

// The maker's web-site domain as the unavailable state's second button names it.
juce::String siteDomain (const zolva::UpdateManager& manager)
{
    const auto host = zolva::hostNameOf (manager.getEndpoints().makerSiteUrl);
    return host.startsWith ("www.") ? host.substring (4) : host;
}

juce::String megabytes (std::int64_t bytes)
{
    // 1048576 is 1024 * 1024, so 1572864 bytes read "1.5 MB".
    return juce::String (static_cast<double> (bytes) / 1048576.0, 1) + " MB";
}
} // namespace

juce::String VornUpdateOverlay::installedVersionText()
{
    return "v" + juce::String (zolva::UpdateManager::currentVersion) + " (Build "
         + juce::String (zolva::UpdateManager::currentBuild) + ")";
}

juce::String VornUpdateOverlay::progressText() const
{
    // The clamp keeps the figure within 0 to 100 whatever the manager reports; 0.426 becomes 43%.
    // The three values are loaded one after another, so they can belong to slightly different
    // moments of a running download.
    const auto percent = juce::jlimit (0, 100, juce::roundToInt (manager.downloadProgress.load() * 100.0f));
    const auto downloaded = manager.downloadedBytes.load();
    const auto total = manager.totalBytes.load();
    auto text = juce::String (percent) + "%";

    // Without a positive total the size counts as unknown and just the received amount is shown;
    // before the first byte the percentage stands alone. Half of 10485760 bytes gives "50%  (5.0
    // MB / 10.0 MB)".
    if (total > 0)
        text << "  (" << megabytes (downloaded) << " / " << megabytes (total) << ")";
    else if (downloaded > 0)
        text << "  (" << megabytes (downloaded) << ")";

    return text;
}

// Each case fills the struct by position, so reordering its fields would swap numbers here without
// an error. Body height and line count belong together: 18 for one line, 40 for two, 54 for three.
UpdateOverlayText VornUpdateOverlay::currentText() const
{
    using State = UpdateOverlayState;

    switch (state)
    {
        case State::checking:
            return { "Checking for Updates...", 14.5f, 52.0f,
                     "Contacting " + apiHost (manager) + " for the latest Vorn release manifest.",
                     theme::textDim, 11.2f, 78.0f, 18, 1 };

        case State::upToDate:
            return { "Vorn Is Up to Date", 14.5f, 54.0f,
                     "You are running the latest release (" + installedVersionText() + ").",
                     theme::textSecondary, 11.4f, 82.0f, 40, 2 };

        case State::available:
        {
            auto notes = manager.getReleaseNotes();

            if (notes.isEmpty())
                notes = "Includes the latest harmony engine, workflow, and stability improvements.";

            return { "Vorn " + manager.getLatestVersionText() + " Is Available", 14.5f, 50.0f,
                     notes, theme::textSecondary, 11.2f, 78.0f, 54, 3 };
        }

        case State::downloading:
            return { "Downloading Vorn " + manager.getLatestVersionText() + "...", 14.2f, 52.0f,
                     progressText(), theme::textDim, 10.8f, 80.0f, 18, 1 };

        case State::installerLaunched:
            return { "Installer Launched", 14.5f, 50.0f,
                     isStandalone ? "The Vorn Installer is now open. Quit Vorn before finishing installation so the "
                                    "updated app can replace this version cleanly."
                                  : "The Vorn Installer is now open. Once installation finishes, restart your DAW to "
                                    "load the updated plugin.",
                     theme::textSecondary, 11.2f, 78.0f, 54, 3 };

        case State::installerUnverified:
            return { "Installer Not Verified", 14.2f, 50.0f,
                     "The installer was downloaded but could not be verified, so it was not started. "
                     "Show the file, or get the release from the web page.",
                     theme::textSecondary, 11.2f, 78.0f, 54, 3 };

        case State::unavailable:
            // The message stored by a failed check or download wins; the host name stands in when
            // that message is empty.
            return { "Update Check Unavailable", 14.2f, 50.0f,
                     statusMessage.isNotEmpty() ? statusMessage : "Unable to connect to " + apiHost (manager) + ".",
                     theme::textSecondary, 11.2f, 78.0f, 54, 3 };
    }

    return {};
}

// The array position is the index handleButton() receives, so swapping two labels here changes
// what a click does.
std::array<juce::String, 3> VornUpdateOverlay::buttonLabels() const
{
    using State = UpdateOverlayState;
    using Labels = std::array<juce::String, 3>;
    const juce::String none;

    switch (state)
    {
        case State::checking:            return Labels { none, none, "CLOSE" };
        case State::upToDate:            return Labels { "DONE", none, none };
        case State::available:           return Labels { "DOWNLOAD & INSTALL", "OPEN IN BROWSER", "LATER" };
        case State::downloading:         return Labels { none, "BACKGROUND", "CANCEL" };
        // Quitting is offered to the standalone app alone; in a plug-in the first button closes
        // the panel, so a third is not needed.
        case State::installerLaunched:   return isStandalone ? Labels { "QUIT VORN", "SHOW FILE", "CLOSE" }
                                                             : Labels { "DONE", "SHOW FILE", none };
        case State::installerUnverified: return Labels { "SHOW FILE", "OPEN IN BROWSER", "CLOSE" };
        case State::unavailable:         return Labels { "RETRY", "OPEN " + siteDomain (manager).toUpperCase(), "CLOSE" };
    }

    return {};
}

} // namespace Vorn
