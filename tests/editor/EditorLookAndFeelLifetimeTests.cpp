// The editor's look-and-feel is lent to JUCE's standalone window and to the menus it opens; none of them may
// keep it once the editor is gone.
#include "EditorTestSupport.h"
#include "MenuTestSupport.h"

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

TEST_F (LookAndFeelLifetime, TheStandaloneWindowGivesBackTheEditorsLookAndFeelWhenTheEditorGoesFirst)
{
    openStandaloneWindow();
    auto* e = editor();
    ASSERT_NE (e, nullptr);
    const juce::LookAndFeel* editorsLookAndFeel = &e->lookAndFeel;
    ASSERT_EQ (&window->getLookAndFeel(), editorsLookAndFeel);
    ASSERT_EQ (window->lastToldLookAndFeel, editorsLookAndFeel);

    // The window outlives its content: it is told at once that it is back on the default look-and-feel.
    window->clearContentComponent();
    ASSERT_EQ (editor(), nullptr);
    EXPECT_EQ (window->lastToldLookAndFeel, &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (&window->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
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

TEST_F (LookAndFeelLifetime, AnEditorClosedWithItsSettingsMenuOpenTakesTheMenuWithIt)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is missing";

    Vorn::VornAudioProcessor processor;
    auto e = std::make_unique<Vorn::VornAudioProcessorEditor> (processor);
    VornTest::showInWindow (*e, { 40, 40 });
    ASSERT_TRUE (VornTest::waitForForeground());

    e->showSettingsMenu();
    juce::Component* menu = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (menu = VornTest::findMenuWindow (*e)) != nullptr; }));
    ASSERT_TRUE (menu->isCurrentlyModal (false));
    const juce::Component::SafePointer<juce::Component> openMenu (menu);

    e->removeFromDesktop();
    e.reset();

    // The menu closes and goes instead of staying modal, invisible, with the editor's look-and-feel.
    EXPECT_TRUE (pumpUntil ([&] { return openMenu == nullptr; }));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
