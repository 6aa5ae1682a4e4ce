#include "VornStandaloneApp.h"

#include "AudioSettingsHook.h"
#include "BinaryData.h"
#include "ThemePalette.h"

namespace Vorn
{
namespace
{
constexpr int contentWidth = 1140;
constexpr int contentHeight = 660;

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vorn";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // JUCE would put the folder straight into the home folder here; the update state lives in the
    // per-user application-data folder, and the settings belong beside it.
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Zolva/Vorn").getFullPathName();
   #else
    options.folderName = "Zolva/Vorn";
   #endif
    return options;
}

// On Linux the all-users settings resolve to the very file of the user's settings. Read a second time as the
// user settings' fallback, that copy would hand back every key removed from the user settings, so a
// removed "filterState" would still reach the holder.
juce::PropertiesFile& userSettingsOf (juce::ApplicationProperties& properties)
{
    auto& user = *properties.getUserSettings();
    if (properties.getCommonSettings (false)->getFile() == user.getFile())
        user.setFallbackPropertySet (nullptr);

    return user;
}

// The processor starts from its defaults at every launch: only the devices and window settings carry over.
void forgetSavedProcessorState (juce::PropertiesFile& settings)
{
    if (! settings.containsKey ("filterState"))
        return;

    settings.removeValue ("filterState");
    settings.saveIfNeeded();
}
} // namespace

VornStandaloneApp::VornStandaloneApp()
{
    appProperties.setStorageParameters (settingsFileOptions());
}

VornStandaloneApp::~VornStandaloneApp()
{
    mainWindow = nullptr;
}

const juce::String VornStandaloneApp::getApplicationName() { return "Vorn"; }
const juce::String VornStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }
bool VornStandaloneApp::moreThanOneInstanceAllowed() { return true; }
void VornStandaloneApp::anotherInstanceStarted (const juce::String&) {}
void VornStandaloneApp::systemRequestedQuit() { quit(); }

void VornStandaloneApp::initialise (const juce::String&)
{
    terminateSignalQuit.start();

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    openAudioSettingsHook = []
    {
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            holder->showAudioSettingsDialog();
    };

    auto& settings = userSettingsOf (appProperties);
    forgetSavedProcessorState (settings);

    auto holder = std::make_unique<juce::StandalonePluginHolder> (&settings, false, juce::String(), nullptr,
                                                                  juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                  true);
    mainWindow = std::make_unique<juce::StandaloneFilterWindow> ("Vorn", theme::bgWindow, std::move (holder));
    showMainWindow();
}

void VornStandaloneApp::showMainWindow()
{
    const auto icon = juce::ImageCache::getFromMemory (BinaryData::AppIconSmall_png, BinaryData::AppIconSmall_pngSize);
    if (icon.isValid())
        mainWindow->setIcon (icon);

    mainWindow->setLookAndFeel (&lookAndFeel);
    mainWindow->setUsingNativeTitleBar (true);
    mainWindow->setBackgroundColour (theme::bgWindow);
    mainWindow->setContentComponentSize (contentWidth, contentHeight);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);

    // The window's own icon only reaches a title bar that JUCE draws; the native one takes it from the peer.
    if (auto* peer = mainWindow->getPeer(); peer != nullptr && icon.isValid())
        peer->setIcon (icon);
}

void VornStandaloneApp::shutdown()
{
    openAudioSettingsHook = nullptr;

    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->saveAudioDeviceState();

    mainWindow = nullptr;
    appProperties.closeFiles();

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    terminateSignalQuit.stop();
}

} // namespace Vorn

START_JUCE_APPLICATION (Vorn::VornStandaloneApp)
