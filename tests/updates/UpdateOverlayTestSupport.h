/*
 * Gives the overlay tests a manager that stays idle, the data it would get from a server, and ways
 * to paint, click and hover without a window on screen. A test usually makes the manager first,
 * feeds it a manifest or hands the overlay a made-up download result, and then looks at the
 * overlay's fields or at the pixels of a painted image. The installer file has to be written
 * before a successful result is built for it, because the result takes its digest from the file at
 * that moment.
 */
#pragma once

#include "Sha512.h"
#include "StandInCommand.h"
#include "UpdateUrls.h"
#include "VornUpdateOverlay.h"

#include <gtest/gtest.h>

#include <memory>

namespace VornTest
{

// A manager that starts from an empty state with automatic checks off, so it asks no server on its own.
inline std::unique_ptr<zolva::UpdateManager> quietManager()
{
    // The state has to be on disk before the manager is constructed, and the folder has to exist
    // before the file can be written.
    const auto stateFile = configFolder().getChildFile ("Zolva/Vorn/update_state_v1.json");
    stateFile.getParentDirectory().createDirectory();
    stateFile.replaceWithText (R"({"auto_check_updates":false})");
    return std::make_unique<zolva::UpdateManager>();
}

inline juce::var manifest (const juce::String& version, int build, const juce::String& notes,
                           const juce::String& installerUrl = {})
{
    // The var made at the end takes shared ownership of this reference-counted object, so nothing
    // has to delete it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("ok", true);
    object->setProperty ("latest_version", version);
    object->setProperty ("latest_build", build);
    object->setProperty ("release_notes", notes);

    // Without a URL the key is left out altogether, which is not the same as sending an empty
    // value.
    if (installerUrl.isNotEmpty())
        object->setProperty ("download_url_win", installerUrl);

    return juce::var (object);
}

inline zolva::UpdateManager::InstallerDownloadResult downloadResult (bool success, bool cancelled, juce::File file,
                                                                      const juce::String& message)
{
    zolva::UpdateManager::InstallerDownloadResult result;
    result.success = success;
    result.cancelled = cancelled;
    result.installerFile = file;
    result.errorMessage = message;

    // A later change to the file leaves this digest as it was, which is how a test can present an
    // installer that changed after it was verified.
    if (success)
        result.sha512 = zolva::sha512HexOfFile (file); // as a verified download vouches for the file it leaves

    return result;
}

// An installer as a finished download leaves it in the Updates folder (not executable, as downloads are).
inline juce::File downloadedInstaller (zolva::UpdateManager& manager)
{
    const auto file = manager.downloadFolder().getChildFile ("Zolva-vorn-Update-v1.1.0-b40.exe");
    file.replaceWithText ("installer bytes");
    return file;
}

inline juce::Image paintOverlay (Vorn::VornUpdateOverlay& overlay)
{
    // A software image keeps its pixels in memory, where getPixelAt can read them. It is cleared
    // first, so places the overlay leaves unpainted stay transparent.
    juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    overlay.paint (g);
    return image;
}

// Returns the largest difference of any one channel, alpha included. Colours that differ by 2 in
// red and 5 in green are 5 apart, not 7.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

// Allows 3 steps per channel for rounding and blending. The arguments are evaluated again for the
// message on failure, so they should have no side effects.
#define EXPECT_NEAR_COLOUR(actual, expected) \
    EXPECT_LE (VornTest::colourDistance ((actual), (expected)), 3) << (actual).toDisplayString (true) << " vs " \
                                                                    << (expected).toDisplayString (true)

// The position is relative to the component, which is both the target and the origin of the event.
// It is a single click without a drag.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position,
             now, 1, false };
}

// Sends the press without a release, so it reaches code that acts in mouseDown and nothing that
// waits for mouseUp.
inline void clickAt (juce::Component& component, juce::Point<float> position)
{
    component.mouseDown (mouseEventAt (component, position));
}

inline void moveTo (juce::Component& component, juce::Point<float> position)
{
    component.mouseMove (mouseEventAt (component, position));
}

// An application object that only records the quit requests it receives.
struct RecordingApplication : juce::JUCEApplication
{
    const juce::String getApplicationName() override { return "Vorn test"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    // JUCE's own version would quit the application. Counting instead lets the test go on after
    // the request.
    void systemRequestedQuit() override { ++quitRequests; }

    int quitRequests = 0;
};

} // namespace VornTest
