/*
 * Checks the pixel positions of the editor's controls and painted areas against one table, for the
 * plug-in and the standalone program, with the recorder idle and active. Each table row pairs an
 * expected rectangle with a function that reads the actual one from an editor, and expectLayout
 * adjusts the expected one to the mode under test. The tests only bring a processor and its editor
 * into a mode, by construction or by a timer callback, and then hand the editor over. A deliberate
 * layout change is therefore entered in the table, not in the tests.
 */
#include "EditorTestSupport.h"

#include <functional>
#include <string>
#include <vector>

using namespace VornEditorTest;
using Vorn::VornAudioProcessorEditor;
using Box = juce::Rectangle<int>;

namespace
{

// Where a component or area sits in the plug-in layout with the recorder idle; `shift` is how far it moves
// right while the recorder is armed or recording, and `standaloneX` its x without the SYNC button.
struct LayoutRow
{
    std::string name;
    // Reads the rectangle at the time of the call, so one constant table serves every editor the
    // tests create.
    std::function<Box (const VornAudioProcessorEditor&)> boundsOf;
    Box plugin;
    // The value 34 is what the record button gains in width, from 30 to 64 pixels; rows left at 0
    // must stay put.
    int shift = 0;
    // Minus one means the same x in both programs. The rows with a value lie 53 pixels further
    // left, the 48 of the SYNC button plus a gap of 5: keyBox goes from 314 to 261.
    int standaloneX = -1;
};

// A template because the controls have different types; all it needs from a member is getBounds().
template <typename Member>
std::function<Box (const VornAudioProcessorEditor&)> bounds (Member member)
{
    return [member] (const VornAudioProcessorEditor& e) { return (e.*member).getBounds(); };
}

std::function<Box (const VornAudioProcessorEditor&)> area (Box VornAudioProcessorEditor::*member)
{
    return [member] (const VornAudioProcessorEditor& e) { return e.*member; };
}

std::function<Box (const VornAudioProcessorEditor&)> panel (int index)
{
    return [index] (const VornAudioProcessorEditor& e) { return e.sectionPanelAreas[(size_t) index]; };
}

using E = VornAudioProcessorEditor;

// The shifted rows are the run between the record button and the tempo slider. Its last control,
// lengthUpButton, ends at 853 when idle and at 887 when shifted, still left of bpmSlider at 890,
// so nothing from there on has to move.
const std::vector<LayoutRow> layoutTable {
    { "headerArea", area (&E::headerArea), { 0, 0, 1140, 54 } },
    { "playButton", bounds (&E::playButton), { 130, 12, 30, 30 } },
    { "loopButton", bounds (&E::loopButton), { 203, 14, 48, 26 }, 34 },
    { "syncButton", bounds (&E::syncButton), { 256, 14, 48, 26 }, 34 },
    { "keyBox", bounds (&E::keyBox), { 314, 14, 58, 26 }, 34, 261 },
    { "scaleBox", bounds (&E::scaleBox), { 377, 14, 92, 26 }, 34, 324 },
    { "moodBox", bounds (&E::moodBox), { 474, 14, 156, 26 }, 34, 421 },
    { "phrasingBox", bounds (&E::phrasingBox), { 635, 14, 102, 26 }, 34, 582 },
    { "lengthArea", area (&E::lengthArea), { 743, 14, 110, 26 }, 34, 690 },
    { "lengthDownButton", bounds (&E::lengthDownButton), { 743, 14, 24, 26 }, 34, 690 },
    { "barsReadoutArea", area (&E::barsReadoutArea), { 767, 14, 62, 26 }, 34, 714 },
    { "lengthUpButton", bounds (&E::lengthUpButton), { 829, 14, 24, 26 }, 34, 776 },
    { "bpmSlider", bounds (&E::bpmSlider), { 890, 14, 128, 26 } },
    { "cpuReadoutArea", area (&E::cpuReadoutArea), { 1026, 16, 58, 22 } },
    { "settingsButton", bounds (&E::settingsButton), { 1092, 12, 30, 30 } },
    { "stylePanelArea", area (&E::stylePanelArea), { 18, 64, 1104, 38 } },
    { "playStyleBox", bounds (&E::playStyleBox), { 66, 69, 116, 28 } },
    { "arpPatternBox", bounds (&E::arpPatternBox), { 242, 69, 116, 28 } },
    { "rerollPatternButton", bounds (&E::rerollPatternButton), { 363, 69, 28, 28 } },
    { "bassStyleBox", bounds (&E::bassStyleBox), { 435, 69, 98, 28 } },
    { "toplineBox", bounds (&E::toplineBox), { 593, 69, 90, 28 } },
    { "energyArcBox", bounds (&E::energyArcBox), { 721, 69, 96, 28 } },
    { "octaveArea", area (&E::octaveArea), { 855, 69, 84, 28 } },
    { "octaveDownButton", bounds (&E::octaveDownButton), { 855, 69, 25, 28 } },
    { "octaveReadoutArea", area (&E::octaveReadoutArea), { 880, 69, 34, 28 } },
    { "octaveUpButton", bounds (&E::octaveUpButton), { 914, 69, 25, 28 } },
    { "previousSnapshotButton", bounds (&E::previousSnapshotButton), { 1014, 69, 26, 28 } },
    { "snapshotReadoutArea", area (&E::snapshotReadoutArea), { 1040, 69, 46, 28 } },
    { "nextSnapshotButton", bounds (&E::nextSnapshotButton), { 1086, 69, 26, 28 } },
    { "timelineArea", area (&E::timelineArea), { 18, 112, 1104, 366 } },
    { "lowerArea", area (&E::lowerArea), { 18, 498, 1104, 152 } },
    { "generatePanel", panel (0), { 24, 504, 176, 140 } },
    { "knobPanel", panel (1), { 208, 504, 376, 140 } },
    { "instrumentPanel", panel (2), { 592, 504, 276, 140 } },
    { "exportPanel", panel (3), { 876, 504, 240, 140 } },
    { "generateButton", bounds (&E::generateButton), { 36, 536, 152, 42 } },
    { "mutateButton", bounds (&E::mutateButton), { 36, 586, 152, 38 } },
    { "spiceKnob", bounds (&E::spiceKnob), { 229, 532, 66, 66 } },
    { "spreadKnob", bounds (&E::spreadKnob), { 318, 532, 66, 66 } },
    { "motionKnob", bounds (&E::motionKnob), { 407, 532, 66, 66 } },
    { "feelKnob", bounds (&E::feelKnob), { 496, 532, 66, 66 } },
    { "spaceKnob", bounds (&E::spaceKnob), { 781, 532, 66, 66 } },
    { "presetBox", bounds (&E::presetBox), { 604, 552, 160, 32 } },
    { "clearButton", bounds (&E::clearButton), { 1060, 512, 46, 17 } },
    { "exportButton", bounds (&E::exportButton), { 1027, 537, 76, 38 } },
    { "dragAllHandle", bounds (&E::dragAllHandle), { 889, 537, 130, 38 } },
    { "dragChordsHandle", bounds (&E::dragChordsHandle), { 888, 586, 69, 34 } },
    { "dragBassHandle", bounds (&E::dragBassHandle), { 961, 586, 69, 34 } },
    { "dragTopHandle", bounds (&E::dragTopHandle), { 1034, 586, 70, 34 } },
    { "updateOverlay", bounds (&E::updateOverlay), { 0, 0, 1140, 660 } },
};

void expectLayout (const VornAudioProcessorEditor& editor, bool standalone, bool recorderActive)
{
    for (const auto& row : layoutTable)
    {
        // A hidden button's bounds carry no meaning, so they are not compared.
        if (standalone && row.name == "syncButton")
            continue;

        auto expected = row.plugin;

        // The standalone x replaces the plug-in x and must be set before the shift is added:
        // keyBox with the recorder armed is expected at 261 + 34 = 295.
        if (standalone && row.standaloneX >= 0)
            expected.setX (row.standaloneX);

        if (recorderActive)
            expected.translate (row.shift, 0);

        EXPECT_EQ (row.boundsOf (editor), expected) << row.name;
    }

    // Kept out of the table because this button changes its y, width and height and not just its
    // x.
    const auto recordBounds = recorderActive ? Box (166, 14, 64, 26) : Box (166, 12, 30, 30);
    EXPECT_EQ (editor.recordButton.getBounds(), recordBounds);
}

} // namespace

using EditorLayout = EditorFixture;

TEST_F (EditorLayout, ThePluginLayoutHoldsEveryRectangle)
{
    makeEditor();
    // Stops the test here if SYNC is hidden, since the rectangles below would then all be judged
    // against the wrong layout.
    ASSERT_TRUE (editor->syncButton.isVisible());
    expectLayout (*editor, false, false);
}

TEST_F (EditorLayout, TheRecorderWidensTheRecordButtonAndShiftsTheHeader)
{
    for (const auto state : { Vorn::recordArmed, Vorn::recordRecording })
    {
        SCOPED_TRACE (state);
        // Set before the editor is made, so the first check covers the layout built at
        // construction; the two later ones cover an existing editor that follows a state change
        // through its timer callback.
        processor.recordState = state;
        makeEditor();
        expectLayout (*editor, false, true);

        processor.recordState = Vorn::recordIdle;
        editor->timerCallback();
        expectLayout (*editor, false, false);

        processor.recordState = state;
        editor->timerCallback();
        expectLayout (*editor, false, true);
    }
}

TEST_F (EditorLayout, TheStandaloneProgramHidesSyncAndUsesItsLayout)
{
    // The AudioProcessor constructor takes its wrapper type from this setting, so it has to come
    // before the processor is constructed.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    {
        Vorn::VornAudioProcessor standaloneProcessor;
        // Put back as soon as the processor exists, so that processors made by later tests do not
        // become standalone too.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        Vorn::VornAudioProcessorEditor standaloneEditor (standaloneProcessor);
        EXPECT_TRUE (standaloneEditor.isStandalone());
        EXPECT_FALSE (standaloneEditor.syncButton.isVisible());
        expectLayout (standaloneEditor, true, false);

        standaloneProcessor.recordState = Vorn::recordArmed;
        standaloneEditor.timerCallback();
        expectLayout (standaloneEditor, true, true);
    }
}
