/*
 * Checks how the editor looks and is wired immediately after it is built, before a user touches
 * it. Most tests first give the processor unusual values, then create the editor and compare its
 * controls with tables of expected texts, ids, ranges and selections, reaching the controls
 * through pointers to members. One test leaves the processor at its defaults and covers the drag
 * handles and the opposite button states. The remaining two show that opening and closing the
 * editor leaves the processor's saved state alone, and that the test process uses a home directory
 * of its own.
 */
#include "EditorTestSupport.h"
#include "TestHome.h"

#include "ChordVocabulary.h"
#include "PreviewSynth.h"
#include "ThemePalette.h"

#include <cstdlib>
#include <functional>
#include <vector>

using namespace VornEditorTest;
using Vorn::VornAudioProcessorEditor;

namespace
{

// Settings that differ from every default, so that each control shows it read the processor.
void useNonDefaultSettings (Vorn::VornAudioProcessor& p)
{
    // Values are indexes from zero, and the boxes show them as ids from one: key 3 must appear as
    // id 4, "Eb", and mood 7 as id 8.
    p.key = 3;
    p.scale = 2;
    p.mood = 7;
    p.phrasing = 1;
    p.lengthBars = 5;
    p.spice = 0.71f;
    p.spread = 0.22f;
    p.space = 0.33f;
    p.playStyle = 3;
    p.arpPattern = 5;
    p.bassStyle = 2;
    p.toplineMode = 3;
    p.energyArc = 1;
    p.motion = 0.84f;
    p.feel = 0.16f;
    p.octaveShift = -1;
    p.playing = true;
    p.loopEnabled = false;
    p.hostSync = false;
    p.bpm = 133.0;
    // The armed state and the take below make the record button light up and the clear button
    // appear, both of which are off by default.
    p.recordState = Vorn::recordArmed;
    p.hasTake = true;
    p.setPreset (4);
}

// The serialised state as bytes, so a single comparison covers everything the processor saves.
juce::MemoryBlock savedState (Vorn::VornAudioProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

// Collects the texts and checks on the way that the ids run 1, 2, 3 without gaps. The relation
// between an id and the processor's value depends on that.
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
    {
        EXPECT_EQ (box.getItemId (i), i + 1) << box.getItemText (i);
        texts.add (box.getItemText (i));
    }

    return texts;
}

// Builds the expected list by asking the naming function for each value from 0 to count - 1, so
// the table does not repeat names that the box should take from the same source.
template <typename NameOf>
juce::StringArray namesOf (int count, NameOf nameOf)
{
    juce::StringArray names;

    for (int value = 0; value < count; ++value)
        names.add (juce::String (nameOf (value)));

    return names;
}

// The pointer to member lets the table name a control without holding an editor; it is applied to
// the actual editor inside the loop.
struct ButtonRow
{
    juce::TextButton VornAudioProcessorEditor::*member;
    const char* text;
    const char* componentID;
    const char* tooltip;
    // Whether a click flips the button's state by itself. Where this is false, a lit button must
    // have been set by the editor's own code.
    bool toggles;
};

struct BoxRow
{
    juce::ComboBox VornAudioProcessorEditor::*member;
    juce::StringArray items;
    // One more than the processor's index, so it can be compared with useNonDefaultSettings.
    int selectedId;
};

struct KnobRow
{
    juce::Slider VornAudioProcessorEditor::*member;
    const char* componentID;
    double value;
};

} // namespace

using EditorControls = EditorFixture;

TEST_F (EditorControls, EveryButtonHasItsTextIdTooltipAndState)
{
    // Must come before makeEditor, since the test asks what the editor reads while it is being
    // built.
    useNonDefaultSettings (processor);
    makeEditor();
    auto& e = *editor;

    const std::vector<ButtonRow> rows {
        { &VornAudioProcessorEditor::playButton, "", "play_dish_btn", "Play / Stop Phrase (Space)", true },
        { &VornAudioProcessorEditor::recordButton, "", "rec_dish_btn",
          "Record Live MIDI Performance (starts on first key/chord played; drag out when done)", false },
        { &VornAudioProcessorEditor::loopButton, "LOOP", "", "Toggle Loop Playback", true },
        { &VornAudioProcessorEditor::syncButton, "SYNC", "",
          "Host Sync: follow DAW playhead & tempo (turn OFF to jam freely while DAW plays/records)", true },
        { &VornAudioProcessorEditor::lengthDownButton, "-", "", "", false },
        { &VornAudioProcessorEditor::lengthUpButton, "+", "", "", false },
        { &VornAudioProcessorEditor::settingsButton, "", "settings_btn", "Settings, MIDI Export & Dev Tools", false },
        { &VornAudioProcessorEditor::rerollPatternButton, "", "reroll_pattern_btn",
          "Re-roll broken roll / arpeggio / strum pattern (keeps chords unchanged)", false },
        { &VornAudioProcessorEditor::octaveDownButton, "-", "", "Shift all chords down 1 octave (-2 to +2)", false },
        { &VornAudioProcessorEditor::octaveUpButton, "+", "", "Shift all chords up 1 octave (-2 to +2)", false },
        { &VornAudioProcessorEditor::previousSnapshotButton, "<", "", "Previous Progression Snapshot", false },
        { &VornAudioProcessorEditor::nextSnapshotButton, ">", "", "Next Progression Snapshot", false },
        { &VornAudioProcessorEditor::generateButton, "GENERATE", "generate_btn", "", false },
        { &VornAudioProcessorEditor::mutateButton, "MUTATE", "mutate_btn", "", false },
        { &VornAudioProcessorEditor::exportButton, "EXPORT", "export_btn", "", false },
        { &VornAudioProcessorEditor::clearButton, "CLEAR", "clear_rec_btn",
          "Clear recorded MIDI take and switch back to dragging the timeline progression", false },
    };

    for (const auto& row : rows)
    {
        auto& button = e.*row.member;
        // Both parts are needed to identify a row, because the icon buttons have no text and
        // others have no component id.
        SCOPED_TRACE (row.text + juce::String ("/") + row.componentID);
        EXPECT_EQ (button.getButtonText(), row.text);
        EXPECT_EQ (button.getComponentID(), row.componentID);
        EXPECT_EQ (button.getTooltip(), row.tooltip);
        EXPECT_EQ (button.getClickingTogglesState(), row.toggles);
        // The buttons refuse the focus so that clicking one does not take key presses away from
        // the editor, which does want it.
        EXPECT_FALSE (button.getWantsKeyboardFocus());
        EXPECT_EQ (button.getParentComponent(), &e);
    }

    EXPECT_TRUE (e.playButton.getToggleState());
    // Lit although the button does not toggle itself: this follows from the armed record state set
    // above.
    EXPECT_TRUE (e.recordButton.getToggleState());
    EXPECT_FALSE (e.loopButton.getToggleState());
    EXPECT_FALSE (e.syncButton.getToggleState());
    EXPECT_TRUE (e.syncButton.isVisible());
    EXPECT_TRUE (e.clearButton.isVisible());
    EXPECT_FALSE (e.updateOverlay.isVisible());
    // Above every control; only the tooltip window floats over it.
    EXPECT_EQ (e.getIndexOfChildComponent (&e.updateOverlay), e.getNumChildComponents() - 2);
    // Children with higher indexes are in front, so the last index is the topmost component.
    EXPECT_EQ (e.getIndexOfChildComponent (&e.tooltipWindow), e.getNumChildComponents() - 1);
    // Starts at the processor's value, not at zero, so a first drag has a true starting point to
    // compare with.
    EXPECT_FLOAT_EQ (e.spiceAtDragStart, 0.71f);
    EXPECT_EQ (e.getWidth(), 1140);
    EXPECT_EQ (e.getHeight(), 660);
    EXPECT_EQ (&e.getLookAndFeel(), &e.lookAndFeel);
    EXPECT_EQ (e.lookAndFeel.menuParent.getComponent(), &e);
    EXPECT_TRUE (e.getWantsKeyboardFocus());
    EXPECT_TRUE (e.isTimerRunning());
    // In milliseconds, so the timer fires about thirty times a second.
    EXPECT_EQ (e.getTimerInterval(), 33);
}

TEST_F (EditorControls, EveryComboBoxHasItsItemsAndTheProcessorsValue)
{
    useNonDefaultSettings (processor);
    makeEditor();
    auto& e = *editor;

    // The last number in each row is the value from useNonDefaultSettings plus one, for instance
    // play style 3 as id 4 and preset 4 as id 5.
    const std::vector<BoxRow> rows {
        { &VornAudioProcessorEditor::keyBox,
          { "C", "C# / Db", "D", "Eb", "E", "F", "F# / Gb", "G", "Ab", "A", "Bb", "B" }, 4 },
        { &VornAudioProcessorEditor::scaleBox, { "Auto (Mood)", "Major", "Minor", "Dorian", "Phrygian", "Lydian" }, 3 },
        { &VornAudioProcessorEditor::moodBox, namesOf (12, Vorn::moodName), 8 },
        { &VornAudioProcessorEditor::phrasingBox, { "Simple (1/bar)", "Syncopated", "Cinematic", "Groove" }, 2 },
        { &VornAudioProcessorEditor::playStyleBox, namesOf (6, Vorn::playStyleName), 4 },
        { &VornAudioProcessorEditor::arpPatternBox, namesOf (7, Vorn::arpPatternName), 6 },
        { &VornAudioProcessorEditor::bassStyleBox, namesOf (4, Vorn::bassStyleName), 3 },
        { &VornAudioProcessorEditor::toplineBox, namesOf (4, Vorn::toplineModeName), 4 },
        { &VornAudioProcessorEditor::energyArcBox, namesOf (5, Vorn::energyArcName), 2 },
        { &VornAudioProcessorEditor::presetBox, namesOf (8, Vorn::presetName), 5 },
    };

    for (const auto& row : rows)
    {
        // Binds the row's member pointer to this editor, giving a reference to the real box.
        auto& box = e.*row.member;
        SCOPED_TRACE (row.items[0]);
        EXPECT_EQ (itemsOf (box), row.items);
        EXPECT_EQ (box.getSelectedId(), row.selectedId);
        EXPECT_TRUE (box.getComponentID().isEmpty());
        EXPECT_TRUE (box.getTooltip().isEmpty());
        EXPECT_FALSE (box.getWantsKeyboardFocus());
        EXPECT_TRUE (box.isVisible());
    }
}

TEST_F (EditorControls, TheKnobsAndTheTempoSliderAreSetUpWithTheProcessorsValues)
{
    useNonDefaultSettings (processor);
    makeEditor();
    auto& e = *editor;

    const std::vector<KnobRow> rows {
        { &VornAudioProcessorEditor::spiceKnob, "spice_knob", 0.71 },
        { &VornAudioProcessorEditor::spreadKnob, "spread_knob", 0.22 },
        { &VornAudioProcessorEditor::motionKnob, "motion_knob", 0.84 },
        { &VornAudioProcessorEditor::feelKnob, "feel_knob", 0.16 },
        { &VornAudioProcessorEditor::spaceKnob, "space_knob", 0.33 },
    };

    for (const auto& row : rows)
    {
        auto& knob = e.*row.member;
        SCOPED_TRACE (row.componentID);
        EXPECT_EQ (knob.getComponentID(), row.componentID);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_DOUBLE_EQ (knob.getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ (knob.getMaximum(), 1.0);
        EXPECT_DOUBLE_EQ (knob.getInterval(), 0.01);
        // The processor stores floats, and 0.71f is not exactly the double 0.71, so an exact
        // comparison would fail for reasons that do not matter.
        EXPECT_NEAR (knob.getValue(), row.value, 1e-6);
        EXPECT_TRUE (knob.getTooltip().isEmpty());
        EXPECT_FALSE (knob.getWantsKeyboardFocus());
        EXPECT_TRUE (knob.isVisible());
    }

    auto& bpm = e.bpmSlider;
    EXPECT_EQ (bpm.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_DOUBLE_EQ (bpm.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ (bpm.getMaximum(), 999.0);
    EXPECT_DOUBLE_EQ (bpm.getInterval(), 1.0);
    // The slider is skewed: the middle of its track gives 120, where an even scale from 20 to 999
    // would give 509.5. Common tempos thus get more of the travel.
    EXPECT_NEAR (bpm.proportionOfLengthToValue (0.5), 120.0, 1e-6);
    EXPECT_FALSE (bpm.getSliderSnapsToMousePosition());
    EXPECT_EQ (bpm.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (bpm.getTextBoxWidth(), 64);
    EXPECT_EQ (bpm.getTextBoxHeight(), 22);
    EXPECT_TRUE (bpm.isTextBoxEditable());
    EXPECT_EQ (bpm.getTextValueSuffix(), " BPM");
    EXPECT_DOUBLE_EQ (bpm.getValue(), 133.0);
    EXPECT_FALSE (bpm.getWantsKeyboardFocus());

    // The tempo's text box wears the theme: its own text colour, no box drawn around it.
    const auto* textBox = [&bpm]() -> const juce::Label*
    {
        for (auto* child : bpm.getChildren())
            if (auto* label = dynamic_cast<const juce::Label*> (child))
                return label;
        return nullptr;
    }();
    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), Vorn::theme::textSecondary);
    // Zero alpha makes the outline invisible whatever its colour.
    EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId).getAlpha(), 0);
}

TEST_F (EditorControls, TheDragHandlesCarryTheirLanesLabelsAndColours)
{
    // The processor keeps its defaults here, which the last four checks of this test rely on.
    makeEditor();
    auto& e = *editor;

    // The flag laneHandle separates the handles for one lane from the one that drags everything.
    struct Row { Vorn::MidiDragHandleComponent* handle; int lane; const char* label; juce::Colour colour; bool laneHandle; };
    const Row rows[] {
        { &e.dragAllHandle, Vorn::laneAll, "DRAG MIDI", Vorn::theme::accentLight, false },
        { &e.dragChordsHandle, Vorn::laneChords, "CHORDS", Vorn::theme::laneChords, true },
        { &e.dragBassHandle, Vorn::laneBass, "BASS", Vorn::theme::laneBass, true },
        { &e.dragTopHandle, Vorn::laneTopline, "TOP", Vorn::theme::laneTopline, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        EXPECT_EQ (row.handle->lane, row.lane);
        EXPECT_EQ (row.handle->label, row.label);
        EXPECT_EQ (row.handle->colour, row.colour);
        EXPECT_EQ (row.handle->laneHandle, row.laneHandle);
        EXPECT_TRUE (row.handle->isVisible());
        EXPECT_FALSE (row.handle->getWantsKeyboardFocus());
    }

    // The counterpart of the button test: with no take and no recording the clear button is hidden
    // and record is off, while loop and sync start on.
    EXPECT_FALSE (e.clearButton.isVisible());
    EXPECT_FALSE (e.recordButton.getToggleState());
    EXPECT_TRUE (e.loopButton.getToggleState());
    EXPECT_TRUE (e.syncButton.getToggleState());
}

TEST_F (EditorControls, OpeningAndClosingTheEditorChangesNothingInTheProcessor)
{
    useNonDefaultSettings (processor);
    // Recorded after the settings are changed and before the editor exists, so any difference
    // later comes from the editor.
    const auto stateBefore = savedState (processor);
    const auto snapshotsBefore = processor.snapshotCount();
    const auto progressionBefore = processor.copyProgression();
    const auto notesBefore = processor.copyPhraseNotes();

    makeEditor();
    // Control callbacks may arrive as messages after construction. Running them now exposes a box
    // or slider that writes its initial value back to the processor.
    VornTest::runPostedMessages();

    EXPECT_EQ (savedState (processor), stateBefore);
    EXPECT_EQ (processor.snapshotCount(), snapshotsBefore);
    EXPECT_EQ (processor.copyProgression(), progressionBefore);
    EXPECT_EQ (processor.copyPhraseNotes(), notesBefore);
    // The editor must still have loaded the progression and notes, so leaving the processor alone
    // is not achieved by showing nothing.
    EXPECT_EQ (editor->displayChords, progressionBefore);
    EXPECT_EQ (editor->displayNotes, notesBefore);

    processor.startChordAudition (0);
    // Confirms that the audition is running, since otherwise the -1 expected below would prove
    // nothing.
    ASSERT_EQ (processor.auditionChordIndex.load(), 0);
    editor.reset();
    // Closing the editor has to end the audition; with the editor gone, the chord would have no
    // one left to release it.
    EXPECT_EQ (processor.auditionChordIndex.load(), -1);
    EXPECT_EQ (savedState (processor), stateBefore);
}

// Files that the tests write to the home, configuration or temporary directories must land under
// the test root, away from the user's own.
TEST (EditorTestSupport, RunsWithAHomeOfItsOwn)
{
    const auto root = VornTest::testRoot();
    ASSERT_TRUE (root.isDirectory());
    EXPECT_TRUE (juce::File (std::getenv ("HOME")).isAChildOf (root));
    EXPECT_TRUE (juce::File (std::getenv ("XDG_CONFIG_HOME")).isAChildOf (root));
    // Asks JUCE itself, because it works out the temporary directory separately from the two
    // variables checked above.
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::tempDirectory).isAChildOf (root));
}
