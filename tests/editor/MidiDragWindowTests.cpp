/*
 * Drags a MIDI handle out of the program with the real pointer and checks the file that another
 * process receives. DropTarget starts that process and follows it through a text report, which is
 * polled for "ready", "over" and "path " lines. The order matters: the target must be ready before
 * the drag starts, and must accept before the button is released. Each test then compares the
 * reported path with the expected file name and reads the file back to compare its notes.
 */
#include "ExportTestSupport.h"
#include "MidiDragHandleComponent.h"
#include "ThemePalette.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

namespace
{

// Our own XDND drop target, a separate program on its own X connection.
class DropTarget
{
public:
    // An old report is deleted before the program starts, otherwise a "ready" left from an earlier
    // run could be taken for the new one. The stream flags are 0 because the report file, not the
    // program's output, carries the answers.
    explicit DropTarget (juce::Rectangle<int> area)
    {
        report.deleteFile();
        started = process.start (juce::StringArray { VORN_XDND_DROP_TARGET, report.getFullPathName(),
                                                     juce::String (area.getX()), juce::String (area.getY()),
                                                     juce::String (area.getWidth()), juce::String (area.getHeight()), "15" },
                                 0);
    }

    ~DropTarget()
    {
        // The program is stopped before the report is deleted, so that it cannot write the file
        // again afterwards.
        if (process.isRunning())
            process.kill();

        report.deleteFile();
    }

    // A program that failed to start gives false at once instead of using up the five seconds.
    bool waitUntilReady() { return started && pumpUntil ([&] { return report.loadFileAsString().startsWith ("ready"); }, 5000); }

    // True once the target has told the dragging window that it takes the drop.
    bool waitUntilAccepting() { return pumpUntil ([&] { return report.loadFileAsString().contains ("over"); }, 5000); }

    // The paths of the drop, once the target has taken one.
    juce::StringArray waitForDroppedPaths()
    {
        juce::StringArray paths;

        pumpUntil ([&]
        {
            juce::StringArray lines;
            lines.addLines (report.loadFileAsString());
            // Each poll reads the whole report again, so the list is rebuilt from nothing. A line
            // "path /tmp/a.mid" adds "/tmp/a.mid". If no such line comes in time, the list
            // returned is empty and the caller's comparison fails.
            paths.clear();

            for (const auto& line : lines)
                if (line.startsWith ("path "))
                    paths.add (line.fromFirstOccurrenceOf ("path ", false, false));

            return ! paths.isEmpty();
        }, 5000);

        return paths;
    }

private:
    juce::File report { testRoot().getChildFile ("drop-report.txt") };
    juce::ChildProcess process;
    bool started = false;
};

// Gives each test empty export folders and a processor with a performance. The handle is left to
// the test, since lane and label differ.
struct RealDrag : ::testing::Test
{
    RealDrag()
    {
        emptyExportFolders();
        usePerformance (processor);
    }

    // A test stopped half way must not leave the button held for the next one.
    ~RealDrag() override { xdotool ({ "mouseup", "1" }); }

    // Presses on the handle, moves past the threshold, carries the pointer over the target and releases.
    void dragOnto (MidiDragHandleComponent& handle, DropTarget& target, juce::Point<int> drop)
    {
        // The handle becomes a small window of its own at a known place. The assertions below
        // return from this function only, so after a failure the calling test still goes on to its
        // own checks.
        handle.setBounds (handleArea);
        handle.addToDesktop (0);
        handle.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return handle.isShowing() && handle.getScreenBounds() == handleArea; }, 3000));

        const auto start = handleArea.getCentre();
        const auto move = [] (juce::Point<int> p) { return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }); };

        ASSERT_TRUE (move (start));
        ASSERT_TRUE (pumpUntil ([&] { return handle.isMouseOver(); }, 3000)) << "the pointer never reached the handle";
        ASSERT_TRUE (xdotool ({ "mousedown", "1" }));
        // Six pixels, from (145, 115) to (151, 115), are enough to start the drag. The flag is
        // awaited before the pointer goes further.
        ASSERT_TRUE (move (start + juce::Point<int> (6, 0)));
        ASSERT_TRUE (pumpUntil ([&] { return handle.dragging; }, 2000));
        // For a drop at (620, 160) the pointer passes (382, 137) and (615, 160) before it arrives,
        // so the target sees movement inside its area and not just one jump.
        ASSERT_TRUE (move ((start + drop) / 2));
        ASSERT_TRUE (move (drop - juce::Point<int> (5, 0)));
        ASSERT_TRUE (move (drop));
        // Release only once the answer has reached the dragging window, or the drop is refused.
        ASSERT_TRUE (target.waitUntilAccepting());
        ASSERT_TRUE (catchUpWithDisplay());
        ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    }

    VornAudioProcessor processor;
    // The two areas lie apart: the handle ends at x = 190 and the target begins at x = 500.
    const juce::Rectangle<int> handleArea { 100, 100, 90, 30 };
    const juce::Rectangle<int> targetArea { 500, 80, 240, 160 };
};
} // namespace

TEST_F (RealDrag, TheDropTargetReceivesTheWrittenLaneFile)
{
    DropTarget target (targetArea);
    ASSERT_TRUE (target.waitUntilReady());

    MidiDragHandleComponent handle (processor, laneChords, "CHORDS", theme::laneChords, true);
    dragOnto (handle, target, targetArea.getCentre());

    const auto paths = target.waitForDroppedPaths();
    const auto expected = dragFolder().getChildFile ("VORN_Chords_92bpm_8bars.mid");
    ASSERT_EQ (paths, juce::StringArray (expected.getFullPathName()));

    const auto contents = readMidiFile (juce::File (paths[0]));
    ASSERT_TRUE (contents.readable);
    EXPECT_EQ (contents.trackName, "VORN - Chords");
    // The handle carries the chords lane only, so just the first of the performance's expected
    // notes may be in the file.
    EXPECT_EQ (contents.notes, std::vector<WrittenNote> { performanceWritten[0] });
    EXPECT_TRUE (pumpUntil ([&] { return ! handle.dragging; }, 2000));
}

TEST_F (RealDrag, TheMainHandleDropsTheTake)
{
    // The performance from the constructor is still there. The "4bars" in the expected name,
    // against 8 for the performance, shows that the take was chosen.
    useTake (processor);
    DropTarget target (targetArea);
    ASSERT_TRUE (target.waitUntilReady());

    MidiDragHandleComponent handle (processor, laneAll, "DRAG MIDI", theme::accentLight, false);
    // The drop point moves to (650, 180), off the centre but still within the target.
    dragOnto (handle, target, targetArea.getCentre() + juce::Point<int> (30, 20));

    const auto paths = target.waitForDroppedPaths();
    const auto expected = dragFolder().getChildFile ("VORN_All_92bpm_4bars.mid");
    ASSERT_EQ (paths, juce::StringArray (expected.getFullPathName()));
    EXPECT_EQ (readMidiFile (expected).notes, takeWritten);
}
