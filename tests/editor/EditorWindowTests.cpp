// The editor in real windows on the display, driven by real X input from xdotool.
#include "EditorTestSupport.h"

using namespace VornEditorTest;

namespace
{

class EditorWindow : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (! hasXdotool())
            GTEST_SKIP() << "xdotool is missing";

        showEditor();
        ASSERT_TRUE (editor->hasKeyboardFocus (false)) << "the display gives no keyboard focus";
        ASSERT_TRUE (xdotool ("windowfocus --sync " + windowId()));
    }

    void TearDown() override
    {
        // No key or button may stay down for the next test.
        xdotool ("keyup a s d");
        xdotool ("mouseup 1");
        EditorFixture::TearDown();
    }

    bool key (const juce::String& action, const juce::String& keys) { return xdotool (action + " " + keys); }

    // The editor's timer runs at 30 Hz.
    static bool waitForEditorTimerTicks (int ticks) { return VornTest::pumpTimerTicks (ticks, 1000 / 30); }

    bool auditionBecomes (int slot)
    {
        return pumpUntil ([this, slot] { return processor.auditionChordIndex.load() == slot; });
    }

    // Where a component last saw the pointer while a button was down: the wait for a real X event.
    struct DragSeen : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& e) override { at = e.getPosition(); }
        void mouseDrag (const juce::MouseEvent& e) override { at = e.getPosition(); }
        juce::Point<int> at { -1, -1 };
    };

    bool buttonDownOn (juce::Component& component, bool down)
    {
        return pumpUntil ([&component, down] { return component.isMouseButtonDown() == down; });
    }

    // Moves the real pointer to a point of a component of the editor, in screen pixels.
    bool moveTo (const juce::Component& component, juce::Point<int> local)
    {
        const auto screen = component.localPointToGlobal (local);
        return xdotool ("mousemove --sync " + juce::String (screen.x) + " " + juce::String (screen.y));
    }
};

} // namespace

TEST_F (EditorWindow, HeldKeysTakeOverHandBackAndStopTheAudition)
{
    ASSERT_TRUE (key ("keydown", "a"));
    ASSERT_TRUE (auditionBecomes (0));
    EXPECT_EQ (editor->heldKeySlot, 0);

    // Still held after ticks of the timer: the real key state is down.
    waitForEditorTimerTicks (3);
    EXPECT_EQ (processor.auditionChordIndex.load(), 0);

    ASSERT_TRUE (key ("keydown", "s"));
    EXPECT_TRUE (auditionBecomes (1));

    ASSERT_TRUE (key ("keyup", "s"));
    EXPECT_TRUE (auditionBecomes (0));
    EXPECT_EQ (editor->heldKeySlot, 0);

    ASSERT_TRUE (key ("keyup", "a"));
    EXPECT_TRUE (auditionBecomes (-1));
    EXPECT_EQ (editor->heldKeySlot, -1);
    EXPECT_EQ (editor->heldKeyCode, 0);
}

TEST_F (EditorWindow, ReleasingTheFirstOfTwoHeldKeysKeepsTheSecondSounding)
{
    ASSERT_TRUE (key ("keydown", "a"));
    ASSERT_TRUE (auditionBecomes (0));
    ASSERT_TRUE (key ("keydown", "d"));
    ASSERT_TRUE (auditionBecomes (2));

    ASSERT_TRUE (key ("keyup", "a"));
    waitForEditorTimerTicks (3);
    EXPECT_EQ (processor.auditionChordIndex.load(), 2);

    ASSERT_TRUE (key ("keyup", "d"));
    EXPECT_TRUE (auditionBecomes (-1));
}

TEST_F (EditorWindow, SpaceFromTheKeyboardStartsAndStopsPlayback)
{
    ASSERT_TRUE (key ("key", "space"));
    EXPECT_TRUE (pumpUntil ([this] { return processor.playing.load(); }));
    EXPECT_TRUE (editor->playButton.getToggleState());

    ASSERT_TRUE (key ("key", "shift+space"));
    EXPECT_TRUE (processor.playing.load());

    ASSERT_TRUE (key ("key", "space"));
    EXPECT_TRUE (pumpUntil ([this] { return ! processor.playing.load(); }));
}

// Regeneration waits for the end of a SPICE gesture and needs at least 0.005 of change.
TEST_F (EditorWindow, ASpiceDragRegeneratesOnceAtItsEndOnlyWhenTheValueMoved)
{
    auto& knob = editor->spiceKnob;
    const auto centre = knob.getLocalBounds().getCentre();
    const auto startValue = knob.getValue();
    const auto snapshotsBefore = processor.snapshotCount();
    DragSeen seen;
    knob.addMouseListener (&seen, false);
    const auto dragTo = [&] (int dy)
    {
        const auto target = centre.translated (0, dy);
        return moveTo (knob, target) && pumpUntil ([&] { return seen.at == target; });
    };

    // Up and back to where it began: the value moves during the drag but ends where it started.
    ASSERT_TRUE (moveTo (knob, centre));
    ASSERT_TRUE (xdotool ("mousedown 1"));
    ASSERT_TRUE (buttonDownOn (knob, true));
    EXPECT_FLOAT_EQ (editor->spiceAtDragStart, (float) startValue);

    for (int dy : { -10, -20, -30, -20, -10, 0 })
    {
        ASSERT_TRUE (dragTo (dy));

        if (dy == -30)
        {
            EXPECT_GT (knob.getValue(), startValue);
        }

        EXPECT_EQ (processor.snapshotCount(), snapshotsBefore);
    }

    ASSERT_TRUE (xdotool ("mouseup 1"));
    ASSERT_TRUE (buttonDownOn (knob, false));
    EXPECT_DOUBLE_EQ (knob.getValue(), startValue);
    EXPECT_EQ (processor.snapshotCount(), snapshotsBefore);
    EXPECT_TRUE (editor->hasKeyboardFocus (false));

    // Up by a visible amount: one regeneration, at the release.
    ASSERT_TRUE (xdotool ("mousedown 1"));
    ASSERT_TRUE (buttonDownOn (knob, true));

    for (int dy : { -10, -20, -30 })
    {
        ASSERT_TRUE (dragTo (dy));
        EXPECT_EQ (processor.snapshotCount(), snapshotsBefore);
    }

    const auto draggedTo = knob.getValue();
    EXPECT_GE (draggedTo - startValue, 0.005);
    EXPECT_FLOAT_EQ (processor.spice.load(), (float) draggedTo);

    ASSERT_TRUE (xdotool ("mouseup 1"));
    ASSERT_TRUE (buttonDownOn (knob, false));
    EXPECT_EQ (processor.snapshotCount(), snapshotsBefore + 1);
    EXPECT_FLOAT_EQ (editor->spiceAtDragStart, (float) draggedTo);
    EXPECT_EQ (editor->displayChords, processor.copyProgression());
    knob.removeMouseListener (&seen);
}

TEST_F (EditorWindow, TheTempoSliderIsNotMovedWhileItIsPressed)
{
    auto& slider = editor->bpmSlider;
    ASSERT_DOUBLE_EQ (slider.getValue(), 92.0);

    ASSERT_TRUE (moveTo (slider, { 20, slider.getHeight() / 2 }));
    ASSERT_TRUE (xdotool ("mousedown 1"));
    ASSERT_TRUE (pumpUntil ([&slider] { return slider.isMouseButtonDown(); }));

    processor.bpm = 150.0;
    waitForEditorTimerTicks (3);
    EXPECT_DOUBLE_EQ (slider.getValue(), 92.0);

    ASSERT_TRUE (xdotool ("mouseup 1"));
    EXPECT_TRUE (pumpUntil ([&slider] { return std::abs (slider.getValue() - 150.0) < 1e-9; }));
    EXPECT_DOUBLE_EQ (processor.bpm.load(), 150.0);
}
