/*
 * Calls the editor's timer callback and its refresh by hand and checks what they carry over from
 * the processor to the controls. A test writes the processor's state, runs one tick or refresh and
 * reads the buttons, sliders and scroll position back, so the message loop does not have to run.
 * State that the editor should find when it is built is set before makeEditor(). The last tests
 * turn to ticks that have nothing to do: they count notifications with a listener on the editor's
 * children and heap allocations with CountAllocations.
 */
#include "AllocationCounter.h"
#include "EditorTestSupport.h"

#include <vector>

using namespace VornEditorTest;
using VornTest::CountAllocations;

namespace
{

// Counts every notification a tick could send: clicks and state changes of buttons, slider values,
// and moves, resizes and visibility changes of the editor's children.
struct NotificationCounter : juce::Button::Listener, juce::Slider::Listener, juce::ComponentListener
{
    // Listens to the direct children only. A button or slider is registered twice, once as a
    // component and once for its own callbacks.
    explicit NotificationCounter (Vorn::VornAudioProcessorEditor& editorToWatch) : editor (editorToWatch)
    {
        for (auto* child : editor.getChildren())
        {
            child->addComponentListener (this);

            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->addListener (this);
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                slider->addListener (this);
        }
    }

    // Walks the children again to undo the registrations, so the counter has to go before the
    // editor. As a local of a test body it does, because TearDown resets the editor afterwards.
    ~NotificationCounter() override
    {
        for (auto* child : editor.getChildren())
        {
            child->removeComponentListener (this);

            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->removeListener (this);
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                slider->removeListener (this);
        }
    }

    void buttonClicked (juce::Button*) override { ++count; }
    void buttonStateChanged (juce::Button*) override { ++count; }
    void sliderValueChanged (juce::Slider*) override { ++count; }
    void componentMovedOrResized (juce::Component&, bool, bool) override { ++count; }
    void componentVisibilityChanged (juce::Component&) override { ++count; }

    Vorn::VornAudioProcessorEditor& editor;
    int count = 0;
};

// One recorder state and time, with the text that the record button must show for it.
struct RecordTextCase
{
    Vorn::RecordState state;
    double seconds;
    const char* text;
};

} // namespace

using EditorTimer = EditorFixture;

TEST_F (EditorTimer, TheRecordButtonShowsArmAndTheRecordingClock)
{
    makeEditor();
    auto& button = editor->recordButton;

    // Seconds are cut off, not rounded: 59.99 gives 00:59, and 125.7 is two minutes and 5.7
    // seconds, so 02:05. Minutes run on past the hour, so 6000.4 seconds give 100:00. While armed
    // the time is ignored, as the last case shows with 12 seconds.
    const RecordTextCase cases[] {
        { Vorn::recordArmed, 0.0, "ARM" },
        { Vorn::recordRecording, 0.0, "00:00" },
        { Vorn::recordRecording, 59.99, "00:59" },
        { Vorn::recordRecording, 125.7, "02:05" },
        { Vorn::recordRecording, 3600.0, "60:00" },
        { Vorn::recordRecording, 6000.4, "100:00" },
        { Vorn::recordArmed, 12.0, "ARM" },
    };

    for (const auto& c : cases)
    {
        processor.recordState = c.state;
        processor.recordedSeconds = c.seconds;
        editor->timerCallback();
        EXPECT_EQ (button.getButtonText(), c.text) << c.seconds;
        EXPECT_TRUE (button.getToggleState());
        EXPECT_TRUE (editor->recordLayoutActive);
    }

    processor.recordState = Vorn::recordRecording;
    processor.recordedSeconds = 61.0;
    editor->timerCallback();
    // Going idle releases the toggle and the record layout, but the last clock text, 61 seconds as
    // 01:01, stays on the button.
    processor.recordState = Vorn::recordIdle;
    editor->timerCallback();
    EXPECT_EQ (button.getButtonText(), "01:01");
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (editor->recordLayoutActive);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (166, 12, 30, 30));
}

TEST_F (EditorTimer, TheTransportButtonsFollowTheProcessorWithoutNotifying)
{
    makeEditor();
    int clicks = 0;
    // A click sent by the tick would run these handlers. Setting the toggle state without a
    // notification does not.
    editor->playButton.onClick = [&clicks] { ++clicks; };
    editor->syncButton.onClick = [&clicks] { ++clicks; };

    // The two flags are set opposite to each other in both ticks, so a button that followed the
    // wrong one would fail.
    processor.playing = true;
    processor.hostSync = false;
    editor->timerCallback();
    EXPECT_TRUE (editor->playButton.getToggleState());
    EXPECT_FALSE (editor->syncButton.getToggleState());

    processor.playing = false;
    processor.hostSync = true;
    editor->timerCallback();
    EXPECT_FALSE (editor->playButton.getToggleState());
    EXPECT_TRUE (editor->syncButton.getToggleState());
    EXPECT_EQ (clicks, 0);
}

TEST_F (EditorTimer, TheTempoSliderMovesOnlyForMoreThanHalfABpm)
{
    makeEditor();
    auto& slider = editor->bpmSlider;
    ASSERT_DOUBLE_EQ (slider.getValue(), 92.0);

    // The steps build on each other, because the slider keeps its value. From 92, both 92.5 and
    // 91.5 are exactly half a BPM away and change nothing; 92.51 is further and shows as the whole
    // number 93. From 120, 119.6 is only 0.4 away and leaves the slider alone.
    const struct { double bpm; double shown; } steps[] {
        { 92.5, 92.0 }, { 91.5, 92.0 }, { 92.51, 93.0 }, { 120.0, 120.0 }, { 119.6, 120.0 }, { 20.0, 20.0 },
    };

    for (const auto& step : steps)
    {
        processor.bpm = step.bpm;
        editor->timerCallback();
        EXPECT_DOUBLE_EQ (slider.getValue(), step.shown) << step.bpm;
    }

    EXPECT_DOUBLE_EQ (processor.bpm.load(), 20.0);
}

TEST_F (EditorTimer, TheClearButtonFollowsTheTake)
{
    makeEditor();
    EXPECT_FALSE (editor->clearButton.isVisible());

    processor.hasTake = true;
    editor->timerCallback();
    EXPECT_TRUE (editor->clearButton.isVisible());

    processor.hasTake = false;
    editor->timerCallback();
    EXPECT_FALSE (editor->clearButton.isVisible());
}

TEST_F (EditorTimer, TheUpdateCounterIsTakenOnceChanged)
{
    makeEditor();
    EXPECT_EQ (editor->lastUpdateChangeSeen, processor.updateManager.updateChangeCounter.load());

    // Three changes between two ticks are caught up by a single tick, since the editor ends on the
    // counter's own value.
    processor.updateManager.updateChangeCounter += 3;
    editor->timerCallback();
    EXPECT_EQ (editor->lastUpdateChangeSeen, processor.updateManager.updateChangeCounter.load());
}

TEST_F (EditorTimer, ARefreshEnablesTheStepButtonsUpToTheEnds)
{
    makeEditor();
    auto& e = *editor;

    // Lengths run from 1 to 16 bars and octave shifts from -2 to 2. The outer rows sit on the
    // ends, where one direction is off; the inner rows are one step inside them, where both are
    // on.
    const struct { int bars; int octave; bool lengthDown, lengthUp, octaveDown, octaveUp; } cases[] {
        { 1, -2, false, true, false, true },
        { 2, -1, true, true, true, true },
        { 15, 1, true, true, true, true },
        { 16, 2, true, false, true, false },
    };

    for (const auto& c : cases)
    {
        processor.setLengthBars (c.bars);
        processor.setOctaveShift (c.octave);
        e.refreshFromProcessor();
        SCOPED_TRACE (c.bars);
        EXPECT_EQ (e.lengthDownButton.isEnabled(), c.lengthDown);
        EXPECT_EQ (e.lengthUpButton.isEnabled(), c.lengthUp);
        EXPECT_EQ (e.octaveDownButton.isEnabled(), c.octaveDown);
        EXPECT_EQ (e.octaveUpButton.isEnabled(), c.octaveUp);
    }

    // Walks back to the oldest snapshot. The next button can only be enabled there if the history
    // holds more than one.
    while (processor.canGoBack())
        processor.previousSnapshot();
    e.refreshFromProcessor();
    EXPECT_FALSE (e.previousSnapshotButton.isEnabled());
    EXPECT_TRUE (e.nextSnapshotButton.isEnabled());

    while (processor.canGoForward())
        processor.nextSnapshot();
    e.refreshFromProcessor();
    EXPECT_TRUE (e.previousSnapshotButton.isEnabled());
    EXPECT_FALSE (e.nextSnapshotButton.isEnabled());
    EXPECT_EQ (e.displayChords, processor.copyProgression());
}

TEST_F (EditorTimer, ACardDraggedIntoAnEdgeZoneScrollsTheTimeline)
{
    // Set before the editor is built, so that its timeline starts out long enough to scroll.
    processor.setLengthBars (16);
    makeEditor();
    auto& e = *editor;
    ASSERT_GT (e.maxScroll(), 100.0f);

    const auto left = (float) e.timelineArea.getX();
    const auto right = (float) e.timelineArea.getRight();
    // The zone reaches 60 pixels inwards from each edge, and the step grows by 16 pixels per 60 of
    // depth, held between 2.4 and 24. At left + 30 the depth is 30, so 8; at left - 30 it is 90,
    // so 24; at left - 200 the limit keeps it at 24. At left + 59 a depth of 1 would give 0.27 and
    // is raised to 2.4. Beyond the zone nothing moves.
    const struct { float dragX; float step; } cases[] {
        { left + 30.0f, -8.0f }, { left, -16.0f }, { left - 30.0f, -24.0f }, { left - 200.0f, -24.0f },
        { left + 59.0f, -2.4f }, { left + 61.0f, 0.0f }, { right - 30.0f, 8.0f }, { right + 40.0f, 24.0f },
    };

    e.reordering = true;

    for (const auto& c : cases)
    {
        e.scrollX = 500.0f;
        e.dragX = c.dragX;
        e.timerCallback();
        EXPECT_NEAR (e.scrollX, 500.0f + c.step, 1e-3f) << c.dragX - left;
        // Scrolling moves the cards under a pointer that stands still, so a scrolling tick also
        // finds the drop position anew. A tick that does not scroll leaves it at -1.
        EXPECT_EQ (e.dropIndex, std::abs (c.step) > 0.0f ? e.insertionIndexAtX (c.dragX) : -1);
        e.dropIndex = -1;
    }

    // A full step of 16 to the left would end at -14, so the scroll position is held at 0.
    e.scrollX = 2.0f;
    e.dragX = left;
    e.timerCallback();
    EXPECT_EQ (e.scrollX, 0.0f);

    // The drag position is still inside the edge zone, so only the missing reorder keeps the
    // timeline still.
    e.reordering = false;
    e.scrollX = 500.0f;
    e.timerCallback();
    EXPECT_EQ (e.scrollX, 500.0f);
}

// A tick where nothing changed, and one during a recording where only the clock's second is compared,
// allocate nothing and send no notification.
TEST_F (EditorTimer, AQuietTickAllocatesNothingAndNotifiesNobody)
{
    processor.hasTake = true;
    makeEditor();
    // The first tick brings the controls in line with the processor, so that the counted ones find
    // nothing to change.
    editor->timerCallback();

    NotificationCounter notifications (*editor);

    {
        const CountAllocations allocations;

        for (int i = 0; i < 100; ++i)
            editor->timerCallback();

        EXPECT_EQ (allocations.count(), 0);
    }

    EXPECT_EQ (notifications.count, 0);
    processor.recordState = Vorn::recordRecording;
    processor.recordedSeconds = 5.2;
    editor->timerCallback();
    // The start of a recording may notify, since the button's text and the layout change. What it
    // sent is the baseline for the ticks that follow.
    const auto afterRecordStart = notifications.count;

    {
        const CountAllocations allocations;

        for (int i = 0; i < 100; ++i)
        {
            // The time moves from 5.2 to 5.299, different in each tick but within the same second,
            // so the text stays at 00:05.
            processor.recordedSeconds = 5.2 + i * 0.001;
            editor->timerCallback();
        }

        EXPECT_EQ (allocations.count(), 0);
    }

    EXPECT_EQ (notifications.count, afterRecordStart);
    EXPECT_EQ (editor->recordButton.getButtonText(), "00:05");
}

// Shows that the counter does count; otherwise the zeros expected above would prove nothing.
TEST (EditorTimerAllocationCounter, SeesAnAllocation)
{
    const CountAllocations allocations;
    // At least two allocations: the vector object itself and the storage for its 100 numbers.
    auto text = std::make_unique<std::vector<int>> (100);
    EXPECT_GE (allocations.count(), 2);
}
