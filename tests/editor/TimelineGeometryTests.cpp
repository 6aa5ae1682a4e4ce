/*
 * Checks where the timeline places its cards, their buttons and resize zones and the scroll thumb,
 * and how a pointer's x maps back to a beat or an insertion index. A rig builds an editor from
 * slot lengths in beats and a well rectangle, and the tests compare the editor's fields with
 * numbers worked out by hand. A bar takes at least 142 pixels, and shorter content is stretched to
 * fill the well. Cards and thumb are results stored by layoutCards(), so a test that sets scrollX
 * or the chords by hand must call it before reading them.
 */
#include "TimelineTestRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using VornTest::TimelineRig;
using VornTest::wholeBars;

// One well and progression with the layout expected from them. Slots are lengths in beats, and
// wholeBars (n) stands for n slots of 4 beats.
struct GeometryCase
{
    const char* name;
    std::vector<double> slots;
    juce::Rectangle<int> area;
    float contentWidth, maxScroll, cardHeight;
    float thumbWidth; // 0: no scroll bar
};

TEST (TimelineGeometry, ContentScrollCardsAndThumbFollowTheLengthAndTheWell)
{
    // Cards lose 36 pixels of the well's height above and 7 below, and 16 more when there is a
    // scroll bar: 102 gives 59 or 43, 200 gives 157. The thumb takes the visible share of the
    // track: 100 / 2272 x 76 would be about 3.3 pixels, so the minimum of 40 applies.
    const GeometryCase cases[] = {
        // 8 x 142 = 1136 in a 900 well: 236 to scroll, and 16 pixels of the height go to the scroll bar.
        { "8 bars in 900 x 102", wholeBars (8), { 0, 0, 900, 102 }, 1136.0f, 236.0f, 43.0f, 900.0f / 1136.0f * 876.0f },
        { "4 bars fill 900 exactly", wholeBars (4), { 0, 0, 900, 102 }, 900.0f, 0.0f, 59.0f, 0.0f },
        { "1 bar is as wide as the well", wholeBars (1), { 10, 20, 500, 200 }, 500.0f, 0.0f, 157.0f, 0.0f },
        { "16 bars in the editor's well", wholeBars (16), { 18, 112, 1104, 366 }, 2272.0f, 1168.0f, 307.0f,
          1104.0f / 2272.0f * 1080.0f },
        { "a narrow well gets the 40-pixel thumb", wholeBars (16), { 0, 0, 100, 102 }, 2272.0f, 2172.0f, 43.0f, 40.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TimelineRig rig (c.slots, c.area);
        auto& editor = *rig.editor;
        const auto x = (float) c.area.getX(), y = (float) c.area.getY();
        const auto w = (float) c.area.getWidth(), h = (float) c.area.getHeight();

        EXPECT_FLOAT_EQ (editor.contentWidth(), c.contentWidth);
        EXPECT_FLOAT_EQ (editor.maxScroll(), c.maxScroll);
        ASSERT_EQ (editor.cards.size(), c.slots.size());
        EXPECT_FLOAT_EQ (rig.card (0).bounds.getY(), y + 36.0f);
        EXPECT_FLOAT_EQ (rig.card (0).bounds.getHeight(), c.cardHeight);

        // Content that fits leaves both rectangles empty, and the scrolling checks below would
        // have nothing to measure.
        if (c.thumbWidth <= 0.0f)
        {
            EXPECT_TRUE (editor.scrollTrack.isEmpty());
            EXPECT_TRUE (editor.scrollThumb.isEmpty());
            continue;
        }

        EXPECT_EQ (editor.scrollTrack, juce::Rectangle<float> (x + 12.0f, y + h - 12.0f, w - 24.0f, 6.0f));
        EXPECT_FLOAT_EQ (editor.scrollThumb.getWidth(), c.thumbWidth);
        EXPECT_FLOAT_EQ (editor.scrollThumb.getX(), x + 12.0f) << "at the start";

        // Writing the field moves nothing by itself; the cards and thumb are placed again by
        // layoutCards().
        editor.scrollX = c.maxScroll;
        editor.layoutCards();
        EXPECT_FLOAT_EQ (editor.scrollThumb.getRight(), x + w - 12.0f) << "at the end";
        EXPECT_FLOAT_EQ (rig.card (0).bounds.getX(), x - c.maxScroll + 4.0f) << "the cards move with the scroll";

        // Scroll and thumb travel are proportional, so half the scroll range puts the thumb
        // halfway along the track left over beside it.
        editor.scrollX = c.maxScroll * 0.5f;
        editor.layoutCards();
        EXPECT_NEAR (editor.scrollThumb.getX(), x + 12.0f + (w - 24.0f - c.thumbWidth) * 0.5f, 1e-3f) << "halfway";
    }
}

// Slot 1 begins at 4 x 56.25 = 225 and is 112.5 wide; an inset of 4 on each side puts the card at
// 229 to 333.5. The lock starts 25 left of that right edge, at 308.5, the play button 21 left of
// the lock, and the menu button 8 inside the card's left edge.
TEST (TimelineGeometry, CardsAndTheirButtonsSitOnTheirSlots)
{
    TimelineRig rig ({ 4.0, 2.0, 2.0, 8.0 }, { 0, 0, 900, 102 }); // 4 bars, 900 wide: 56.25 pixels a beat
    const auto& second = rig.card (1);

    EXPECT_EQ (second.slot, 1);
    EXPECT_EQ (second.bounds, juce::Rectangle<float> (225.0f + 4.0f, 36.0f, 112.5f - 8.0f, 59.0f));
    EXPECT_EQ (second.lockBounds, juce::Rectangle<float> (229.0f + 104.5f - 25.0f, 44.0f, 18.0f, 18.0f));
    EXPECT_EQ (second.playBounds, juce::Rectangle<float> (308.5f - 21.0f, 44.0f, 18.0f, 18.0f));
    EXPECT_EQ (second.menuBounds, juce::Rectangle<float> (225.0f + 12.0f, 44.0f, 20.0f, 18.0f));
    // The boundary to slot 2 lies at 337.5: its zone is 12 wide, centred on it.
    EXPECT_EQ (second.edgeBounds, juce::Rectangle<float> (331.5f, 36.0f, 12.0f, 59.0f));
    EXPECT_TRUE (rig.card (3).edgeBounds.isEmpty()) << "the last card has no resize zone";
    EXPECT_EQ (rig.card (3).edgeBounds.getWidth(), 0.0f);
}

// At 35.5 pixels a beat, half a beat is 17.75 pixels, which is raised to 28; less the two insets
// the card is 20 wide and ends at 24. The next card keeps its true start at 21.75, so the two
// overlap by 2.25 and later cards are not pushed along.
TEST (TimelineGeometry, AHalfBeatSlotGetsTheMinimumWidthAndOverlapsItsNeighbour)
{
    std::vector<double> slots { 0.5, 3.5 };
    slots.resize (17, 4.0); // 0.5 + 3.5 + 15 x 4 = 64 beats: 16 bars, 2272 pixels
    TimelineRig rig (slots, { 0, 0, 900, 102 });

    ASSERT_FLOAT_EQ (rig.editor->contentWidth(), 2272.0f);
    EXPECT_FLOAT_EQ (rig.card (0).bounds.getWidth(), 20.0f) << "17.75 pixels of content become a 28-pixel slot";
    EXPECT_FLOAT_EQ (rig.card (1).bounds.getX(), 17.75f + 4.0f);
    EXPECT_FLOAT_EQ (rig.card (0).bounds.getRight() - rig.card (1).bounds.getX(), 2.25f);
}

// Without a usable well the content width falls back to 800, although 8 bars would otherwise need
// 1136, and there is nothing to scroll.
TEST (TimelineGeometry, AnEmptyWellOrProgressionLaysOutNothing)
{
    TimelineRig rig (wholeBars (8), juce::Rectangle<int> {});
    EXPECT_FLOAT_EQ (rig.editor->contentWidth(), 800.0f);
    EXPECT_FLOAT_EQ (rig.editor->maxScroll(), 0.0f);
    EXPECT_TRUE (rig.editor->cards.empty());

    // A well with width but no height counts as empty too.
    rig.editor->timelineArea = { 0, 0, 900, 0 };
    EXPECT_FLOAT_EQ (rig.editor->contentWidth(), 800.0f);
    EXPECT_FLOAT_EQ (rig.editor->maxScroll(), 0.0f);

    rig.editor->timelineArea = { 0, 0, 900, 102 };
    // Now the well is usable and the progression is what is empty. The insertion index must be 0,
    // the only valid place in an empty list.
    rig.editor->displayChords.clear();
    rig.editor->layoutCards();
    EXPECT_TRUE (rig.editor->cards.empty());
    EXPECT_EQ (rig.editor->insertionIndexAtX (100.0f), 0);
}

// The insertion index is the number of cards whose centre is at or left of x. 381.25 is beat 5,
// inside card 1, but that card's centre at 437.5 lies further right, so the index is 1. Beats are
// held between 0 and the total of 16.
TEST (TimelineGeometry, BeatsAndInsertionIndicesUnderThePointer)
{
    TimelineRig rig ({ 4.0, 4.0, 4.0, 4.0 }, { 100, 0, 900, 102 }); // 56.25 pixels a beat from x = 100
    const auto& editor = *rig.editor;

    // The card centres lie at 212.5, 437.5, 662.5 and 887.5.
    struct Case { float x; double beat; int insertion; };
    const Case cases[] = {
        { 100.0f, 0.0, 0 },
        { 50.0f, 0.0, 0 },           // left of the well: clamped
        { 212.5f, 112.5 / 56.25, 1 }, // on a centre: that card is not right of it
        { 381.25f, 5.0, 1 },
        { 880.0f, 780.0 / 56.25, 3 },
        { 887.5f, 14.0, 4 },
        { 1200.0f, 16.0, 4 },        // right of the well: clamped
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (editor.beatAtX (c.x), c.beat, 1e-6) << c.x;
        EXPECT_EQ (editor.insertionIndexAtX (c.x), c.insertion) << c.x;
    }

    TimelineRig scrolled (wholeBars (8), { 100, 0, 900, 102 }); // 35.5 pixels a beat
    // 142 pixels at 35.5 a beat are 4 beats, so the well's left edge now shows beat 4. No layout
    // is needed first, since beatAtX() reads the scroll position itself.
    scrolled.editor->scrollX = 142.0f;
    EXPECT_NEAR (scrolled.editor->beatAtX (100.0f), 4.0, 1e-6) << "the scroll offset counts";
}
} // namespace
