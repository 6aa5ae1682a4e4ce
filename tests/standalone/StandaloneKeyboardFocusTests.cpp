// The standalone application object run inside the test process, its window driven by real X input: the
// keyboard works from the start and after the export dialog, without a click into the window.
#include "TestHome.h"
#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"
#include "VornStandaloneApp.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using VornTest::pumpUntil;
using VornTest::xdotool;

// A fixture that starts the application against a fresh home and takes borrowed pointers to its
// window, processor and editor. A test first gives the window the system focus, then presses space
// and watches the processor's playing flag.
class StandaloneKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! VornTest::hasXdotool())
            GTEST_SKIP() << "xdotool is missing";

        setenv ("JACK_NO_START_SERVER", "1", 1);
        app.initialise ({});
        window = app.getMainWindow();
        ASSERT_NE (window, nullptr);
        processor = dynamic_cast<Vorn::VornAudioProcessor*> (window->getAudioProcessor());
        ASSERT_NE (processor, nullptr);
        editor = dynamic_cast<Vorn::VornAudioProcessorEditor*> (processor->getActiveEditor());
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }));
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp skipped the test; window is still null then and the app
        // was never initialised.
        if (window != nullptr)
            app.shutdown();
    }

    // The system's input focus for a window, as a window manager gives it to a window that opens.
    static bool focusFromOutside (juce::Component& topLevel)
    {
        // xdotool acts on the X server, while JUCE learns of the focus only as its messages are
        // pumped, hence the second wait. Passing true also accepts focus held by a child, such as
        // the editor.
        return xdotool ("windowfocus --sync " + VornTest::windowIdOf (topLevel))
            && pumpUntil ([&] { return topLevel.hasKeyboardFocus (true); });
    }

    // Space toggles, so playback must be in the opposite state on entry; otherwise the last wait
    // could succeed before the key has any effect. The key is sent only once the editor itself,
    // not a child, has the focus.
    bool spaceTurnsPlaybackTo (bool playing)
    {
        return pumpUntil ([this] { return editor->hasKeyboardFocus (false); })
            && xdotool ("key space")
            && pumpUntil ([this, playing] { return processor->playing.load() == playing; });
    }

    // Declared before app, so it is built first and destroyed last.
    VornTest::FreshHome home;
    Vorn::VornStandaloneApp app;
    juce::StandaloneFilterWindow* window = nullptr;
    Vorn::VornAudioProcessor* processor = nullptr;
    Vorn::VornAudioProcessorEditor* editor = nullptr;
};

juce::FileChooserDialogBox* findExportDialog()
{
    return VornTest::findOnDesktop<juce::FileChooserDialogBox>();
}

} // namespace

TEST_F (StandaloneKeyboard, SpaceStartsAndStopsPlaybackWithoutAClick)
{
    ASSERT_TRUE (focusFromOutside (*window));
    ASSERT_FALSE (processor->playing.load());

    EXPECT_TRUE (spaceTurnsPlaybackTo (true));
    EXPECT_TRUE (spaceTurnsPlaybackTo (false));
}

TEST_F (StandaloneKeyboard, SpaceWorksAgainAfterTheExportDialogIsCancelled)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the helper program's dialog cannot be driven from here";

    ASSERT_TRUE (focusFromOutside (*window));
    ASSERT_TRUE (spaceTurnsPlaybackTo (true));

    editor->exportMidiWithDialog();
    juce::FileChooserDialogBox* dialog = nullptr;
    // The lambda stores each search result, so dialog is set once the wait succeeds.
    ASSERT_TRUE (pumpUntil ([&] { return (dialog = findExportDialog()) != nullptr; }, 5000));
    ASSERT_TRUE (focusFromOutside (*dialog));

    auto* cancel = VornTest::findButton (*dialog, "Cancel");
    ASSERT_NE (cancel, nullptr);
    ASSERT_TRUE (VornTest::clickAt (cancel->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([] { return findExportDialog() == nullptr; }, 3000));

    // No focusFromOutside here: the editor must regain the focus unaided. Playback has run since
    // before the dialog, so the first press stops it.
    EXPECT_TRUE (spaceTurnsPlaybackTo (false));
    EXPECT_TRUE (spaceTurnsPlaybackTo (true));
}
