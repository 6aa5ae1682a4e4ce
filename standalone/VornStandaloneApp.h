/*
 * Declares the application object that JUCE starts and shuts down. It owns the look and feel, the
 * settings and the window, and the window uses the other two through plain pointers.
 */
#pragma once

#include "TerminateSignalQuit.h"
#include "ZolvaLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace Vorn
{

// The standalone program's application object: the settings file, the theme and the main window
// around JUCE's plug-in holder.
class VornStandaloneApp : public juce::JUCEApplication
{
public:
    VornStandaloneApp();
    ~VornStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // Null until initialise() has built the window, and again after shutdown().
    juce::StandaloneFilterWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    void showMainWindow();

    // Declared before the window, as are the settings, so that both outlive it: members are
    // destroyed in reverse order.
    theme::ZolvaLookAndFeel lookAndFeel;
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    TerminateSignalQuit terminateSignalQuit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornStandaloneApp)
};

} // namespace Vorn
