// The timeline's mouse handlers driven with synthetic mouse events and a clock the test moves.
#include "MessageLoop.h"
#include "TimelineTestRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using VornTest::bodyOf;
using VornTest::TimelineRig;
using VornTest::wholeBars;

// The rig's four chords have the different roots 0, 5, 7 and 9, so this list alone tells in which
// order the cards ended up.
std::vector<int> rootsOf (Vorn::VornAudioProcessor& processor)
{
    std::vector<int> roots;

    for (const auto& chord : processor.copyProgression())
        roots.push_back (chord.spec.root);

    return roots;
}

// In a rhythmic style (the default) a held card loops its span; a let-ring release keeps it looping
// for the hold time, a plain release stops it at once.
bool auditionLoops (Vorn::VornAudioProcessor& processor)
{
    // The looping flag and the hold length are read under the engine's mutex, unlike the values
    // that the tests read with load().
    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    return processor.auditionLooping;
}

// Tells the two kinds of release apart: letRingHold after a short tap, 0 after a longer hold.
int auditionHold (Vorn::VornAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    return processor.auditionHoldSamples;
}

// 0.85 seconds at 44100 samples a second, which is 37485 samples.
const int letRingHold = static_cast<int> (44100.0 * 0.85);

// Four slots of a bar each (C, F, G, A) in a 900-pixel well: cards 225 pixels apart, centres at 112.5 + 225 i.
const std::vector<double> fourBars = wholeBars (4);
// The bottom edge is exclusive: a point at y = 102 is already outside, which the wheel row at that
// height relies on.
const juce::Rectangle<int> well { 0, 0, 900, 102 };

// One row of the table: perform drives a rig laid out with slots, then check inspects that same
// rig. An empty slots list means a timeline without chords, and name also becomes the test's name
// through gestureName().
struct Gesture
{
    const char* name;
    std::vector<double> slots;
    std::function<void (TimelineRig&)> perform;
    std::function<void (TimelineRig&)> check;
};

// Time passes only where rig.now is moved, so the length of the tap is exact. Pressing and
// releasing at the same point keeps the gesture from counting as a drag.
void tapFor (TimelineRig& rig, int slot, std::uint32_t milliseconds)
{
    const auto p = bodyOf (rig.card (slot));
    rig.press (p);
    rig.now += milliseconds;
    rig.release (p);
}

// Leaves the button down, so the caller can look at the drag in progress and must release it
// itself. The pointer stays at the height of the press; only x changes.
void dragCard (TimelineRig& rig, int slot, float toX)
{
    const auto from = bodyOf (rig.card (slot));
    rig.press (from);
    rig.now += 300;
    rig.drag ({ toX, from.y });
}

// The rows copy fourBars while the program starts, so fourBars has to be defined above this table.
const Gesture gestures[] = {
    { "a press on a card body auditions it", fourBars,
      [] (TimelineRig& rig) { rig.press (bodyOf (rig.card (2))); },
      [] (TimelineRig& rig)
      {
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), 2);
          EXPECT_TRUE (auditionLoops (rig.processor));
          EXPECT_EQ (rig.editor->pressedCard, 2);
          // 5000 is where the rig's clock stands at the start; a press does not move it.
          EXPECT_EQ (rig.editor->pressTime, 5000u);
          EXPECT_EQ (rig.editor->pressPosition, bodyOf (rig.card (2)));
      } },
    { "a 150 ms tap lets the chord ring", fourBars, [] (TimelineRig& rig) { tapFor (rig, 1, 150); },
      [] (TimelineRig& rig)
      {
          // The index is cleared on release even though the chord rings on; the looping flag and
          // the hold length carry the rest of the sound.
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), -1);
          EXPECT_TRUE (auditionLoops (rig.processor));
          EXPECT_EQ (auditionHold (rig.processor), letRingHold);
          EXPECT_EQ (rig.editor->pressedCard, -1);
      } },
    { "a 179 ms tap still rings", fourBars, [] (TimelineRig& rig) { tapFor (rig, 1, 179); },
      [] (TimelineRig& rig) { EXPECT_EQ (auditionHold (rig.processor), letRingHold); } },
    { "a tap across the clock's wrap rings", fourBars,
      [] (TimelineRig& rig)
      {
          // This is 96 ms before the 32-bit clock wraps, so the release reads 150 - 96 = 54.
          // Unsigned subtraction still yields 150; comparing the two times directly would put the
          // release before the press.
          rig.now = 0xffffffa0u;
          tapFor (rig, 1, 150);
      },
      [] (TimelineRig& rig) { EXPECT_EQ (auditionHold (rig.processor), letRingHold); } },
    { "a 180 ms hold stops at once", fourBars, [] (TimelineRig& rig) { tapFor (rig, 1, 180); },
      [] (TimelineRig& rig)
      {
          // 180 is the first length that no longer rings; the 179 ms row is the last that does.
          EXPECT_FALSE (auditionLoops (rig.processor));
          EXPECT_EQ (auditionHold (rig.processor), 0);
      } },
    { "a 200 ms hold stops at once", fourBars, [] (TimelineRig& rig) { tapFor (rig, 1, 200); },
      [] (TimelineRig& rig) { EXPECT_FALSE (auditionLoops (rig.processor)); } },
    { "a held card moved 9 pixels keeps sounding", fourBars,
      [] (TimelineRig& rig)
      {
          const auto p = bodyOf (rig.card (1));
          rig.press (p);
          rig.drag (p + juce::Point<float> (5.4f, -7.2f)); // 9 pixels away
      },
      [] (TimelineRig& rig)
      {
          EXPECT_FALSE (rig.editor->reordering);
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), 1);
          EXPECT_TRUE (auditionLoops (rig.processor));
      } },
    { "a held card moved 10 pixels turns into a reorder", fourBars,
      [] (TimelineRig& rig)
      {
          const auto p = bodyOf (rig.card (1));
          rig.press (p);
          // Neither axis reaches 10 by itself, so this passes only if the straight-line distance
          // is measured: 6 and 8 give 10.
          rig.drag (p + juce::Point<float> (6.0f, -8.0f)); // 10 pixels away
      },
      [] (TimelineRig& rig)
      {
          EXPECT_TRUE (rig.editor->reordering);
          EXPECT_EQ (rig.editor->dragSource, 1);
          // A drop index names the gap in front of a card, counted with the dragged card still in
          // place. For card 1, both 1 and 2 therefore mean "leave it where it is".
          EXPECT_EQ (rig.editor->dropIndex, 2); // right of card 1's centre
          EXPECT_FLOAT_EQ (rig.editor->dragX, bodyOf (rig.card (1)).x + 6.0f);
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), -1);
          EXPECT_FALSE (auditionLoops (rig.processor)) << "the held chord stops at once";
      } },
    { "a reorder to the start", fourBars,
      [] (TimelineRig& rig)
      {
          dragCard (rig, 2, 20.0f);
          rig.release ({ 20.0f, 80.0f });
      },
      [] (TimelineRig& rig)
      {
          // 20 lies left of the first centre at 112.5, so the drop index is 0 and slot 2, root 7,
          // moves to the front while the others keep their order.
          EXPECT_EQ (rootsOf (rig.processor), (std::vector<int> { 7, 0, 5, 9 }));
          EXPECT_FALSE (rig.editor->reordering);
          EXPECT_EQ (rig.editor->dragSource, -1);
          EXPECT_EQ (rig.editor->dropIndex, -1);
          EXPECT_EQ (rig.editor->pressedCard, -1);
          EXPECT_EQ (rig.editor->displayChords[0].spec.root, 7) << "the editor's copy follows";
      } },
    { "a reorder to the end", fourBars,
      [] (TimelineRig& rig)
      {
          // 895 is right of the last centre at 787.5, so card 1 goes behind the remaining three.
          dragCard (rig, 1, 895.0f);
          rig.release ({ 895.0f, 80.0f });
      },
      [] (TimelineRig& rig) { EXPECT_EQ (rootsOf (rig.processor), (std::vector<int> { 0, 7, 9, 5 })); } },
    { "a reorder onto its own place changes nothing", fourBars,
      [] (TimelineRig& rig)
      {
          dragCard (rig, 1, 400.0f); // right of its own centre, left of the next: index 2
          EXPECT_EQ (rig.editor->dropIndex, 2);
          rig.release ({ 400.0f, 80.0f });
      },
      [] (TimelineRig& rig)
      {
          EXPECT_EQ (rootsOf (rig.processor), (std::vector<int> { 0, 5, 7, 9 }));
          EXPECT_EQ (rig.processor.snapshotCount(), 1) << "only the first progression's";
      } },
    { "with one chord a drag keeps auditioning", { 4.0 },
      [] (TimelineRig& rig)
      {
          const auto p = bodyOf (rig.card (0));
          rig.press (p);
          // 60 pixels is far beyond the distance that starts a reorder, but a single card has
          // nowhere to go, so the hold simply continues.
          rig.drag (p + juce::Point<float> (60.0f, 0.0f));
      },
      [] (TimelineRig& rig)
      {
          EXPECT_FALSE (rig.editor->reordering);
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), 0);
      } },
    { "a boundary drag is snapped by the processor", { 4.0, 4.0 },
      [] (TimelineRig& rig)
      {
          // 2 bars in 900: 112.5 pixels a beat; the boundary lies at 450, beat 5.3 at 596.25.
          rig.press ({ 451.0f, 80.0f });
          // The press is one pixel right of the boundary and still takes hold of it. Edge 0 is the
          // boundary between slots 0 and 1.
          EXPECT_EQ (rig.editor->resizingEdge, 0);
          rig.drag ({ 596.25f, 80.0f });
          rig.release ({ 596.25f, 80.0f });
      },
      [] (TimelineRig& rig)
      {
          const auto chords = rig.processor.copyProgression();
          // Beat 5.3 is 0.2 from 5.5 and 0.3 from 5.0, so it snaps to 5.5. Slot 1 gives up what
          // slot 0 gains: it starts at 5.5 and keeps 2.5 of its 4 beats, so the total stays at 8.
          EXPECT_DOUBLE_EQ (chords[0].lengthBeats, 5.5);
          EXPECT_DOUBLE_EQ (chords[1].startBeat, 5.5);
          EXPECT_DOUBLE_EQ (chords[1].lengthBeats, 2.5);
          EXPECT_TRUE (chords[1].offBeat);
          EXPECT_DOUBLE_EQ (rig.editor->displayChords[1].startBeat, 5.5);
          EXPECT_EQ (rig.editor->resizingEdge, -1);
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), -1) << "a resize auditions nothing";
          EXPECT_EQ (rig.processor.snapshotCount(), 1) << "only the first progression's";
      } },
    { "a right press in the gap between cards does nothing", fourBars,
      [] (TimelineRig& rig) { rig.press ({ 225.0f, 80.0f }, juce::ModifierKeys::rightButtonModifier); },
      [] (TimelineRig& rig)
      {
          // The next row presses the same point with the left button and gets edge 0, so the
          // button alone makes the difference.
          EXPECT_EQ (rig.editor->resizingEdge, -1);
          EXPECT_EQ (rig.editor->pressedCard, -1);
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), -1);
      } },
    { "a left press in the gap starts a resize", fourBars, [] (TimelineRig& rig) { rig.press ({ 225.0f, 80.0f }); },
      [] (TimelineRig& rig) { EXPECT_EQ (rig.editor->resizingEdge, 0); } },
    { "a press 2 pixels above the lock button toggles it", fourBars,
      [] (TimelineRig& rig)
      {
          const auto lock = rig.card (1).lockBounds;
          // The lock accepts presses slightly outside its drawn bounds: 2 pixels above still
          // counts, while 4 pixels above, in a later row, falls through to the card.
          rig.press ({ lock.getCentreX(), lock.getY() - 2.0f });
      },
      [] (TimelineRig& rig)
      {
          EXPECT_TRUE (rig.processor.copyProgression()[1].locked);
          // The editor draws from its own copy of the chords, so the toggle has to arrive there as
          // well as in the processor.
          EXPECT_TRUE (rig.editor->displayChords[1].locked);
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), -1);
      } },
    { "a press 4 pixels above the lock button holds the card", fourBars,
      [] (TimelineRig& rig)
      {
          const auto lock = rig.card (1).lockBounds;
          rig.press ({ lock.getCentreX(), lock.getY() - 4.0f });
      },
      [] (TimelineRig& rig)
      {
          EXPECT_FALSE (rig.processor.copyProgression()[1].locked);
          EXPECT_EQ (rig.processor.auditionChordIndex.load(), 1);
      } },
    { "the play button jumps to the chord", fourBars,
      [] (TimelineRig& rig) { rig.press (rig.card (3).playBounds.getCentre()); },
      [] (TimelineRig& rig)
      {
          EXPECT_TRUE (rig.processor.playing.load());
          // Slot 3 begins after three bars of four beats, at beat 12. The press is spent on the
          // button, so no card counts as held.
          EXPECT_DOUBLE_EQ (rig.processor.playheadBeat.load(), 12.0);
          EXPECT_EQ (rig.editor->pressedCard, -1);
      } },
    { "a wheel delta of 0.1 scrolls 22 pixels", wholeBars (8),
      [] (TimelineRig& rig) { rig.wheel ({ 450.0f, 50.0f }, 0.0f, -0.1f); },
      [] (TimelineRig& rig)
      {
          // A wheel delta of 1 stands for 220 pixels, and a negative delta moves towards the end
          // of the timeline.
          EXPECT_FLOAT_EQ (rig.editor->scrollX, 22.0f);
          // A card starts 4 pixels inside its slot, and scrolling shifts it left by the scrolled
          // amount.
          EXPECT_FLOAT_EQ (rig.card (0).bounds.getX(), -22.0f + 4.0f);
      } },
    { "a horizontal swipe uses the horizontal delta", wholeBars (8),
      [] (TimelineRig& rig) { rig.wheel ({ 450.0f, 50.0f }, -0.2f, 0.05f); },
      [] (TimelineRig& rig) { EXPECT_FLOAT_EQ (rig.editor->scrollX, 44.0f); } },
    { "the wheel stops at the ends", wholeBars (8),
      [] (TimelineRig& rig)
      {
          // Already at the start, so scrolling back has no effect. The second turn asks for 5 x
          // 220 = 1100 pixels and stops at 236, which is the content's 1136 pixels less the 900 of
          // the well.
          rig.wheel ({ 450.0f, 50.0f }, 0.0f, 0.5f);
          EXPECT_FLOAT_EQ (rig.editor->scrollX, 0.0f);
          rig.wheel ({ 450.0f, 50.0f }, 0.0f, -5.0f);
      },
      [] (TimelineRig& rig) { EXPECT_FLOAT_EQ (rig.editor->scrollX, 236.0f); } },
    { "the wheel outside the well does nothing", wholeBars (8),
      [] (TimelineRig& rig) { rig.wheel ({ 450.0f, 102.0f }, 0.0f, -0.1f); },
      [] (TimelineRig& rig) { EXPECT_FLOAT_EQ (rig.editor->scrollX, 0.0f); } },
    { "the wheel does nothing when the content fits", fourBars,
      [] (TimelineRig& rig) { rig.wheel ({ 450.0f, 50.0f }, 0.0f, -0.1f); },
      [] (TimelineRig& rig) { EXPECT_FLOAT_EQ (rig.editor->scrollX, 0.0f); } },
    // 8 bars in 900: track (12, 90, 876, 6), thumb 900 / 1136 x 876 = 694.014 wide, 181.986 of travel.
    { "a press on the thumb grabs it without a jump", wholeBars (8),
      [] (TimelineRig& rig) { rig.press ({ 100.0f, 93.0f }); },
      [] (TimelineRig& rig)
      {
          EXPECT_TRUE (rig.editor->scrollDragging);
          // The thumb starts at x = 12, so a press at 100 holds it 88 pixels from its left edge.
          // Keeping that offset is what prevents a jump when the drag begins.
          EXPECT_FLOAT_EQ (rig.editor->scrollGrabOffset, 88.0f);
          EXPECT_FLOAT_EQ (rig.editor->scrollX, 0.0f);
      } },
    { "dragging the thumb scrolls by its travel", wholeBars (8),
      [] (TimelineRig& rig)
      {
          rig.press ({ 100.0f, 93.0f });
          rig.drag ({ 190.993f, 40.0f }); // half the travel right of the grab; the height does not matter
      },
      [] (TimelineRig& rig)
      {
          // Half of the 181.986 pixels of travel is 90.993, and it maps to half of the 236 pixels
          // that can be scrolled.
          EXPECT_NEAR (rig.editor->scrollX, 118.0f, 0.01f);
          EXPECT_NEAR (rig.editor->scrollThumb.getX(), 12.0f + 90.993f, 0.01f);
      } },
    { "a press off the thumb jumps to centre it", wholeBars (8),
      [] (TimelineRig& rig) { rig.press ({ 450.0f, 98.0f }); }, // 2 pixels below the track, inside its 4-pixel margin
      [] (TimelineRig& rig)
      {
          // At scroll 0 the thumb reaches from 12 to about 706, so x = 450 is within its width; it
          // is the height of 98 that puts this press off the thumb.
          EXPECT_TRUE (rig.editor->scrollDragging);
          // Half the thumb's width, so a drag that follows holds the thumb by its middle.
          EXPECT_NEAR (rig.editor->scrollGrabOffset, 347.007f, 0.001f);
          EXPECT_NEAR (rig.editor->scrollX, 118.0f, 0.01f); // (450 - 12 - 347.007) / 181.986 = 0.5 of 236
      } },
    { "a press at the far end of the track jumps to the end", wholeBars (8),
      [] (TimelineRig& rig) { rig.press ({ 880.0f, 92.0f }); },
      [] (TimelineRig& rig) { EXPECT_FLOAT_EQ (rig.editor->scrollX, 236.0f); } },
    { "releasing ends the scroll-bar drag", wholeBars (8),
      [] (TimelineRig& rig)
      {
          rig.press ({ 100.0f, 93.0f });
          rig.release ({ 100.0f, 93.0f });
          rig.drag ({ 300.0f, 93.0f });
      },
      [] (TimelineRig& rig)
      {
          EXPECT_FALSE (rig.editor->scrollDragging);
          // Had the grab survived the release, the thumb would have been pulled 200 pixels, more
          // than its travel, and scrollX would be 236.
          EXPECT_FLOAT_EQ (rig.editor->scrollX, 0.0f);
      } },
    { "with no chords a press on the timeline does nothing", {},
      [] (TimelineRig& rig) { rig.press ({ 100.0f, 60.0f }); },
      [] (TimelineRig& rig)
      {
          EXPECT_TRUE (rig.editor->cards.empty());
          EXPECT_EQ (rig.editor->pressedCard, -1);
          EXPECT_EQ (rig.editor->resizingEdge, -1);
      } },
};

class TimelineGestures : public ::testing::TestWithParam<Gesture>
{
};

// The rig is made here and not in the fixture because its slots come from the parameter. A new one
// for each row means no gesture sees state left by another.
TEST_P (TimelineGestures, ReachTheProcessorAndLeaveTheRightState)
{
    const auto& gesture = GetParam();
    TimelineRig rig (gesture.slots, well);

    gesture.perform (rig);
    gesture.check (rig);
}

// Google Test allows only letters, digits and underscores here and needs the names to differ, so
// two rows must not become equal once punctuation is dropped. "a tap across the clock's wrap
// rings" turns into "a_tap_across_the_clocks_wrap_rings".
std::string gestureName (const ::testing::TestParamInfo<Gesture>& info)
{
    auto name = juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    return name.replaceCharacter (' ', '_').toStdString();
}

INSTANTIATE_TEST_SUITE_P (Table, TimelineGestures, ::testing::ValuesIn (gestures), gestureName);

TEST (TimelineHover, TheResizeZoneComesFirstThenTheCardAndOneOfItsButtons)
{
    TimelineRig rig (fourBars, well);
    auto& editor = *rig.editor;
    const auto hovered = [&] { return std::vector<int> { editor.hoveredCard, editor.hoveredLock, editor.hoveredPlay,
                                                         editor.hoveredMenu, editor.hoveredEdge }; };

    struct Case { const char* where; juce::Point<float> p; std::vector<int> expected; };
    // The expected lists follow the order in hovered(): card, lock, play, menu, edge. A button
    // lights together with its card, but the resize zone lights alone: 229 is where card 1 begins
    // (225 + 4), and still no card is hovered.
    const Case cases[] = {
        { "body", bodyOf (rig.card (1)), { 1, -1, -1, -1, -1 } },
        { "lock", rig.card (1).lockBounds.getCentre(), { 1, 1, -1, -1, -1 } },
        { "play", rig.card (1).playBounds.getCentre(), { 1, -1, 1, -1, -1 } },
        { "menu", rig.card (1).menuBounds.getCentre() + juce::Point<float> (-12.0f, 0.0f), { 1, -1, -1, 1, -1 } },
        { "resize zone", { 229.0f, 50.0f }, { -1, -1, -1, -1, 0 } },
        { "the ruler above the cards", { 300.0f, 20.0f }, { -1, -1, -1, -1, -1 } },
    };

    for (const auto& c : cases)
    {
        // The same editor serves all the cases, so a move must also clear what the previous one
        // lit.
        rig.move (c.p);
        EXPECT_EQ (hovered(), c.expected) << c.where;
    }
}
} // namespace

namespace
{
TEST (TimelineClock, PressesAreTimedByTheSystemMillisecondClockUnlessReplaced)
{
    Vorn::VornAudioProcessor processor;
    Vorn::VornAudioProcessorEditor editor (processor);
    const auto before = Vorn::platform::timeGetTime();
    const auto reading = editor.millisecondClock();

    // The unsigned difference stays small even if the clock wraps between the two readings,
    // whereas a clock with another starting point would almost certainly be more than 50 ms away.
    EXPECT_LE (static_cast<std::uint32_t> (reading - before), 50u);
}
} // namespace

namespace
{
using VornTest::useSlotLengths;

// operator<< below uses these values as indices into its names, so the two lists must keep the
// same order.
enum class Action
{
    nothing,
    resize,
    lock,
    play,
    menu,
    audition
};

// slot is the edge's index for a resize and -1 for nothing; otherwise it is the card's slot.
struct Outcome
{
    Action action;
    int slot;

    bool operator== (const Outcome& other) const { return action == other.action && slot == other.slot; }
};

std::ostream& operator<< (std::ostream& out, const Outcome& o)
{
    static const char* const names[] = { "nothing", "resize", "lock", "play", "menu", "audition" };
    return out << names[(int) o.action] << " " << o.slot;
}

// What the editor shows under the pointer: the button or zone it lights up.
Outcome hoveredAt (TimelineRig& rig, juce::Point<float> p)
{
    rig.move (p);
    const auto& e = *rig.editor;

    // The order matters: a lit button comes with a lit card, so asking for the card first would
    // report every button as an audition.
    if (e.hoveredEdge >= 0) return { Action::resize, e.hoveredEdge };
    if (e.hoveredLock >= 0) return { Action::lock, e.hoveredLock };
    if (e.hoveredPlay >= 0) return { Action::play, e.hoveredPlay };
    if (e.hoveredMenu >= 0) return { Action::menu, e.hoveredMenu };
    if (e.hoveredCard >= 0) return { Action::audition, e.hoveredCard };
    return { Action::nothing, -1 };
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    // A dismissed menu closes through the message loop, so this waits until no modal component is
    // left to get in the way of later presses.
    VornTest::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

// What a left press there does, read from the processor and the editor; the press is then released and its
// effect on the playback undone. A press on a card that does none of the rest opens its menu.
Outcome pressedAt (TimelineRig& rig, juce::Point<float> p)
{
    auto& e = *rig.editor;
    const auto before = rig.processor.copyProgression();
    rig.press (p);
    const auto after = rig.processor.copyProgression();
    // Reads the flag and stops the playback in one step. If it kept playing, the next press would
    // look like a play press whatever it hit.
    const auto playing = rig.processor.playing.exchange (false);
    Outcome outcome { Action::nothing, -1 };

    if (e.resizingEdge >= 0)
        outcome = { Action::resize, e.resizingEdge };
    else if (e.pressedCard >= 0)
        outcome = { Action::audition, e.pressedCard };

    for (size_t i = 0; i < after.size(); ++i)
    {
        // The play button moves the playhead to the start of its chord, so the chord that starts
        // there is the one that was pressed.
        if (playing && juce::approximatelyEqual (after[i].startBeat, rig.processor.playheadBeat.load()))
            outcome = { Action::play, (int) i };

        // The lock stays toggled after the probe. Comparing with the copy taken before the press
        // works from either state, so that does not disturb the next one.
        if (after[i].locked != before[i].locked)
            outcome = { Action::lock, (int) i };
    }

    // Opening a menu changes none of the values read above, so it is recognised by elimination:
    // the press was on a card and did nothing else.
    if (outcome.action == Action::nothing)
        for (const auto& card : e.cards)
            if (card.bounds.contains (p))
            {
                outcome = { Action::menu, card.slot };
                break;
            }

    // Comes last because a release resets resizingEdge and pressedCard, which the outcome is read
    // from.
    rig.release (p);
    return outcome;
}

TEST (TimelineButtons, WhatLightsUpUnderThePointerIsWhatAPressDoes)
{
    // One bar in a 900-pixel well: slot 0 is (width + 8) pixels wide, slot 1 takes the rest.
    TimelineRig rig ({ 4.0 }, well);
    // The buttons share one row: in the slop above it only the distances decide, across its middle the buttons'
    // own rectangles do (the slop below mirrors the one above).
    const float rows[] = { 41.0f, 53.0f };
    // Ends the scan after ten failures so that one wrong hit area does not flood the log. The
    // count is tested between widths, so the width that reaches ten is still finished.
    int disagreements = 0;

    for (int width = 20; width <= 200 && disagreements < 10; ++width)
    {
        // Turns pixels into beats: 4 beats fill 900 pixels, so a card of 63 needs a slot of 71
        // pixels, which is about 0.316 beats.
        const double first = 4.0 * (width + 8) / 900.0;
        useSlotLengths (rig.processor, { first, 4.0 - first });
        // The editor lays its cards out from its own copy, so without this it would keep the
        // previous width.
        rig.editor->refreshFromProcessor();
        // Stops the test if the slot lengths were rounded on the way, since the scan would then
        // cover another width than the one it reports.
        ASSERT_NEAR (rig.card (0).bounds.getWidth(), (float) width, 1e-3f);

        // Card 0 from edge to edge, its resize zone and the start of card 1.
        const auto last = (int) rig.card (1).bounds.getX() + 12;

        for (const auto y : rows)
            for (int x = 0; x <= last; ++x)
            {
                const juce::Point<float> p ((float) x, y);
                // The hover is read first, before the press can change a lock, open a menu or
                // start a hold.
                const auto hovered = hoveredAt (rig, p);
                const auto pressed = pressedAt (rig, p);

                if (hovered == pressed)
                    continue;

                ++disagreements;
                ADD_FAILURE() << "card width " << width << " at " << x << ", " << y << ": lit " << hovered << ", press "
                              << pressed;
            }

        closeMenus();
    }
}

TEST (TimelineButtons, TheWholePlayButtonOfAnEightBarTwoBeatCardPlays)
{
    // The editor's well at 8 bars: 35.5 pixels a beat, so a 2-beat slot is 71 pixels and its card 63.
    TimelineRig rig ({ 4.0, 2.0, 2.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0 }, VornTest::editorTimelineArea);
    const auto& card = rig.card (1);
    ASSERT_FLOAT_EQ (card.bounds.getWidth(), 63.0f);

    const auto play = card.playBounds;
    // Starts on the top and left edges and stops short of the bottom and right ones, just as
    // juce::Rectangle counts a point as inside.
    for (auto y = play.getY(); y < play.getBottom(); y += 1.0f)
        for (auto x = play.getX(); x < play.getRight(); x += 1.0f)
        {
            EXPECT_EQ (hoveredAt (rig, { x, y }), (Outcome { Action::play, 1 })) << x << ", " << y;
            EXPECT_EQ (pressedAt (rig, { x, y }), (Outcome { Action::play, 1 })) << x << ", " << y;
        }

    closeMenus();
}

// Half a beat is 17.75 pixels, which leaves a card of only 9.75, so the resize zone has to win in
// very little room.
TEST (TimelineResize, APressOnTheTrueBoundaryOfAShortSlotResizesByTheDraggedAmount)
{
    // 35.5 pixels a beat at 8 and at 16 bars; the short slot starts at beat 12, its boundary lies at beat 12 + length.
    struct Case { int bars; double length; float scroll; double dragBeats; };
    // Lengths and drags are multiples of half a beat, so snapping does not alter them. The slot
    // after the boundary keeps at least one beat: in the last case it shrinks from 3 to 1.
    const Case cases[] = {
        { 8, 0.5, 0.0f, 1.0 }, { 8, 1.0, 0.0f, -0.5 }, { 16, 0.5, 200.0f, 1.5 }, { 16, 1.0, 200.0f, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bars << " bars, a slot of " << c.length << " beats");
        std::vector<double> slots { 4.0, 4.0, 4.0, c.length, 4.0 - c.length };
        // One entry more than there are bars, because the fourth bar is split into the short slot
        // and its remainder.
        slots.resize ((size_t) c.bars + 1, 4.0);
        TimelineRig rig (slots, VornTest::editorTimelineArea);
        rig.editor->scrollX = c.scroll;
        // scrollX was set directly, so the cards have to be laid out again before anything is
        // hit-tested.
        rig.editor->layoutCards();

        // Beat 0 is at x = 18 when nothing is scrolled. In the first case the boundary is at 18 +
        // 12.5 x 35.5 = 461.75; in the third, 200 pixels of scroll bring it to 261.75.
        const auto boundary = 18.0f + (float) (12.0 + c.length) * 35.5f - c.scroll;
        ASSERT_NEAR (rig.editor->beatAtX (boundary), 12.0 + c.length, 1e-4);

        EXPECT_EQ (hoveredAt (rig, { boundary, 300.0f }), (Outcome { Action::resize, 3 }));
        rig.press ({ boundary, 300.0f });
        ASSERT_EQ (rig.editor->resizingEdge, 3);
        const auto to = boundary + (float) c.dragBeats * 35.5f;
        rig.drag ({ to, 300.0f });
        rig.release ({ to, 300.0f });

        const auto chords = rig.processor.copyProgression();
        // The boundary moves by the dragged amount: in the first case 35.5 pixels make the slot
        // 1.5 beats long, and the next one starts at 13.5.
        EXPECT_DOUBLE_EQ (chords[3].lengthBeats, c.length + c.dragBeats);
        EXPECT_DOUBLE_EQ (chords[4].startBeat, 12.0 + c.length + c.dragBeats);
        EXPECT_EQ (rig.processor.auditionChordIndex.load(), -1);
    }
}

std::vector<int> hoverOf (const Vorn::VornAudioProcessorEditor& editor)
{
    return { editor.hoveredCard, editor.hoveredLock, editor.hoveredPlay, editor.hoveredMenu, editor.hoveredEdge };
}

TEST (TimelineHover, EndsWhenThePointerLeavesTheEditor)
{
    TimelineRig rig (fourBars, well);
    rig.move (rig.card (1).lockBounds.getCentre());
    // Something must be lit first, or the check after mouseExit() would pass without proving
    // anything.
    ASSERT_EQ (hoverOf (*rig.editor), (std::vector<int> { 1, 1, -1, -1, -1 }));

    rig.editor->mouseExit (rig.event ({ -5.0f, 50.0f }, {}));
    EXPECT_EQ (hoverOf (*rig.editor), (std::vector<int> { -1, -1, -1, -1, -1 }));

    // Repeated for the resize zone because it is kept in a field of its own and lights without a
    // card.
    rig.move ({ 229.0f, 50.0f });
    ASSERT_EQ (rig.editor->hoveredEdge, 0);
    rig.editor->mouseExit (rig.event ({ 229.0f, -5.0f }, {}));
    EXPECT_EQ (hoverOf (*rig.editor), (std::vector<int> { -1, -1, -1, -1, -1 }));
}

TEST (TimelineHover, AfterAGestureShowsWhatIsUnderThePointer)
{
    struct Case { const char* name; std::vector<double> slots; juce::Point<float> from, to; };
    // Each gesture ends over something other than where it began: a moved card, a moved boundary,
    // a point below the well, or cards that scrolled away under the pointer.
    const Case cases[] = {
        { "a reorder", fourBars, { 337.5f, 80.0f }, { 895.0f, 80.0f } },
        { "a resize", { 4.0, 4.0 }, { 451.0f, 80.0f }, { 596.25f, 80.0f } },
        { "a hold dragged off the well", { 4.0 }, { 450.0f, 80.0f }, { 450.0f, 140.0f } },
        { "a scroll-bar drag", wholeBars (8), { 100.0f, 93.0f }, { 300.0f, 60.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TimelineRig rig (c.slots, well);
        rig.move (c.from);
        const auto before = hoverOf (*rig.editor);
        rig.press (c.from);
        rig.now += 300;
        rig.drag (c.to);
        rig.release (c.to);
        // Taken before any further move, so it shows what the release itself left behind. The move
        // to the same point afterwards supplies the hover that it should equal.
        const auto afterRelease = hoverOf (*rig.editor);

        rig.move (c.to);
        EXPECT_EQ (afterRelease, hoverOf (*rig.editor));
        // Makes sure the case can tell the difference: if the hover were the same before and
        // after, a stale one would pass the check above.
        EXPECT_NE (afterRelease, before);
    }
}
} // namespace
