// The timeline and its chord menu in a real window on an X display (xvfb-run), driven by real pointer
// events from xdotool.
#include "MenuTestSupport.h"
#include "TimelineTestRig.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using VornTest::bodyOf;
using VornTest::countMenuWindows;
using VornTest::findMenuRow;
using VornTest::findMenuWindow;
using VornTest::findRowInAnyMenu;
using VornTest::pumpUntil;
using VornTest::TimelineRig;
using VornTest::xdotool;

// Reads the roots in slot order from a copy of the progression, so a test can tell a moved or
// replaced chord from an untouched one. Four whole bars start as 0, 5, 7, 9, the order
// useSlotLengths hands out.
std::vector<int> rootsOf (Vorn::VornAudioProcessor& processor)
{
    std::vector<int> roots;

    for (const auto& chord : processor.copyProgression())
        roots.push_back (chord.spec.root);

    return roots;
}

// A test calls open() first, since the pointer helpers and editor() dereference the rig it builds.
class TimelineWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs an X display: run under xvfb-run";

        if (! VornTest::hasXdotool())
            GTEST_SKIP() << "needs xdotool";
    }

    // GoogleTest runs this even when SetUp skipped the test, so rig and container may both be null
    // here.
    void TearDown() override
    {
        // Menus are dismissed and waited for while their parent component still exists; only then
        // do the editor and its container go.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::Component* menuParent = container.get();

        // The container takes precedence because a test may already have destroyed the editor
        // inside it.
        if (menuParent == nullptr && rig != nullptr)
            menuParent = rig->editor.get();

        VornTest::waitPastReopenGuard (VornTest::waitForMenusGone (menuParent));
        rig.reset();
        container.reset();
    }

    // Shows the editor at (40, 40) on the screen, alone or inside a plain top-level component.
    void open (const std::vector<double>& slots, bool insideContainer = false)
    {
        rig = std::make_unique<TimelineRig> (slots);
        auto& editor = *rig->editor;
        // The rig's own clock stands at 5000 until a test moves it, so a press held with the real
        // pointer would never grow longer. This swaps in a running clock.
        editor.millisecondClock = Vorn::platform::timeGetTime;
        ASSERT_EQ (editor.timelineArea, VornTest::editorTimelineArea) << "the positions below assume the layout's well";
        juce::Component* window = &editor;

        if (insideContainer)
        {
            container = std::make_unique<juce::Component>();
            // The same size, with the editor at the container's origin, keeps editor coordinates
            // valid for the whole window.
            container->setSize (editor.getWidth(), editor.getHeight());
            container->addAndMakeVisible (editor);
            window = container.get();
        }

        VornTest::showInWindow (*window, { 40, 40 });
        ASSERT_TRUE (VornTest::waitForSettledFocus (editor)) << "the display gives no keyboard focus";
    }

    // Turns editor coordinates into whole screen pixels: with the window at (40, 40) and no
    // scaling, (295, 300) becomes (335, 340).
    juce::Point<int> onScreen (juce::Point<float> p) const { return rig->editor->localPointToGlobal (p).roundToInt(); }

    void moveTo (juce::Point<float> p)
    {
        const auto s = onScreen (p);
        ASSERT_TRUE (xdotool ("mousemove --sync " + juce::String (s.x) + " " + juce::String (s.y)));
    }

    // The action is an xdotool subcommand: mousedown, mouseup, or click for both. X numbers the
    // buttons 1 for left, 3 for right, 4 and 5 for wheel up and down.
    void button (const char* action, int number)
    {
        ASSERT_TRUE (xdotool (juce::String (action) + " " + juce::String (number)));
    }

    // Returns once JUCE itself reports the pointer over the row, because submenus open from that
    // hover and a later click needs it too.
    void hoverRow (juce::Component& row)
    {
        const auto s = row.getScreenBounds().getCentre();
        ASSERT_TRUE (xdotool ("mousemove --sync " + juce::String (s.x) + " " + juce::String (s.y)));
        ASSERT_TRUE (pumpUntil ([&row] { return row.isMouseOver(); }));
    }

    Vorn::VornAudioProcessorEditor& editor() { return *rig->editor; }

    // Declared before rig so that it is destroyed after it, the order TearDown also follows.
    std::unique_ptr<juce::Component> container;
    std::unique_ptr<TimelineRig> rig;
};

TEST_F (TimelineWindow, HoldingACardSoundsItUntilRelease)
{
    open (VornTest::wholeBars (4));
    moveTo (bodyOf (rig->card (1)));
    button ("mousedown", 1);
    // Held for longer than a tap, on the editor's own clock from the press.
    ASSERT_TRUE (pumpUntil ([this] { return editor().millisecondClock() - editor().pressTime > 180u; }));

    EXPECT_EQ (rig->processor.auditionChordIndex.load(), 1);
    EXPECT_EQ (editor().pressedCard, 1);

    button ("mouseup", 1);
    EXPECT_EQ (rig->processor.auditionChordIndex.load(), -1);
    EXPECT_EQ (editor().pressedCard, -1);
    {
        // auditionLooping is read under the engine mutex, unlike the index above, which is loaded
        // atomically. The braces release the lock before rootsOf calls the processor again.
        const std::lock_guard<std::mutex> lock (rig->processor.engineMutex);
        EXPECT_FALSE (rig->processor.auditionLooping) << "a long hold stops at once";
    }
    // A hold without movement must not count as a reorder.
    EXPECT_EQ (rootsOf (rig->processor), (std::vector<int> { 0, 5, 7, 9 }));
}

TEST_F (TimelineWindow, DraggingACardMovesItsChord)
{
    open (VornTest::wholeBars (4));
    // Taken before the press, so later positions don't depend on how cards are laid out during the
    // drag.
    const auto from = bodyOf (rig->card (2));
    moveTo (from);
    button ("mousedown", 1);
    // Forty pixels sideways are enough to turn the press into a reorder; the next move then picks
    // the drop slot.
    moveTo (from + juce::Point<float> (-40.0f, 0.0f));
    EXPECT_TRUE (editor().reordering);
    moveTo ({ rig->card (0).bounds.getX() + 10.0f, from.y });
    EXPECT_EQ (editor().dropIndex, 0);
    button ("mouseup", 1);

    // Root 7 leaves index 2 and goes in at index 0, which shifts 0 and 5 one slot right and leaves
    // 9 in place.
    EXPECT_EQ (rootsOf (rig->processor), (std::vector<int> { 7, 0, 5, 9 }));
    EXPECT_FALSE (editor().reordering);
    EXPECT_EQ (editor().displayChords[0].spec.root, 7);
}

TEST_F (TimelineWindow, DraggingABoundaryResizesTheTwoSlots)
{
    // 4 bars in the 1104-pixel well from x = 18: 69 pixels a beat, the first boundary at x = 294.
    open (VornTest::wholeBars (4));
    // One pixel right of the boundary at 18 + 4 * 69 = 294, inside its resize zone.
    moveTo ({ 295.0f, 300.0f });
    button ("mousedown", 1);
    EXPECT_EQ (editor().resizingEdge, 0);
    moveTo ({ 340.0f, 300.0f });
    moveTo ({ 384.0f, 300.0f }); // beat 5.30, snapped to 5.5
    button ("mouseup", 1);

    const auto chords = rig->processor.copyProgression();
    ASSERT_EQ (chords.size(), 4u);
    // The two slots share their 8 beats: the first grows from 4 to 5.5, the second shrinks to 2.5,
    // and the third still starts at beat 8.
    EXPECT_DOUBLE_EQ (chords[0].lengthBeats, 5.5);
    EXPECT_DOUBLE_EQ (chords[1].startBeat, 5.5);
    EXPECT_DOUBLE_EQ (chords[1].lengthBeats, 2.5);
    EXPECT_DOUBLE_EQ (chords[2].startBeat, 8.0);
    EXPECT_EQ (editor().resizingEdge, -1);
    EXPECT_EQ (rig->processor.auditionChordIndex.load(), -1);
}

TEST_F (TimelineWindow, TheWheelScrollsASixteenBarProgression)
{
    open (VornTest::wholeBars (16)); // 2272 pixels of content, 1168 to scroll
    const auto before = rig->processor.copyProgression();
    moveTo ({ 500.0f, 300.0f });

    for (int i = 0; i < 3; ++i)
        button ("click", 5); // one notch down: a wheel delta of -50 / 256

    // Each notch scrolls 220 * 50 / 256 = 42.97 pixels, so three give 128.91, far from the 1168
    // limit and therefore unclamped.
    EXPECT_NEAR (editor().scrollX, 3.0f * 220.0f * 50.0f / 256.0f, 0.01f);
    // A card starts 4 pixels inside its slot, so the first one now lies at 18 - 128.91 + 4 =
    // -106.91, left of the well.
    EXPECT_NEAR (rig->card (0).bounds.getX(), 18.0f - editor().scrollX + 4.0f, 0.01f);

    button ("click", 4);
    EXPECT_NEAR (editor().scrollX, 2.0f * 220.0f * 50.0f / 256.0f, 0.01f);
    EXPECT_EQ (rig->processor.copyProgression(), before) << "scrolling edits nothing";
}

TEST_F (TimelineWindow, ACustomChordChosenFromACardsMenuReplacesIt)
{
    open (VornTest::wholeBars (4));
    moveTo (bodyOf (rig->card (1)));
    button ("click", 3);

    auto* menu = VornTest::waitForMenuWindow (editor()).window;
    ASSERT_NE (menu, nullptr) << "a right press opens the card's menu";
    const auto bullet = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2"));
    // The title counts slots from 1, so card 1 is slot #2, and its root 5 is shown as F.
    EXPECT_NE (findMenuRow (*menu, "Chord Slot #2  " + bullet + "  F"), nullptr);

    auto* custom = findMenuRow (*menu, "Choose Custom Chord (Root / Type)");
    ASSERT_NE (custom, nullptr);
    hoverRow (*custom);
    // A submenu is a window of its own, so the row is looked for in all open menus.
    auto* dChords = VornTest::waitForRowInAnyMenu (editor(), "D Chords").window;
    ASSERT_NE (dChords, nullptr);
    hoverRow (*dChords);

    const auto dMinor7 = "Dm7   " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")) + "   Minor 7th (m7)";
    const auto choice = VornTest::waitForRowInAnyMenu (editor(), dMinor7);
    ASSERT_NE (choice.window, nullptr);
    hoverRow (*choice.window);
    // JUCE menus ignore a button release that comes too soon after they open, so an early click
    // would choose nothing.
    VornTest::waitUntilMenuTakesRelease (choice);
    button ("click", 1);
    // The choice arrives through the message loop after the click. A timeout here is not checked,
    // as the expectations below would fail.
    pumpUntil ([&] { return rig->processor.copyProgression()[1].spec.root == 2; });

    const auto chords = rig->processor.copyProgression();
    // Root and bass are both 2 (D), where the rig had put 5 in each.
    EXPECT_EQ (chords[1].spec, (Vorn::ChordSpec { 2, 2, 8, -1, false }));
    EXPECT_FALSE (chords[1].locked);
    EXPECT_EQ (editor().displayChords[1].spec, chords[1].spec);
    EXPECT_EQ (rootsOf (rig->processor), (std::vector<int> { 0, 2, 7, 9 }));
    EXPECT_EQ (countMenuWindows (editor()), 0);
    EXPECT_TRUE (editor().hasKeyboardFocus (false)) << "the chord keys work again after the menu";
}

TEST_F (TimelineWindow, TheMenuButtonOpensTheMenuAndARightPressInTheGapDoesNot)
{
    open (VornTest::wholeBars (4));
    // This is the exact boundary, so the press could also have started a resize; resizingEdge must
    // stay -1.
    moveTo ({ 294.0f, 300.0f }); // between cards 0 and 1
    button ("click", 3);
    EXPECT_EQ (countMenuWindows (editor()), 0);
    EXPECT_EQ (editor().resizingEdge, -1);

    moveTo (rig->card (2).menuBounds.getCentre());
    button ("click", 1);
    auto* menu = VornTest::waitForMenuWindow (editor()).window;
    ASSERT_NE (menu, nullptr);
    EXPECT_NE (findMenuRow (*menu, "Chord Slot #3  " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + "  G"), nullptr);
    EXPECT_EQ (rig->processor.auditionChordIndex.load(), -1) << "the menu button auditions nothing";
}

TEST_F (TimelineWindow, AMenuOfAClosedEditorDoesNothing)
{
    open (VornTest::wholeBars (4), true);
    moveTo (bodyOf (rig->card (1)));
    button ("click", 3);
    const auto seen = VornTest::waitForMenuWindow (*container);
    auto* menu = seen.window;
    ASSERT_NE (menu, nullptr);
    auto* reroll = findMenuRow (*menu, "Re-roll This Chord");
    ASSERT_NE (reroll, nullptr);
    // Kept as a plain point because the row may not outlive the editor.
    const auto rerollCentre = reroll->getScreenBounds().getCentre();
    const auto before = rig->processor.copyProgression();
    const auto snapshots = rig->processor.snapshotCount();
    // Without this wait the click could be ignored for coming too early, and the test would pass
    // without proving anything.
    VornTest::waitUntilMenuTakesRelease (seen);

    // Only the editor goes. The processor lives on, so a re-roll from the leftover menu would show
    // in its progression or snapshot count.
    rig->editor.reset();
    ASSERT_TRUE (xdotool ("mousemove --sync " + juce::String (rerollCentre.x) + " " + juce::String (rerollCentre.y)
                          + " click 1"));
    VornTest::waitForMenusGone (container.get());

    EXPECT_EQ (rig->processor.copyProgression(), before);
    EXPECT_EQ (rig->processor.snapshotCount(), snapshots);
}
} // namespace

TEST_F (TimelineWindow, TheHoverHighlightEndsWhenThePointerLeavesAndAfterADrag)
{
    open (VornTest::wholeBars (4));
    // The lock lies on the card, so hovering it lights both.
    moveTo (rig->card (1).lockBounds.getCentre());
    EXPECT_EQ (editor().hoveredCard, 1);
    EXPECT_EQ (editor().hoveredLock, 1);

    // Off the editor's window altogether: the display sends a leave, and nothing stays lit.
    moveTo ({ -20.0f, -20.0f });
    EXPECT_EQ (editor().hoveredCard, -1);
    EXPECT_EQ (editor().hoveredLock, -1);

    // A card dragged to the ruler above the cards: released where no card is, none stays lit.
    moveTo (bodyOf (rig->card (2)));
    button ("mousedown", 1);
    moveTo (bodyOf (rig->card (2)) + juce::Point<float> (-40.0f, 0.0f));
    ASSERT_TRUE (editor().reordering);
    // At y = 112 + 20 = 132 the pointer is inside the well but above the cards, so the release has
    // no card to highlight.
    moveTo ({ bodyOf (rig->card (0)).x, (float) editor().timelineArea.getY() + 20.0f });
    button ("mouseup", 1);
    EXPECT_FALSE (editor().reordering);
    EXPECT_EQ (editor().hoveredCard, -1);
}
