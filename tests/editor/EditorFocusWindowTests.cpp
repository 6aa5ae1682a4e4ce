// The editor inside a host's window on the display: the keyboard focus it takes without a click, the held
// chord that ends when another window takes the focus, and the tooltips of its controls.
#include "EditorTestSupport.h"

using namespace VornEditorTest;

namespace
{

// A host's window around the editor, which takes the keyboard focus itself when the system gives it the
// focus, and a second window that can take the focus away.
class EditorFocus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasXdotool())
            GTEST_SKIP() << "xdotool is missing";

        window.setWantsKeyboardFocus (true);
        window.setSize (1140, 660);
        other.setWantsKeyboardFocus (true);
        other.setSize (200, 120);
    }

    void TearDown() override
    {
        // No key may stay down for the next test.
        xdotool ("keyup a s");
        window.removeChildComponent (&editor);
        window.removeFromDesktop();
        other.removeFromDesktop();
    }

    static bool show (juce::Component& component, juce::Point<int> topLeft)
    {
        component.setTopLeftPosition (topLeft);

        if (! component.isOnDesktop())
            component.addToDesktop (0);

        component.setVisible (true);
        return pumpUntil ([&] { return component.isShowing() && component.getPeer() != nullptr; });
    }

    void showHostWindow()
    {
        window.addAndMakeVisible (editor);
        ASSERT_TRUE (show (window, { 40, 40 }));
    }

    // Gives the window the system's input focus, as a window manager would, and waits until JUCE has seen it.
    static bool focusFromOutside (juce::Component& topLevel)
    {
        return xdotool ("windowfocus --sync " + VornTest::windowIdOf (topLevel))
            && pumpUntil ([&] { return topLevel.hasKeyboardFocus (true); });
    }

    bool editorHasFocus() { return pumpUntil ([this] { return editor.hasKeyboardFocus (false); }); }

    bool auditionBecomes (int slot)
    {
        return pumpUntil ([this, slot] { return processor.auditionChordIndex.load() == slot; });
    }

    // Presses the chord key and lets it go: its slot sounds while it is down, nothing after.
    void pressAndReleaseChordKey (const char* key, int slot)
    {
        ASSERT_TRUE (xdotool (juce::String ("keydown ") + key));
        EXPECT_TRUE (auditionBecomes (slot));
        ASSERT_TRUE (xdotool (juce::String ("keyup ") + key));
        EXPECT_TRUE (auditionBecomes (-1));
    }

    Vorn::VornAudioProcessor processor;
    Vorn::VornAudioProcessorEditor editor { processor };
    juce::Component window { "host" };
    juce::Component other { "other" };
};

} // namespace

TEST_F (EditorFocus, ChordKeysReachTheEditorWithoutAClick)
{
    showHostWindow();
    ASSERT_TRUE (focusFromOutside (window));
    ASSERT_TRUE (editorHasFocus());

    pressAndReleaseChordKey ("a", 0);
}

TEST_F (EditorFocus, AnEditorShownInAWindowThatHasTheFocusTakesIt)
{
    ASSERT_TRUE (show (window, { 40, 40 }));
    ASSERT_TRUE (focusFromOutside (window));

    window.addAndMakeVisible (editor);
    ASSERT_TRUE (editorHasFocus());

    ASSERT_TRUE (xdotool ("key space"));
    EXPECT_TRUE (pumpUntil ([this] { return processor.playing.load(); }));
}

TEST_F (EditorFocus, AHeldChordEndsWhenAnotherWindowTakesTheFocus)
{
    showHostWindow();
    ASSERT_TRUE (focusFromOutside (window));
    ASSERT_TRUE (editorHasFocus());

    ASSERT_TRUE (xdotool ("keydown a"));
    ASSERT_TRUE (auditionBecomes (0));

    ASSERT_TRUE (show (other, { 1300, 40 }));
    ASSERT_TRUE (focusFromOutside (other));

    // The key is still down: the audition ended with the focus, not with a release or a timer tick.
    ASSERT_TRUE (pumpUntil ([this] { return ! editor.hasKeyboardFocus (true); }));
    EXPECT_EQ (processor.auditionChordIndex.load(), -1);
    EXPECT_EQ (editor.heldKeySlot, -1);
    EXPECT_EQ (editor.heldKeyCode, 0);
    ASSERT_TRUE (xdotool ("keyup a"));

    // Back in the window, the editor has the keyboard again.
    ASSERT_TRUE (focusFromOutside (window));
    ASSERT_TRUE (editorHasFocus());
    pressAndReleaseChordKey ("s", 1);
}

TEST_F (EditorFocus, HoveringAControlShowsItsTooltip)
{
    showHostWindow();
    ASSERT_TRUE (focusFromOutside (window));

    const auto pointAt = [] (juce::Component& control)
    {
        const auto centre = control.getScreenBounds().getCentre();
        return xdotool ("mousemove --sync " + juce::String (centre.x) + " " + juce::String (centre.y));
    };

    for (auto* control : { static_cast<juce::Button*> (&editor.playButton), static_cast<juce::Button*> (&editor.loopButton) })
    {
        const auto text = control->getTooltip();
        SCOPED_TRACE (text);
        ASSERT_TRUE (pointAt (*control));

        // JUCE shows the tip once the pointer has rested on the control for a while, at the size that the
        // look-and-feel gives this text.
        const auto expectedSize = editor.lookAndFeel.getTooltipBounds (text, {}, { 0, 0, 4000, 4000 }).withZeroOrigin();
        juce::TooltipWindow* tip = nullptr;
        ASSERT_TRUE (pumpUntil ([&]
        {
            tip = VornTest::findChild<juce::TooltipWindow> (editor, [] (juce::TooltipWindow& t) { return t.isVisible(); });
            return tip != nullptr && tip->getLocalBounds() == expectedSize;
        }, 5000));

        // Inside the editor's own window, not a window of its own that a host could hide.
        EXPECT_EQ (tip->getParentComponent(), &editor);
        EXPECT_EQ (tip->getPeer(), window.getPeer());

        // And it shows this control's text: its pixels are the look-and-feel's for that text.
        const auto shown = tip->createComponentSnapshot (tip->getLocalBounds(), true, 1.0f);
        juce::Image expected (shown.getFormat(), tip->getWidth(), tip->getHeight(), true);
        {
            juce::Graphics g (expected);
            editor.lookAndFeel.drawTooltip (g, text, tip->getWidth(), tip->getHeight());
        }

        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}
