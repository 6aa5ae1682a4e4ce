// The editor lends JUCE's standalone window its look-and-feel and takes over the window's keyboard focus; the
// window gets both back when the editor is gone.
#include "EditorTestSupport.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

using namespace VornEditorTest;

namespace
{

// JUCE's standalone window, noting every look-and-feel it is told it now has.
struct WatchedStandaloneWindow : juce::StandaloneFilterWindow
{
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void lookAndFeelChanged() override
    {
        juce::StandaloneFilterWindow::lookAndFeelChanged();
        lastToldLookAndFeel = &getLookAndFeel();
    }

    const juce::LookAndFeel* lastToldLookAndFeel = nullptr;
};

class LookAndFeelLifetime : public ::testing::Test
{
protected:
    void TearDown() override
    {
        window.reset();
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    void openStandaloneWindow()
    {
        auto holder = std::make_unique<juce::StandalonePluginHolder> (nullptr, false, juce::String(), nullptr,
                                                                      juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                      false);
        window = std::make_unique<WatchedStandaloneWindow> ("Vorn", juce::Colours::white, std::move (holder));
        window->setVisible (true);
    }

    Vorn::VornAudioProcessorEditor* editor() const
    {
        auto* processor = window->getAudioProcessor();
        return processor != nullptr ? dynamic_cast<Vorn::VornAudioProcessorEditor*> (processor->getActiveEditor()) : nullptr;
    }

    std::unique_ptr<WatchedStandaloneWindow> window;
};

} // namespace

TEST_F (LookAndFeelLifetime, TheStandaloneWindowGetsBackWhatTheEditorLentItWhenTheEditorGoesFirst)
{
    openStandaloneWindow();
    auto* e = editor();
    ASSERT_NE (e, nullptr);
    const juce::LookAndFeel* editorsLookAndFeel = &e->lookAndFeel;
    ASSERT_EQ (&window->getLookAndFeel(), editorsLookAndFeel);
    ASSERT_EQ (window->lastToldLookAndFeel, editorsLookAndFeel);
    EXPECT_FALSE (window->getWantsKeyboardFocus());

    // The window outlives its content: it is told at once that it is back on the default look-and-feel.
    window->clearContentComponent();
    ASSERT_EQ (editor(), nullptr);
    EXPECT_EQ (window->lastToldLookAndFeel, &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (&window->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_TRUE (window->getWantsKeyboardFocus());
}

TEST_F (LookAndFeelLifetime, AWindowThatTookAnotherLookAndFeelKeepsIt)
{
    openStandaloneWindow();
    ASSERT_NE (editor(), nullptr);

    juce::LookAndFeel_V4 replacement;
    window->setLookAndFeel (&replacement);
    window->clearContentComponent();
    EXPECT_EQ (&window->getLookAndFeel(), &replacement);
    window->setLookAndFeel (nullptr);
}
