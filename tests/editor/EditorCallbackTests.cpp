/*
 * Drives the editor's controls one at a time and checks both what each does to the processor and
 * what the editor does afterwards. The table callbackCases holds one row per action: a function
 * that operates the control, the expected side effects, and a closing check of its own. The single
 * parameterised test prepares the processor, shows the editor in a real window, records the state,
 * parks the keyboard focus on a helper component, drives the control and compares. The preparation
 * has to come before the editor is shown, and the recording after it, so that the differences
 * measured belong to the control alone.
 */
#include "EditorTestSupport.h"

#include <functional>
#include <string>
#include <vector>

using namespace VornEditorTest;
using Vorn::VornAudioProcessor;
using Vorn::VornAudioProcessorEditor;

namespace
{

// Goes through the button's own click handling, including its toggling, instead of calling
// onClick.
void click (juce::Button& button)
{
    button.triggerClick();
    VornTest::runPostedMessages(); // a triggered click arrives as a message
}

// Takes an item id, not an index. Ids start at 1 while the processor's values start at 0, so
// selecting id 10 in the key box must store key 9. The change is notified through a message, which
// has to be run before anything can be checked.
void select (juce::ComboBox& box, int id)
{
    box.setSelectedId (id);
    VornTest::runPostedMessages();
}

// The synchronous notification means the slider's callback has finished when this returns, so no
// messages need running.
void turn (juce::Slider& slider, double value) { slider.setValue (value, juce::sendNotificationSync); }

// Keeps the specs and drops lengths and locks, so "harmony kept" means the same chords in the same
// order.
std::vector<Vorn::ChordSpec> harmonyOf (const std::vector<Vorn::Chord>& chords)
{
    std::vector<Vorn::ChordSpec> specs;

    for (const auto& chord : chords)
        specs.push_back (chord.spec);

    return specs;
}

// Only kept leads to a comparison in the test. Rows marked any make no claim about the chords, as
// with a generation or a step between snapshots.
enum class Harmony { regenerated, kept, any };

// One row of the table. The flags are not all symmetrical: takesFocus is checked both ways,
// whereas phraseRerendered and refreshes are checked only when true, so false there means no claim
// is made. The field prepare comes last and does nothing by default, so most rows can leave it
// out.
struct CallbackCase
{
    std::string name;
    std::function<void (VornAudioProcessorEditor&)> drive;
    int newSnapshots;
    Harmony harmony;
    bool phraseRerendered;
    bool takesFocus;
    bool refreshes;
    std::function<void (VornAudioProcessor&, VornAudioProcessorEditor&)> check;
    std::function<void (VornAudioProcessor&)> prepare = [] (VornAudioProcessor&) {};
};

// GoogleTest calls this to show the parameter, which it could otherwise print only as raw bytes.
void PrintTo (const CallbackCase& c, std::ostream* out) { *out << c.name; }

// The two length-limit rows call onClick directly, which runs the handler whether or not the
// button is enabled at the limit, and expect no change and no snapshot. The other length rows step
// from 8 bars to 7 and 9.
const std::vector<CallbackCase> callbackCases {
    { "play", [] (auto& e) { click (e.playButton); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto& e) { EXPECT_TRUE (p.playing.load()); EXPECT_TRUE (e.playButton.getToggleState()); } },
    { "record", [] (auto& e) { click (e.recordButton); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto& e)
      {
          // Pressing record only arms it. The button changes its text and size at once, and the
          // clear button stays hidden because there is no take yet.
          EXPECT_EQ (p.recordState.load(), Vorn::recordArmed);
          EXPECT_TRUE (e.recordButton.getToggleState());
          EXPECT_EQ (e.recordButton.getButtonText(), "ARM");
          EXPECT_TRUE (e.recordLayoutActive);
          EXPECT_EQ (e.recordButton.getBounds(), juce::Rectangle<int> (166, 14, 64, 26));
          EXPECT_FALSE (e.clearButton.isVisible());
      } },
    { "loop", [] (auto& e) { click (e.loopButton); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto&) { EXPECT_FALSE (p.loopEnabled.load()); } },
    { "sync", [] (auto& e) { click (e.syncButton); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto&) { EXPECT_FALSE (p.hostSync.load()); } },
    { "key", [] (auto& e) { select (e.keyBox, 10); }, 1, Harmony::any, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.key.load(), 9); } },
    { "scale", [] (auto& e) { select (e.scaleBox, 3); }, 1, Harmony::any, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.scale.load(), 2); } },
    { "mood", [] (auto& e) { select (e.moodBox, 1); }, 1, Harmony::any, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.mood.load(), 0); } },
    { "phrasing", [] (auto& e) { select (e.phrasingBox, 4); }, 1, Harmony::any, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.phrasing.load(), 3); } },
    { "lengthDown", [] (auto& e) { click (e.lengthDownButton); }, 1, Harmony::any, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.lengthBars.load(), 7); } },
    { "lengthUp", [] (auto& e) { click (e.lengthUpButton); }, 1, Harmony::any, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.lengthBars.load(), 9); } },
    { "lengthDownAtOneBar", [] (auto& e) { e.lengthDownButton.onClick(); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto&) { EXPECT_EQ (p.lengthBars.load(), 1); },
      [] (auto& p) { p.setLengthBars (1); } },
    { "lengthUpAtSixteenBars", [] (auto& e) { e.lengthUpButton.onClick(); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto&) { EXPECT_EQ (p.lengthBars.load(), 16); },
      [] (auto& p) { p.setLengthBars (16); } },
    { "bpm", [] (auto& e) { turn (e.bpmSlider, 140.0); }, 0, Harmony::kept, false, false, false,
      [] (auto& p, auto&) { EXPECT_DOUBLE_EQ (p.bpm.load(), 140.0); } },
    { "settings", [] (auto& e) { click (e.settingsButton); }, 0, Harmony::kept, false, true, false,
      [] (auto&, auto&) {} },
    { "playStyle", [] (auto& e) { select (e.playStyleBox, 1); }, 0, Harmony::kept, true, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.playStyle.load(), 0); } },
    { "arpPattern", [] (auto& e) { select (e.arpPatternBox, 3); }, 0, Harmony::kept, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.arpPattern.load(), 2); } },
    { "rerollPattern", [] (auto& e) { click (e.rerollPatternButton); }, 0, Harmony::kept, false, true, true,
      [] (auto&, auto&) {} },
    { "bassStyle", [] (auto& e) { select (e.bassStyleBox, 2); }, 0, Harmony::kept, true, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.bassStyle.load(), 1); } },
    { "topline", [] (auto& e) { select (e.toplineBox, 1); }, 0, Harmony::kept, true, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.toplineMode.load(), 0); } },
    { "energyArc", [] (auto& e) { select (e.energyArcBox, 1); }, 0, Harmony::kept, false, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.energyArc.load(), 0); } },
    { "octaveDown", [] (auto& e) { click (e.octaveDownButton); }, 0, Harmony::kept, true, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.octaveShift.load(), -1); } },
    { "octaveUp", [] (auto& e) { click (e.octaveUpButton); }, 0, Harmony::kept, true, true, true,
      [] (auto& p, auto&) { EXPECT_EQ (p.octaveShift.load(), 1); } },
    { "previousSnapshot", [] (auto& e) { click (e.previousSnapshotButton); }, 0, Harmony::any, false, true, true,
      [] (auto& p, auto& e)
      {
          // The preparation generates a second progression so that there is one to go back to.
          // Landing one before the last with the back button disabled means the first snapshot has
          // been reached.
          EXPECT_EQ (p.snapshotPosition(), p.snapshotCount() - 1);
          EXPECT_FALSE (e.previousSnapshotButton.isEnabled());
          EXPECT_TRUE (e.nextSnapshotButton.isEnabled());
      },
      [] (auto& p) { p.generateProgression (0); } },
    { "nextSnapshot", [] (auto& e) { click (e.nextSnapshotButton); }, 0, Harmony::any, false, true, true,
      [] (auto& p, auto& e)
      {
          // The preparation generates and then steps back, which leaves one newer snapshot for the
          // button to return to.
          EXPECT_EQ (p.snapshotPosition(), p.snapshotCount());
          EXPECT_FALSE (e.nextSnapshotButton.isEnabled());
      },
      [] (auto& p) { p.generateProgression (0); p.previousSnapshot(); } },
    { "generate", [] (auto& e) { click (e.generateButton); }, 1, Harmony::any, false, true, true, [] (auto&, auto&) {} },
    { "mutate", [] (auto& e) { click (e.mutateButton); }, 1, Harmony::any, false, true, true, [] (auto&, auto&) {} },
    { "spiceValue", [] (auto& e) { turn (e.spiceKnob, 0.8); }, 0, Harmony::kept, false, false, false,
      [] (auto& p, auto&) { EXPECT_FLOAT_EQ (p.spice.load(), 0.8f); } },
    { "spiceGestureEnd",
      [] (auto& e)
      {
          // A whole drag is played by hand. The row spiceValue shows that a value change alone
          // adds no snapshot, so the one expected here comes from the end of the drag, after which
          // spiceAtDragStart holds the new value.
          e.spiceKnob.onDragStart();
          turn (e.spiceKnob, 0.2);
          e.spiceKnob.onDragEnd();
      },
      1, Harmony::any, false, true, true, [] (auto& p, auto& e) { EXPECT_FLOAT_EQ (e.spiceAtDragStart, p.spice.load()); } },
    { "spread", [] (auto& e) { turn (e.spreadKnob, 0.9); }, 0, Harmony::kept, true, false, true,
      [] (auto& p, auto&) { EXPECT_FLOAT_EQ (p.spread.load(), 0.9f); } },
    { "motion", [] (auto& e) { turn (e.motionKnob, 0.0); }, 0, Harmony::kept, false, false, true,
      [] (auto& p, auto&) { EXPECT_FLOAT_EQ (p.motion.load(), 0.0f); } },
    { "feel", [] (auto& e) { turn (e.feelKnob, 1.0); }, 0, Harmony::kept, false, false, true,
      [] (auto& p, auto&) { EXPECT_FLOAT_EQ (p.feel.load(), 1.0f); } },
    { "preset", [] (auto& e) { select (e.presetBox, 3); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto&) { EXPECT_EQ (p.previewSynth.currentPreset(), 2); } },
    { "space", [] (auto& e) { turn (e.spaceKnob, 0.1); }, 0, Harmony::kept, false, false, false,
      [] (auto& p, auto&) { EXPECT_FLOAT_EQ (p.space.load(), 0.1f); } },
    { "export", [] (auto& e) { click (e.exportButton); }, 0, Harmony::kept, false, false, false, [] (auto&, auto&) {} },
    { "clear", [] (auto& e) { click (e.clearButton); }, 0, Harmony::kept, false, true, false,
      [] (auto& p, auto& e)
      {
          // The preparation sets hasTake before the editor opens, so the clear button has
          // something to clear.
          EXPECT_FALSE (p.hasTake.load());
          EXPECT_FALSE (e.clearButton.isVisible());
      },
      [] (auto& p) { p.hasTake = true; } },
};

class EditorCallbacks : public EditorFixture, public ::testing::WithParamInterface<CallbackCase> {};

} // namespace

// Each control driven as a user drives it, in a window on the display so that the keyboard focus is real.
TEST_P (EditorCallbacks, EachControlDoesItsOperationAndFollowUp)
{
    const auto& c = GetParam();
    // Runs before the editor exists, so the controls are built from the prepared values.
    c.prepare (processor);
    showEditor();
    // Without real focus the later focus comparison would mean nothing, so the test stops here.
    ASSERT_TRUE (editor->hasKeyboardFocus (false)) << "the display gives no keyboard focus";

    // Taken after the preparation, whose own snapshots must not count towards newSnapshots.
    const auto snapshotsBefore = processor.snapshotCount();
    const auto harmonyBefore = harmonyOf (processor.copyProgression());
    const auto phraseBefore = processor.copyPhraseNotes();

    // Something else holds the focus until the control is driven.
    juce::Component focusHolder;
    // A component can hold the focus only if it wants it and is showing, hence the one-pixel
    // bounds and the visible child.
    focusHolder.setWantsKeyboardFocus (true);
    focusHolder.setBounds (0, 0, 1, 1);
    editor->addAndMakeVisible (focusHolder);
    ASSERT_TRUE (VornTest::waitForSettledFocus (focusHolder));
    ASSERT_TRUE (VornTest::catchUpWithDisplay());
    // Asked again once the display's pending events are handled, since a late focus change could
    // otherwise be mistaken for the control's doing.
    ASSERT_TRUE (focusHolder.hasKeyboardFocus (false));

    c.drive (*editor);

    EXPECT_EQ (processor.snapshotCount(), snapshotsBefore + c.newSnapshots);

    if (c.harmony == Harmony::kept)
    {
        EXPECT_EQ (harmonyOf (processor.copyProgression()), harmonyBefore);
    }

    if (c.phraseRerendered)
    {
        // The chords may be the same while the notes played from them differ, which is what a new
        // rendering means here.
        EXPECT_NE (processor.copyPhraseNotes(), phraseBefore);
    }

    if (c.refreshes)
    {
        // The editor draws from its own copies, so a refresh shows as those copies matching the
        // processor again.
        EXPECT_EQ (editor->displayChords, processor.copyProgression());
        EXPECT_EQ (editor->displayNotes, processor.copyPhraseNotes());
    }

    // The false argument leaves child components out: the editor itself must have taken the focus,
    // or must have left it with the helper.
    EXPECT_EQ (editor->hasKeyboardFocus (false), c.takesFocus);
    c.check (processor, *editor);
    // The helper is a local and the editor belongs to the fixture, so it is detached before it
    // goes out of scope.
    editor->removeChildComponent (&focusHolder);
}

// The row's name becomes part of the test's name, so names must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (Controls, EditorCallbacks, ::testing::ValuesIn (callbackCases),
                          [] (const auto& test) { return test.param.name; });
