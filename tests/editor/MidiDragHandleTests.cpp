/*
 * Drives a MIDI drag handle with hand-made mouse events and checks when a drag starts, which file
 * it carries and when it ends. The fixture swaps the handle's startExternalDrag callback, so a
 * drag lands in draggedFiles and its completion callback waits in finishDrag until a test calls
 * it. A test calls useHandle first, because press and moveBy use the handle it creates, and then
 * press before moveBy. The lane test reads the written files back and compares notes, track name
 * and end tick.
 */
#include "ExportTestSupport.h"
#include "MidiDragHandleComponent.h"
#include "ThemePalette.h"
#include "VornAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

namespace
{

// Both points are in target's own coordinates. JUCE measures the drag distance from pressedAt, so
// a drag event has to carry the original press point. The last argument marks the mouse as dragged
// just when the two points differ.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> pressedAt, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, pressedAt, now, 1, position != pressedAt };
}

// A handle whose system drag is recorded instead of started.
struct DragHandle : ::testing::Test
{
    // googletest builds a new fixture for each test, so the folders and the performance are set up
    // again every time.
    DragHandle()
    {
        emptyExportFolders();
        usePerformance (processor);
    }

    // Replaces the previous handle, so no press or drag state carries over. draggedFiles is left
    // alone, which is why tests that loop over several handles clear it themselves.
    void useHandle (int lane)
    {
        handle = std::make_unique<MidiDragHandleComponent> (processor, lane, "H", theme::laneChords, lane != laneAll);
        handle->setBounds (0, 0, 90, 30);
        // The lambda stores this, which is valid for as long as the handle lives because the
        // fixture owns the handle. The return value tells the handle whether the system drag
        // began. A newer drag overwrites finishDrag, so just the latest one can be finished.
        handle->startExternalDrag = [this] (const juce::File& file, std::function<void()> finished)
        {
            draggedFiles.push_back (file);
            finishDrag = std::move (finished);
            return systemDragStarts;
        };
    }

    void press() { handle->mouseDown (mouseAt (*handle, pressPoint, pressPoint)); }
    // The offset counts from the press point, not from the previous move: moveBy (5, 0) and then
    // moveBy (30, 4) put the pointer at (45, 15) and then (70, 19).
    void moveBy (float dx, float dy) { handle->mouseDrag (mouseAt (*handle, pressPoint, pressPoint + juce::Point<float> (dx, dy))); }

    VornAudioProcessor processor;
    // Declared after the processor it is built with, so it is destroyed before it.
    std::unique_ptr<MidiDragHandleComponent> handle;
    std::vector<juce::File> draggedFiles;
    std::function<void()> finishDrag;
    // The answer of the replaced callback; false plays a system that refuses the drag.
    bool systemDragStarts = true;
    const juce::Point<float> pressPoint { 40.0f, 15.0f };
};
} // namespace

TEST (DragHandles, TheEditorHasTheFourHandlesInOrder)
{
    VornAudioProcessor processor;
    VornAudioProcessorEditor editor (processor);

    // The rows refer to the editor's own components, so the checks read the handles as the editor
    // set them up.
    const struct { MidiDragHandleComponent& handle; const char* label; int lane; juce::Colour colour; bool laneHandle; } cases[] {
        { editor.dragAllHandle, "DRAG MIDI", laneAll, theme::accentLight, false },
        { editor.dragChordsHandle, "CHORDS", laneChords, theme::laneChords, true },
        { editor.dragBassHandle, "BASS", laneBass, theme::laneBass, true },
        { editor.dragTopHandle, "TOP", laneTopline, theme::laneTopline, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.handle.label, juce::String (c.label));
        EXPECT_EQ (c.handle.lane, c.lane) << c.label;
        EXPECT_EQ (c.handle.colour, c.colour) << c.label;
        EXPECT_EQ (c.handle.laneHandle, c.laneHandle) << c.label;
        EXPECT_FALSE (c.handle.hovered || c.handle.dragging) << c.label;
        EXPECT_FALSE (c.handle.getWantsKeyboardFocus()) << c.label;
        EXPECT_EQ (c.handle.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor)) << c.label;
    }
}

// The limit applies to the distance in any direction. After rounding, (2, 2) counts as 3 and stays
// a press, while (3, 2) counts as 4 and drags.
TEST_F (DragHandle, MovesOfThreePixelsStartNothingAndFourStartADrag)
{
    // The distance is rounded: (2, 2) is 2.83 and (3, 2) is 3.61.
    const struct { float dx, dy; bool starts; } cases[] {
        { 3, 0, false }, { 0, -3, false }, { 2, 2, false }, { 4, 0, true }, { 0, 4, true }, { 3, 2, true },
    };

    for (const auto& c : cases)
    {
        useHandle (laneAll);
        draggedFiles.clear();
        press();
        moveBy (c.dx, c.dy);
        EXPECT_EQ (draggedFiles.size(), c.starts ? 1u : 0u) << c.dx << ", " << c.dy;
        EXPECT_EQ (handle->dragging, c.starts) << c.dx << ", " << c.dy;
    }
}

TEST_F (DragHandle, EachLaneDragsItsOwnFileOfThePerformanceOrTheTake)
{
    // Picks a lane's notes by pitch, since each lane uses its own pitches in the test data. The
    // order is kept because the vectors are later compared element by element.
    const auto onLane = [] (const std::vector<WrittenNote>& all, const std::vector<int>& pitches)
    {
        std::vector<WrittenNote> kept;
        for (const auto& n : all)
            if (std::find (pitches.begin(), pitches.end(), n.pitch) != pitches.end())
                kept.push_back (n);
        return kept;
    };

    // The end ticks are bars times 4 beats times 960 ticks: 8 bars give 30720 and 4 bars give
    // 15360. The last row expects an empty lane to be written all the same, at the full length of
    // the take.
    const struct { int lane; bool take; const char* name; const char* track; std::vector<WrittenNote> notes; double end; } cases[] {
        { laneAll, false, "VORN_All_92bpm_8bars.mid", "VORN - All", performanceWritten, 30720.0 },
        { laneChords, false, "VORN_Chords_92bpm_8bars.mid", "VORN - Chords", onLane (performanceWritten, { 60 }), 30720.0 },
        { laneBass, false, "VORN_Bass_92bpm_8bars.mid", "VORN - Bass", onLane (performanceWritten, { 36 }), 30720.0 },
        { laneTopline, false, "VORN_Topline_92bpm_8bars.mid", "VORN - Topline", onLane (performanceWritten, { 72 }), 30720.0 },
        { laneAll, true, "VORN_All_92bpm_4bars.mid", "VORN - All", takeWritten, 15360.0 },
        { laneChords, true, "VORN_Chords_92bpm_4bars.mid", "VORN - Chords", onLane (takeWritten, { 64 }), 15360.0 },
        { laneBass, true, "VORN_Bass_92bpm_4bars.mid", "VORN - Bass", onLane (takeWritten, { 40 }), 15360.0 },
        { laneTopline, true, "VORN_Topline_92bpm_4bars.mid", "VORN - Topline", {}, 15360.0 },
    };

    for (const auto& c : cases)
    {
        // The source is set anew for each row, so a row does not depend on the one before it.
        if (c.take)
            useTake (processor);
        else
            processor.clearTake();

        useHandle (c.lane);
        draggedFiles.clear();
        press();
        moveBy (6, 0);

        // Stops the test here when nothing was dragged, because the next lines read element 0.
        ASSERT_EQ (draggedFiles.size(), 1u) << c.name;
        EXPECT_EQ (draggedFiles[0], dragFolder().getChildFile (c.name));

        const auto contents = readMidiFile (draggedFiles[0]);
        ASSERT_TRUE (contents.readable) << c.name;
        EXPECT_EQ (contents.trackName, juce::String (c.track)) << c.name;
        EXPECT_EQ (contents.notes, c.notes) << c.name;
        EXPECT_EQ (contents.endOfTrackTick, c.end) << c.name;
    }
}

TEST_F (DragHandle, NoDragStartsWhenTheFileCannotBeWritten)
{
    // A temporary folder that is a plain file: the VORN folder cannot be made inside it.
    const auto blocked = testRoot().getChildFile ("plain-file");
    // Checked before the temporary folder is redirected, so a failure here leaves the setting
    // untouched.
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    useTemporaryFolder (blocked);

    useHandle (laneChords);
    press();
    moveBy (10, 0);

    // The redirection is not part of the fixture, so the usual folder is put back by hand for the
    // tests that follow.
    useTemporaryFolder (temporaryFolder());
    EXPECT_TRUE (draggedFiles.empty());
    EXPECT_FALSE (handle->dragging);
}

TEST_F (DragHandle, ADragLastsUntilTheSystemDragEndsAndWritesOncePerPress)
{
    useHandle (laneBass);
    press();
    // Three moves of one press, all past the threshold, give one file: the first starts the drag
    // and the other two find it running.
    moveBy (5, 0);
    moveBy (30, 4);
    moveBy (60, 8);
    EXPECT_EQ (draggedFiles.size(), 1u);
    EXPECT_TRUE (handle->dragging);

    // Plays the end of the system drag, which is what clears dragging here.
    finishDrag();
    EXPECT_FALSE (handle->dragging);

    press();
    moveBy (0, 5);
    EXPECT_EQ (draggedFiles.size(), 2u);
    // Releasing the button ends the drag too, without the completion callback having been called.
    handle->mouseUp (mouseAt (*handle, pressPoint, pressPoint));
    EXPECT_FALSE (handle->dragging);

    // A drag the system refuses ends at once; the next move of the same press may try again.
    systemDragStarts = false;
    press();
    moveBy (5, 0);
    EXPECT_FALSE (handle->dragging);
    moveBy (6, 0);
    // Two files from the earlier presses plus two refused attempts: the callback records the file
    // before it answers, so refusals count as well.
    EXPECT_EQ (draggedFiles.size(), 4u);
}

TEST_F (DragHandle, HoverFollowsTheMouseAndAPressClearsDragging)
{
    useHandle (laneAll);
    handle->mouseEnter (mouseAt (*handle, pressPoint, pressPoint));
    EXPECT_TRUE (handle->hovered);
    handle->mouseExit (mouseAt (*handle, pressPoint, pressPoint));
    EXPECT_FALSE (handle->hovered);

    press();
    moveBy (5, 0);
    ASSERT_TRUE (handle->dragging);
    // A second press with no release in between, as when the end of a drag was missed: it must
    // start from a clear state.
    press();
    EXPECT_FALSE (handle->dragging);
}
