// The editor inside JUCE's standalone window, the window the standalone program shows.
#include "EditorTestSupport.h"
#include "ThemePalette.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

using namespace VornEditorTest;

namespace
{

// The fixture starts with no window. A test calls open() first, because editor() and
// optionsButton() both go through the window pointer without checking it.
class StandaloneWindow : public ::testing::Test
{
protected:
    void TearDown() override
    {
        window.reset();
        // The wrapper type is a static, so it outlives the window. It is put back after the holder
        // has gone, or later tests in the same process would still see the standalone value.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    // The window as the standalone program builds it, without saved settings and without audio devices opened.
    void open()
    {
        auto holder = std::make_unique<juce::StandalonePluginHolder> (nullptr, false, juce::String(), nullptr,
                                                                      juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                      false);
        window = std::make_unique<juce::StandaloneFilterWindow> ("Vorn", juce::Colours::white, std::move (holder));
        window->setVisible (true);
    }

    // Null when the window's processor has no active editor, which is the state after the window's
    // content has been cleared. The pointer is not owned and must be fetched again after such a
    // change.
    Vorn::VornAudioProcessorEditor* editor() const
    {
        auto* processor = window->getAudioProcessor();
        return processor != nullptr ? dynamic_cast<Vorn::VornAudioProcessorEditor*> (processor->getActiveEditor()) : nullptr;
    }

    // Looks only at the window's direct children and goes by the button text. Visibility plays no
    // part, so the button is found even after the editor has hidden it.
    juce::Button* optionsButton() const
    {
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Options")
                return button;

        return nullptr;
    }

    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace

TEST_F (StandaloneWindow, TheEditorAdoptsTheWindowOnce)
{
    open();
    auto* e = editor();
    ASSERT_NE (e, nullptr);
    ASSERT_TRUE (e->isStandalone());
    EXPECT_TRUE (e->standaloneWindowConfigured);
    EXPECT_FALSE (e->syncButton.isVisible());
    EXPECT_EQ (&window->getLookAndFeel(), &e->lookAndFeel);
    EXPECT_EQ (window->getBackgroundColour(), Vorn::theme::bgWindow);

    auto* options = optionsButton();
    ASSERT_NE (options, nullptr);
    EXPECT_EQ (e->optionsButton.getComponent(), options);
    EXPECT_FALSE (options->isVisible());

    // Taken before any message is pumped, so it is the position from before the deferred step.
    // Both coordinates must be above zero here, since a window at the screen's edge gets centred
    // instead, as the next test shows.
    const auto placed = window->getPosition();
    ASSERT_TRUE (placed.x > 0 && placed.y > 0);
    // The native title bar is the sign that the deferred step has run. Sizes and position are
    // compared only after it, and after the display has caught up.
    ASSERT_TRUE (pumpUntil ([this] { return window->isUsingNativeTitleBar(); }));
    ASSERT_TRUE (VornTest::catchUpWithDisplay());

    EXPECT_EQ (window->getBackgroundColour(), Vorn::theme::bgWindow);
    EXPECT_EQ (e->getWidth(), 1140);
    EXPECT_EQ (e->getHeight(), 660);
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 1140);
    EXPECT_EQ (window->getContentComponent()->getBounds().getHeight(), 660);
    EXPECT_EQ (window->getPosition(), placed);

    // A later change of the hierarchy does not adopt the window again.
    options->setVisible (true);
    // The first adoption hid this button. Had the call adopted the window a second time, the
    // button just made visible would be hidden again.
    e->parentHierarchyChanged();
    EXPECT_TRUE (options->isVisible());
}

TEST_F (StandaloneWindow, AWindowAtTheScreensEdgeIsCentred)
{
    open();
    ASSERT_NE (editor(), nullptr);

    // Before the adoption's deferred step runs.
    window->setTopLeftPosition (0, 200);
    ASSERT_TRUE (pumpUntil ([this] { return window->isUsingNativeTitleBar(); }));
    ASSERT_TRUE (VornTest::catchUpWithDisplay());

    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // One pixel of tolerance absorbs integer halving: an area 1141 pixels wide starting at 0 has
    // its centre at 570, not 570.5.
    EXPECT_NEAR (window->getBounds().getCentreX(), display.getCentreX(), 1);
    EXPECT_NEAR (window->getBounds().getCentreY(), display.getCentreY(), 1);
}

TEST_F (StandaloneWindow, AClosedEditorLeavesTheWindowToBeRestyled)
{
    open();
    ASSERT_NE (editor(), nullptr);

    // The editor goes before the deferred step runs; the window is still restyled and sized.
    window->clearContentComponent();
    // Confirms that the editor really is gone before messages are pumped, so the restyling that
    // follows cannot depend on it.
    ASSERT_EQ (editor(), nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return window->isUsingNativeTitleBar(); }));
    EXPECT_EQ (window->getBackgroundColour(), Vorn::theme::bgWindow);
}

// Uses no fixture and no standalone holder: the editor sits in an ordinary document window, as it
// would in a host.
TEST (StandaloneAdoption, IsSkippedInThePlugins)
{
    Vorn::VornAudioProcessor processor;
    Vorn::VornAudioProcessorEditor editor (processor);
    juce::DocumentWindow window ("host", juce::Colours::white, 0);
    juce::TextButton options ("Options");
    // The call names Component explicitly because JUCE's ResizableWindow warns in debug builds
    // about children added directly to it.
    window.Component::addAndMakeVisible (options);
    window.setContentNonOwned (&editor, true);

    EXPECT_FALSE (editor.standaloneWindowConfigured);
    EXPECT_TRUE (options.isVisible());
    EXPECT_EQ (editor.optionsButton.getComponent(), nullptr);
    // The editor lives on the stack and the window does not own it, so this only detaches it.
    window.clearContentComponent();
}
