/*
 * Renders the editor's timeline to an image and checks single pixels against colours and positions
 * worked out by hand from the layout. A test builds a PaintedEditor, fills it with bars, writes
 * the state under test straight into the editor or processor fields, then paints and samples.
 * Where the exact colour doesn't matter, two paints that differ in one field are compared instead.
 * State stays on a PaintedEditor between paints, so table cases that could disturb each other each
 * build their own. The last test needs no painting and checks the text helpers directly.
 */
#include "EditorPaintTestSupport.h"
#include "PerformanceStyles.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"
#include "ChordKeyTable.h"
#include "TimelineTexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;
using VornTest::PaintedEditor;

// Timeline (18, 112, 1104, 366); 8 bars make 1136 pixels of content, so the scroll bar shows and the
// cards are (18 + 142 i + 4, 148, 134, 307).
constexpr int cardTop = 148;
constexpr int statusRow = 150; // the status bar covers 149.5 to 151.7
constexpr int rulerGapRow = 144; // between the bar ruler and the cards
constexpr int bodyRow = 285;     // between a card's chord symbol and its mini-roll

// Slots are 1136 / 8 = 142 pixels apart and a card starts 4 pixels inside its slot, so slot 3
// starts at 22 + 426 = 448. This holds only for eight bars with the timeline unscrolled.
int cardX (int slot) { return 22 + 142 * slot; }

// Clock values at which the pulse is at its top and at its bottom.
double pulseTop() { return juce::MathConstants<double>::halfPi / 0.012; }
// The clock is scaled by 0.012, so ±halfPi / 0.012, about ±130.9, puts the phase a quarter turn
// from zero, where a sine is at 1 or -1. Both are plain functions, so a test can assign them
// directly as the editor's pulseClock.
double pulseBottom() { return -juce::MathConstants<double>::halfPi / 0.012; }

// Samples the middle column of the 134-pixel card. Row 150 spans 150 to 151, wholly within the
// bar, so no anti-aliased edge mixes into the colour.
juce::Colour statusBarOf (const juce::Image& image, int slot)
{
    return image.getPixelAt (cardX (slot) + 67, statusRow);
}

// The card's fill just under the status bar, which the bar covers.
juce::Colour fillUnderStatusOf (const juce::Image& image, int slot)
{
    // Row 153 starts below the bar's lower edge at 151.7, so it shows the bare fill in the same
    // column.
    return image.getPixelAt (cardX (slot) + 67, statusRow + 3);
}

TEST (TimelinePaint, StatusBarShowsTheCardsState)
{
    struct Case
    {
        std::string what;
        std::function<void (PaintedEditor&)> set;
        // Takes the fill because a translucent bar's final colour depends on what it is painted
        // over, and that fill itself changes with the card's state.
        std::function<juce::Colour (juce::Colour fill)> expected; // none: no bar
    };

    // Wraps a fixed colour as a function that ignores the fill, for bars that hide the card
    // completely.
    const auto opaque = [] (juce::Colour c) { return [c] (juce::Colour) { return c; }; };
    const Case cases[] = {
        { "current", [] (PaintedEditor& p) { p.processor.currentChordIndex.store (3); }, opaque (accentLight) },
        { "queued, pulse at its top",
          [] (PaintedEditor& p)
          {
              p.processor.queuedChordIndex.store (3);
              p.editor.pulseClock = pulseTop;
          },
          opaque (accentLight) },
        { "queued, pulse at its bottom",
          [] (PaintedEditor& p)
          {
              p.processor.queuedChordIndex.store (3);
              p.editor.pulseClock = pulseBottom;
          },
          [] (juce::Colour fill) { return fill.overlaidWith (accentLight.withAlpha (0.55f)); } },
        { "queued and current: the pulse wins",
          [] (PaintedEditor& p)
          {
              p.processor.queuedChordIndex.store (3);
              p.processor.currentChordIndex.store (3);
              // The bottom of the pulse is what tells the two states apart: at its top a queued
              // card has the same opaque accentLight as a current one, and the case would pass
              // whichever won.
              p.editor.pulseClock = pulseBottom;
          },
          [] (juce::Colour fill) { return fill.overlaidWith (accentLight.withAlpha (0.55f)); } },
        { "auditioned", [] (PaintedEditor& p) { p.processor.auditionChordIndex.store (3); }, opaque (laneBass) },
        { "pressed, auditioning",
          [] (PaintedEditor& p)
          {
              // Being pressed adds no bar of its own, as a later case shows, so the audition
              // colour must come through unchanged.
              p.editor.pressedCard = 3;
              p.processor.auditionChordIndex.store (3);
          },
          opaque (laneBass) },
        { "locked", [] (PaintedEditor& p) { p.editor.displayChords[3].locked = true; },
          [] (juce::Colour fill) { return fill.overlaidWith (accentPale.withAlpha (0.65f)); } },
        { "hovered", [] (PaintedEditor& p) { p.editor.hoveredCard = 3; }, {} },
        { "pressed only", [] (PaintedEditor& p) { p.editor.pressedCard = 3; }, {} },
        { "idle", [] (PaintedEditor&) {}, {} },
    };

    for (const auto& c : cases)
    {
        PaintedEditor painted;
        painted.showEightBars();
        c.set (painted);
        const auto image = painted.paint();
        // Read from the same image as the bar, so any lightening of the card by its state is
        // already in the value the bar is blended over.
        const auto fill = fillUnderStatusOf (image, 3);

        // A blended colour may be 2 away to allow for rounding in the compositing; without a bar
        // the two rows are nearly the same fill, so 1 is enough.
        if (c.expected)
            EXPECT_LE (colourDistance (statusBarOf (image, 3), c.expected (fill)), 2) << c.what;
        else
            EXPECT_LE (colourDistance (statusBarOf (image, 3), fill), 1) << c.what;

        // Slot 2 is never given a state, so a bar there would mean the state was drawn on the
        // wrong card or on all of them.
        EXPECT_LE (colourDistance (statusBarOf (image, 2), fillUnderStatusOf (image, 2)), 1) << c.what << ": the neighbour";
    }
}

TEST (TimelinePaint, HoveredAndHighlightedCardsLightTheirBody)
{
    PaintedEditor painted;
    painted.showEightBars();
    // The sample is kept as the baseline for both later paints, which reuse this editor and change
    // one state at a time.
    const auto idle = painted.paint().getPixelAt (cardX (1) + 67, bodyRow);

    painted.editor.hoveredCard = 1;
    const auto hovered = painted.paint().getPixelAt (cardX (1) + 67, bodyRow);
    // 0x0a white over a fill of about 0x1e: some 9 levels up.
    EXPECT_NEAR (brightness (hovered) - brightness (idle), 9.0f, 1.5f);

    // Hover is cleared first, otherwise its white overlay would add to the blue channel and the
    // current card's accent could not be judged alone.
    painted.editor.hoveredCard = -1;
    painted.processor.currentChordIndex.store (1);
    const auto current = painted.paint().getPixelAt (cardX (1) + 67, bodyRow);
    EXPECT_GT (current.getBlue(), idle.getBlue() + 8) << "accented toward accentBlue";
}

TEST (TimelinePaint, PlayheadSitsAtItsBeatOnlyWhilePlaying)
{
    PaintedEditor painted;
    painted.showEightBars();
    painted.processor.playheadBeat.store (9.5); // 18 + 9.5 / 32 × 1136 = 355.25
    // The beat is already stored here, so the two paints differ only in the playing flag and a
    // changed pixel must belong to the playhead.
    const auto stopped = painted.paint();
    painted.processor.playing.store (true);
    const auto playing = painted.paint();

    for (int x = 340; x < 370; ++x)
    {
        // Checking equality over all 30 columns tests both directions: columns within the glow
        // must change and those outside must not. Column 352 counts because the glow covers its
        // last quarter.
        const auto changed = playing.getPixelAt (x, rulerGapRow) != stopped.getPixelAt (x, rulerGapRow);
        EXPECT_EQ (changed, x >= 352 && x <= 357) << "column " << x; // the 5-pixel glow spans 352.75 to 357.75
    }

    EXPECT_GT (brightness (playing.getPixelAt (355, rulerGapRow)), 200.0f);
    EXPECT_EQ (playing.getPixelAt (355, 465), bgWell) << "inside the marker (351.75, 464, 7, 11)";
    // Column 345 lies left of the marker's edge at 351.75, so equal colours show that no marker is
    // drawn while stopped.
    EXPECT_EQ (stopped.getPixelAt (355, 465), stopped.getPixelAt (345, 465));
}

TEST (TimelinePaint, InsertionMarkerAndGhostWhileReordering)
{
    // Cards 1 and 2 meet around 302, cards 0 and 1 around 160; the first card starts at 22.
    struct Case { int dropIndex; int markerX; };
    // Drops 2 and 3 would put card 2 back where it came from, just before or just after itself, so
    // -1 stands for no marker. Drop 0 has no card to its left, so its marker sits 2 pixels before
    // the first card. For drop 5 the middle of the gap is (590 + 134 + 732) / 2 = 728.
    const Case cases[] = { { 0, 20 }, { 1, 160 }, { 2, -1 }, { 3, -1 }, { 5, (cardX (4) + 134 + cardX (5)) / 2 } };

    for (const auto& c : cases)
    {
        PaintedEditor painted;
        painted.showEightBars();
        painted.editor.reordering = true;
        painted.editor.dragSource = 2;
        painted.editor.dropIndex = c.dropIndex;
        // Keeps the ghost far to the right of the boundaries at 160 and 302 and of the
        // placeholder's sample at 373, so it cannot cover them.
        painted.editor.dragX = 900.0f;
        const auto image = painted.paint();

        if (c.markerX >= 0)
        {
            EXPECT_EQ (image.getPixelAt (c.markerX, 300), accentLight) << "drop " << c.dropIndex;
            EXPECT_EQ (image.getPixelAt (c.markerX, 148), accentLight) << "top arrow";
        }

        // A boundary that isn't the drop target must stay dark. Column 302 matters most for drop
        // 2, where a marker would appear if the no-move rule failed.
        for (int x : { 160, 302 })
        {
            if (x != c.markerX)
            {
                EXPECT_LT (image.getPixelAt (x, 300).getBlue(), 120) << "drop " << c.dropIndex << ", column " << x;
            }
        }

        // The dragged card is only a dark placeholder; its ghost, an accented panel, follows the mouse.
        EXPECT_LT (brightness (image.getPixelAt (cardX (2) + 67, bodyRow)), 16.0f);
        const auto ghost = image.getPixelAt (900, 400);
        EXPECT_GT (ghost.getBlue(), ghost.getRed() + 10) << "drop " << c.dropIndex;
    }
}

TEST (TimelinePaint, ScrollThumbAtBothEndsAndWhileDragging)
{
    // Track (30, 466, 1080, 6); thumb 1104 / 1136 × 1080 = 1049.6 wide, travelling 30.4 pixels.
    const juce::Colour track (0xff18191eu), thumb (0xff3a3c44u);
    PaintedEditor painted;
    painted.showEightBars();

    // Unscrolled, the thumb runs from 30 to 1079.6, so column 40 is on it and column 1100 is on
    // the bare track.
    auto image = painted.paint();
    EXPECT_EQ (image.getPixelAt (40, 469), thumb);
    EXPECT_EQ (image.getPixelAt (1100, 469), track);

    // 32 is the whole scroll range, 1136 - 1104, which moves the thumb to 60.4 to 1110 and swaps
    // what the two columns show. The field is written directly, so the layout has to be recomputed
    // before painting.
    painted.editor.scrollX = 32.0f;
    painted.relayoutCards();
    image = painted.paint();
    EXPECT_EQ (image.getPixelAt (40, 469), track);
    EXPECT_EQ (image.getPixelAt (1100, 469), thumb);

    painted.editor.scrollDragging = true;
    EXPECT_EQ (painted.paint().getPixelAt (1100, 469), accentLight);
}

TEST (TimelinePaint, SixteenBarsScrolledToTheMiddleAndToTheEnd)
{
    // 2272 pixels of content: maxScroll 1168; the thumb is 1104 / 2272 × 1080 = 524.8 wide.
    struct Case { float scrollX; int thumbFrom, thumbTo; int barLineX; };
    // The thumb travels 1080 - 524.8 = 555.2 pixels. At 584, half of maxScroll, it starts at 30 +
    // 277.6 = 307.6 and ends at 832.4; at 1168 it runs from 585.2 to 1110.
    const Case cases[] = { { 584.0f, 308, 832, 570 },   // bar 9 starts at 8 × 142 + 18 − 584
                           { 1168.0f, 586, 1109, 980 } }; // bar 16 starts at 15 × 142 + 18 − 1168

    for (const auto& c : cases)
    {
        PaintedEditor painted;
        painted.showChords ({ 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4 }, 16);
        painted.editor.scrollX = c.scrollX;
        painted.relayoutCards();
        const auto image = painted.paint();

        // Samples lie 2 pixels inside the thumb's ends and 4 outside its start, clear of the
        // fractional edges.
        EXPECT_EQ (image.getPixelAt (c.thumbFrom + 2, 469), juce::Colour (0xff3a3c44u)) << c.scrollX;
        EXPECT_EQ (image.getPixelAt (c.thumbTo - 2, 469), juce::Colour (0xff3a3c44u)) << c.scrollX;
        EXPECT_EQ (image.getPixelAt (c.thumbFrom - 4, 469), juce::Colour (0xff18191eu)) << c.scrollX;
        EXPECT_EQ (image.getPixelAt (c.barLineX, rulerGapRow), juce::Colour (0xff23242bu)) << c.scrollX;
        // Four columns on, the colour must differ, which shows a thin line rather than a filled
        // area.
        EXPECT_NE (image.getPixelAt (c.barLineX + 4, rulerGapRow), juce::Colour (0xff23242bu)) << c.scrollX;
    }

    // At the end the last card ends 4 pixels before the well's right edge: 2272 − 1168 + 18 − 4.
    PaintedEditor painted;
    painted.showChords ({ 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4 }, 16);
    painted.editor.scrollX = 1168.0f;
    painted.relayoutCards();
    EXPECT_FLOAT_EQ (painted.editor.cards.back().bounds.getRight(), 1118.0f);
    const auto image = painted.paint();
    // Column 1110 is on the last card and 1120 in the gap between its edge and the well's at 1122.
    EXPECT_GT (brightness (image.getPixelAt (1110, 300)), brightness (image.getPixelAt (1120, 300)) + 4.0f);
}

// The centre, in rows, of what an energy arc adds to a column over the same paint without it.
double arcRowAt (PaintedEditor& painted, int arc, int column)
{
    // The flat paint is the baseline because that arc draws nothing. It is taken again on each
    // call, so the result doesn't depend on the arc left by an earlier one.
    painted.processor.energyArc.store (Vorn::arcFlat);
    const auto flat = painted.paint();
    painted.processor.energyArc.store (arc);
    const auto drawn = painted.paint();
    double weight = 0.0, weightedRow = 0.0;

    for (int y = 112; y < 478; ++y)
    {
        const auto difference = static_cast<double> (colourDistance (drawn.getPixelAt (column, y), flat.getPixelAt (column, y)));
        weight += difference;
        // Rows are weighted by how much they changed, which gives a position finer than a pixel.
        // The 0.5 refers to pixel centres: equal changes in rows 164 and 165 give 165.0.
        weightedRow += difference * (y + 0.5);
    }

    // With no changed pixel there is no centre, and -1 lies outside the rows searched, so callers
    // can tell it from a position.
    return weight > 0.0 ? weightedRow / weight : -1.0;
}

TEST (TimelinePaint, EnergyArcFollowsItsGainCurve)
{
    // py = (1 − clamp ((gain − 0.58) / 0.6, 0, 1)) × 46 + 154, at px = 18 + 1136 t; gains worked by hand.
    struct Case { int arc; double t; double row; };
    const Case cases[] = {
        { Vorn::arcSwell, 0.25, 164.12 },       // sin (0.25^0.9 π) × 0.52 + 0.64 = 1.0480
        { Vorn::arcSwell, 0.5, 155.78 },        // 1.1567
        { Vorn::arcCrescendo, 0.25, 187.92 },   // 0.25^1.1 × 0.54 + 0.62 = 0.7375
        { Vorn::arcCrescendo, 0.5, 177.62 },    // 0.8719
        { Vorn::arcBreathing, 0.25, 157.07 },   // beat 8: 1.14
        { Vorn::arcBreathing, 0.5, 190.80 },    // beat 16: 0.7
        { Vorn::arcPulse, 1.0 / 32.0, 184.67 }, // beat 1, between the accents: 0.78
    };

    PaintedEditor painted;
    // No chords means no cards over the arc, while the eight bars still give 1136 pixels and 32
    // beats for t to run over.
    painted.showChords ({}, 8);

    for (const auto& c : cases)
    {
        const auto column = static_cast<int> (std::floor (18.0 + 1136.0 * c.t));
        EXPECT_NEAR (arcRowAt (painted, c.arc, column), c.row, 0.6) << "arc " << c.arc << " at t " << c.t;
    }

    EXPECT_LT (arcRowAt (painted, Vorn::arcFlat, 586), 0.0) << "a flat arc draws nothing";
}

TEST (TimelinePaint, NarrowCardsLeaveOutThePlayButtonKeyLabelAndMenuDots)
{
    // Each case puts one card of the given width at x 40, with its buttons where the layout puts them.
    struct Case { float width; bool play, menu; };
    // The widths sit on both sides of each threshold: the play button and key label appear from
    // 52, the menu dots from 76.
    const Case cases[] = { { 51.0f, false, false }, { 52.0f, true, false }, { 75.0f, true, false }, { 76.0f, true, true } };

    for (const auto& c : cases)
    {
        PaintedEditor painted;
        painted.showChords ({ 4 }, 1);
        // An arc could pass through rows 154 to 200, across the buttons at 156 to 174, and its
        // pixels would be counted as glyphs.
        painted.processor.energyArc.store (Vorn::arcFlat);
        auto& card = painted.editor.cards.front();
        // The rectangles replace those that showChords laid out and are painted without another
        // relayout.
        card.bounds = { 40.0f, 148.0f, c.width, 323.0f };
        card.lockBounds = { card.bounds.getRight() - 25.0f, 156.0f, 18.0f, 18.0f };
        card.playBounds = { card.lockBounds.getX() - 21.0f, 156.0f, 18.0f, 18.0f };
        card.menuBounds = { 48.0f, 156.0f, 20.0f, 18.0f };
        card.edgeBounds = {};
        const auto image = painted.paint();

        const auto marks = [&image] (juce::Rectangle<float> area)
        {
            int count = 0;
            const auto r = area.getSmallestIntegerContainer();

            // Each pixel is compared with row 290 in its own column, a plain part of the card's
            // body, so only something drawn on top counts as a mark.
            for (int y = r.getY(); y < r.getBottom() - 2; ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    count += colourDistance (image.getPixelAt (x, y), image.getPixelAt (x, 290)) > 20 ? 1 : 0;

            return count;
        };

        // Where the two buttons overlap the lock glyph of a narrow card, look only left of the lock.
        auto playArea = card.playBounds;
        playArea.setRight (juce::jmin (playArea.getRight(), card.lockBounds.getX()));
        auto menuArea = card.menuBounds;
        // At width 52 the play button starts at 46, left of the menu's 48, so this leaves an empty
        // area with no marks. At 75 it starts at 69 and the whole box from 48 to 68 is searched.
        menuArea.setRight (juce::jmin (menuArea.getRight(), card.playBounds.getX()));
        // The left part of the key label box, clear of the length text centred under the card.
        const juce::Rectangle<float> keyLabel (48.0f, 148.0f + 323.0f - 21.0f, 8.0f, 14.0f);

        EXPECT_EQ (marks (playArea) > 0, c.play) << "width " << c.width;
        EXPECT_EQ (marks (keyLabel) > 0, c.play) << "width " << c.width << ": key label";
        EXPECT_EQ (marks (menuArea) > 0, c.menu) << "width " << c.width << ": menu";
    }
}

TEST (TimelinePaint, EmptyAndOneChordProgressions)
{
    PaintedEditor empty;
    empty.showChords ({}, 4);
    // Also serves below as the bare-well reference for the one-card image.
    const auto blank = empty.paint();
    EXPECT_TRUE (empty.editor.cards.empty());
    EXPECT_LT (brightness (blank.getPixelAt (300, 300)), 20.0f) << "only the well";

    // One bar in a 1104-pixel well: one card (22, 148, 1096, 323), no scroll bar.
    PaintedEditor one;
    one.showChords ({ 4 }, 1);
    ASSERT_EQ (one.editor.cards.size(), 1u);
    const auto image = one.paint();
    EXPECT_GT (brightness (image.getPixelAt (600, bodyRow)), brightness (blank.getPixelAt (600, bodyRow)) + 8.0f) << "the card's panel";
    EXPECT_TRUE (one.editor.scrollTrack.isEmpty());
    EXPECT_NE (image.getPixelAt (570, 469), juce::Colour (0xff18191eu)) << "no scroll bar";
}

TEST (TimelineTexts, LengthsNoteNamesAndKeyLabels)
{
    // Trailing zeros go only after the decimal point: 2.0 loses its fraction, while 10 keeps its
    // zero.
    EXPECT_EQ (Vorn::lengthText (2.0), "2b");
    EXPECT_EQ (Vorn::lengthText (1.5), "1.5b");
    EXPECT_EQ (Vorn::lengthText (0.25), "0.25b");
    EXPECT_EQ (Vorn::lengthText (10.0), "10b");

    const std::vector<Vorn::VoicedNote> notes { { 20, 90, 0.0, true }, { 60, 90, 0.0, false }, { 121, 90, 0.0, false },
                                                { 63, 90, 0.0, false }, { 66, 90, 0.0, false } };
    // Notes at the extremes move by whole octaves: 20, an Ab0, is named Ab1, and 121, a C#9, is
    // named C#7. Names keep the order of the input, which isn't sorted by pitch.
    EXPECT_EQ (Vorn::voicedNoteNames (notes, 0), "Ab1 C4 C#7 Eb4 F#4");
    // The second argument shifts by octaves, so C4 with -2 becomes C2.
    EXPECT_EQ (Vorn::voicedNoteNames ({ { 60, 90, 0.0, false } }, -2), "C2");

    EXPECT_EQ (Vorn::chordKeyLabel (0), "A");
    EXPECT_EQ (Vorn::chordKeyLabel (9), ";");
    EXPECT_EQ (Vorn::chordKeyLabel (15), "N");
    // The number is printed as given, not as a zero-based index.
    EXPECT_EQ (Vorn::barLabel (16), "BAR 16");
}

} // namespace
