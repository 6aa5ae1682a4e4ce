/*
 * Paints the timeline from one reading of the processor's state and the rectangles made by the
 * last layout. Bar grid and cards come first, then the energy arc, playhead, reorder feedback and
 * scroll bar on top of them. One clip object travels through this sequence, and each step has to
 * put it into the state it needs because the previous step may have left it off or narrowed. The
 * static well can be painted on its own, so that the live layers can be drawn over a stored
 * picture of it.
 */
#include "VornAudioProcessorEditor.h"

#include "ChordKeyTable.h"
#include "PaintPrimitives.h"
#include "PanelPainters.h"
#include "PerformanceStyles.h"
#include "RenderOperations.h"
#include "ThemePalette.h"
#include "TimelineTexts.h"
#include "VornAudioProcessor.h"

#include <cmath>

namespace Vorn
{

namespace
{
using juce::Justification;

// What the cards and the playback overlay read from the processor, once per paint.
struct TimelineFrame
{
    float x = 0, y = 0, w = 0, h = 0;
    float contentWidth = 0;
    int bars = 1;
    double totalBeats = 4.0;
    bool playing = false;
    double playheadBeat = 0.0;
    // Minus one matches no card, since card indices start at 0.
    int currentChord = -1, queuedChord = -1, auditionedChord = -1;
    // Below zero, the audition lights no notes.
    double auditionBeat = -1.0;
    int octaveShift = 0;
    bool useFlats = false;
    // The pulse is worked out once per paint, so the queued card's bar, glyph and highlight keep
    // the same phase.
    juce::Colour pulsingAccent;
    float pulsingHighlightAlpha = 0;
};

juce::Colour dimIdle()
{
    return theme::textFaint.brighter (0.25f);
}

// The well's rounded clip, applied only to drawing that can reach the well's edges or its rounded ends. Away from
// them its coverage is full, so drawing there without it gives the same pixels without intersecting each fill
// and image with the clip's outline.
class WellClip
{
public:
    // Only builds the shapes; nothing is clipped until clip or clipWithin is called.
    WellClip (juce::Graphics& context, const TimelineFrame& f) : g (context)
    {
        shape.addRoundedRectangle (f.x + 1.5f, f.y + 1.5f, juce::jmax (f.w - 3.0f, 0.0f), juce::jmax (f.h - 3.0f, 0.0f), corner);

        // One device pixel of room, so that every pixel the drawing touches lies wholly inside.
        const auto room = 1.0f / g.getInternalContext().getPhysicalPixelScaleFactor() + 0.25f;
        // Leaves out the rounded ends over the full height, which is stricter than the curve needs
        // but makes the test a plain rectangle check. A well of 900 by 200 at the origin, at scale
        // 1, gives x from 15.25 to 884.75 and y from 2.75 to 197.25.
        fullCoverage = juce::Rectangle<float> (f.x + 1.5f + corner, f.y + 1.5f, f.w - 3.0f - 2.0f * corner, f.h - 3.0f)
                           .reduced (room);
    }

    // Takes back a clip still in force, so the saves and restores of the context balance on each
    // way out.
    ~WellClip() { unclip(); }

    // Keeps a full clip that is already in force. A bounded one has to be undone first, because
    // reducing a clip region can only shrink it and drawing would stay confined to the earlier
    // card.
    void clip()
    {
        if (clipped && ! bounded)
            return;

        unclip();
        g.saveState();
        g.reduceClipRegion (shape);
        clipped = true;
    }

    // The clip for drawing that stays within the area: the clip's outline is then only made there.
    void clipWithin (juce::Rectangle<float> area)
    {
        // Starts from the unclipped state for the same reason: a region reduced for the previous
        // card could not grow to take in this one.
        unclip();
        g.saveState();
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        g.reduceClipRegion (shape);
        clipped = bounded = true;
    }

    // Harmless to repeat, as it restores only when a state was saved. Restoring also brings back
    // the colour and font from before the clip, so drawing that follows has to set its own.
    void unclip()
    {
        if (! clipped)
            return;

        g.restoreState();
        clipped = bounded = false;
    }

    // Whether the clip leaves everything within the area untouched.
    bool coversFully (juce::Rectangle<float> area) const { return fullCoverage.contains (area); }

private:
    static constexpr float corner = 12.5f;
    juce::Graphics& g;
    juce::Path shape;
    juce::Rectangle<float> fullCoverage;
    // clipped stands for one saved graphics state waiting to be restored; bounded is set only
    // together with it.
    bool clipped = false, bounded = false;
};

void fillStrip (juce::Graphics& g, juce::Colour colour, float x, float y, float width, float height)
{
    g.setColour (colour);
    // In a very low well the heights passed in, such as f.h - 30, turn negative and become nothing
    // here.
    g.fillRect (juce::Rectangle<float> (x, y, width, juce::jmax (height, 0.0f)));
}

void paintBarGrid (juce::Graphics& g, const TimelineFrame& f, float scrollX)
{
    const auto barWidth = f.contentWidth / static_cast<float> (f.bars);

    for (int i = 0; i < f.bars; ++i)
    {
        // The same mapping from content to window that layoutCards uses for the cards, so bar
        // lines and card boundaries stay together at any scroll position.
        const auto bx = static_cast<float> (i) / static_cast<float> (f.bars) * f.contentWidth + (f.x - scrollX);

        if (f.x > bx + barWidth || bx > f.x + f.w)
            continue;

        // The first bar goes without a full-height line, as its start is the beginning of the
        // timeline and not a division.
        if (i > 0)
            fillStrip (g, juce::Colour (0xff23242bu), std::round (bx), f.y + 2.0f, 1.0f, f.h - 4.0f);

        // Four divisions per bar: the first gets the taller tick, the others a short tick and a
        // faint line below the ruler. Rounding puts the one-unit strips on whole coordinates: a
        // bar of 142 starting at 0 has them at 0, 36, 71 and 107.
        for (int j = 0; j < 4; ++j)
        {
            const auto tx = std::round (bx + static_cast<float> (j) * 0.25f * barWidth);

            if (j == 0)
            {
                fillStrip (g, juce::Colour (0xff474952u), tx, f.y + 2.0f, 1.0f, 6.0f);
                continue;
            }

            fillStrip (g, juce::Colour (0xff26272eu), tx, f.y + 2.0f, 1.0f, 3.0f);
            fillStrip (g, juce::Colour (0xff191a20u), tx, f.y + 28.0f, 1.0f, f.h - 30.0f);
        }

        paint::drawLine (g, barLabel (i + 1), paint::font (9.0f, 0.14f), theme::textDim,
                         { bx + 10.0f, f.y + 7.0f, juce::jmax (barWidth - 14.0f, 0.0f), 16.0f }, Justification::centredLeft);
    }

    // Drawn after the bars, so the line under the ruler lies unbroken over the vertical lines that
    // cross it.
    fillStrip (g, juce::Colour (0xff22232au), f.x + 2.0f, std::round (f.y + 28.0f), juce::jmax (f.w - 4.0f, 0.0f), 1.0f);
}

void paintEnergyArc (juce::Graphics& g, const TimelineFrame& f, float scrollX, int arc)
{
    juce::Path curve;

    // Samples the whole content at 97 points, including what is scrolled out of view; the caller's
    // clip cuts that off.
    for (int i = 0; i <= 96; ++i)
    {
        const auto t = static_cast<float> (i) / 96.0f;
        const auto px = t * f.contentWidth + (f.x - scrollX);
        const auto gain = energyArcGain (arc, static_cast<double> (t), f.totalBeats * static_cast<double> (t));
        // Gains from 0.58 to 1.18 fill the arc's 46 pixel band and others are held at its edges. A
        // gain of 0.88 gives 0.5 and so a point 65 pixels below the well's top.
        const auto v = juce::jlimit (0.0f, 1.0f, (gain - 0.58f) / 0.6f);
        const auto py = (1.0f - v) * 46.0f + f.y + 42.0f;

        if (i == 0)
            curve.startNewSubPath (px, py);
        else
            curve.lineTo (px, py);
    }

    g.setColour (theme::accentLight.withAlpha (0.32f));
    g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintPlayhead (juce::Graphics& g, const TimelineFrame& f, float scrollX)
{
    // Clamped so that a beat past either end leaves the playhead at that end of the content.
    const auto s = juce::jlimit (0.0, 1.0, f.playheadBeat / f.totalBeats);
    const auto px = f.x - scrollX + static_cast<float> (s) * f.contentWidth;
    const auto top = f.y + 28.0f, bottom = f.y + f.h - 4.0f;

    // The wide faint stroke goes first to form a glow under the thin bright line. The marker
    // covers the lower end of both.
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawLine (px, top, px, bottom, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.92f));
    g.drawLine (px, top, px, bottom, 1.5f);

    const juce::Rectangle<float> marker (px - 3.5f, f.y + f.h - 14.0f, 7.0f, 11.0f);
    paint::fillRound (g, marker, 2.0f, theme::bgWell);
    paint::outlineRound (g, marker, 2.0f, 1.25f, juce::Colours::white);
}

void paintInsertionMarker (juce::Graphics& g, float mx, float top, float bottom)
{
    g.setColour (theme::accentLight.withAlpha (0.28f));
    g.drawLine (mx, top, mx, bottom, 7.0f);
    g.setColour (theme::accentLight);
    g.drawLine (mx, top, mx, bottom, 2.2f);

    // The two triangles point at each other from the ends of the line.
    juce::Path arrows;
    arrows.addTriangle (mx - 5.0f, top, mx + 5.0f, top, mx, top + 6.5f);
    arrows.addTriangle (mx - 5.0f, bottom, mx + 5.0f, bottom, mx, bottom - 6.5f);
    g.fillPath (arrows);
}

// Each limit belongs to the larger size: a card exactly 48 wide gets 15.5. Symbols still too wide
// for the card are squeezed by drawFittedLine.
float symbolFontHeight (float cardWidth)
{
    if (cardWidth < 48.0f)
        return 12.5f;
    if (cardWidth < 72.0f)
        return 15.5f;
    if (cardWidth < 105.0f)
        return 20.0f;
    return 25.0f;
}

// The bottom `size` pixels of the card inset by insetX horizontally and 6 vertically.
juce::Rectangle<float> bottomBand (juce::Rectangle<float> r, float insetX, float band, float size)
{
    // band is how far above the inset bottom the strip starts, size how tall it is. On a card 200
    // high, a is 188: band 30 and size 14 give 164 to 178 for the note names, band 13 and size 13
    // give 181 to 194 for the length, so the two lines don't meet.
    const auto a = juce::jmax (r.getHeight() - 12.0f, 0.0f);
    return { r.getX() + insetX, r.getY() + 6.0f + a - juce::jmin (a, band), juce::jmax (r.getWidth() - 2.0f * insetX, 0.0f),
             juce::jmin (a, size) };
}

void paintPlayButton (juce::Graphics& g, const TimelineFrame& f, juce::Rectangle<float> bounds, bool queued, bool current,
                      bool hovered)
{
    // Queued comes before hovered here and in the glyph colour below, so pointing at a queued
    // button doesn't hide its pulse.
    if (queued)
        paint::fillRound (g, bounds, 4.5f, theme::accentBlue.withAlpha (f.pulsingHighlightAlpha));
    else if (hovered)
        paint::fillRound (g, bounds, 4.5f, theme::accentBlue.withAlpha (0.22f));

    const auto glyph = queued ? f.pulsingAccent : current ? juce::Colours::white : hovered ? theme::textPrimary : dimIdle();
    const auto q = bounds.reduced (3.6f);
    juce::Path triangle;
    triangle.addTriangle (q.getX() + 1.0f, q.getY(), q.getX() + 1.0f, q.getBottom(), q.getRight(), q.getCentreY());
    g.setColour (glyph);

    // A solid triangle marks a button that is current, queued or under the pointer; an idle one is
    // only outlined.
    if (current || queued || hovered)
        g.fillPath (triangle);
    else
        g.strokePath (triangle, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintMenuDots (juce::Graphics& g, juce::Rectangle<float> bounds, bool buttonHovered, bool cardHovered)
{
    if (buttonHovered)
        paint::fillRound (g, bounds, 4.5f, juce::Colour (0x18ffffffu));

    g.setColour (buttonHovered ? theme::textPrimary : cardHovered ? theme::textSecondary : dimIdle());
    const auto centre = bounds.getCentre();

    // The centres lie 4 apart around the middle; 1.2 is the radius, since fillEllipse takes the
    // top left corner.
    for (int i = -1; i <= 1; ++i)
        g.fillEllipse (centre.x + 4.0f * static_cast<float> (i) - 1.2f, centre.y - 1.2f, 2.4f, 2.4f);
}

bool sounds (const PhraseNote& note, const TimelineFrame& f)
{
    // The end is exclusive, so where one note ends and the next begins on the same beat only the
    // later one lights up. Audition and playback are tested separately, and either is enough.
    const auto inSpan = [&note] (double beat) { return beat >= note.startBeat && beat < note.startBeat + note.lengthBeats; };
    return (f.auditionBeat >= 0.0 && inSpan (f.auditionBeat)) || (f.playing && inSpan (f.playheadBeat));
}

juce::Colour laneColour (int lane)
{
    // A lane that is neither bass nor topline takes the chord colour.
    return lane == laneBass ? theme::laneBass : lane == laneTopline ? theme::laneTopline : theme::laneChords;
}

void paintMiniRoll (juce::Graphics& g, const TimelineFrame& f, juce::Rectangle<float> r, const Chord& chord, int slot,
                    const std::vector<PhraseNote>& notes)
{
    // The roll starts at 47 percent of the card's height and stops 38 pixels above its bottom,
    // which is kept for the note names, key label and length. A card 200 high gets a roll from 94
    // to 162.
    const auto rollTop = r.getY() + 0.47f * r.getHeight();
    const auto rollHeight = juce::jmax (r.getHeight() * 0.53f - 38.0f, 0.0f);
    const auto rollWidth = juce::jmax (r.getWidth() - 16.0f, 0.0f);

    // Too small a roll would be unreadable, and the length test also keeps the divisions below
    // away from zero. A card has to be about 125 high and 40 wide to show one.
    if (rollHeight < 28.0f || rollWidth < 24.0f || chord.lengthBeats <= 0.05)
        return;

    const juce::Rectangle<float> roll (r.getX() + 8.0f, rollTop, rollWidth, rollHeight);
    paint::fillRound (g, roll, 6.0f, theme::bgWell);
    paint::outlineRound (g, roll.reduced (0.4f), 6.0f, 0.8f, juce::Colour (0xff25262du));

    const auto left = r.getX() + 11.0f;
    const auto span = rollWidth - 6.0f;

    for (const auto& note : notes)
    {
        // The list holds the notes of all chords, so each card picks out its own by index.
        if (note.chordIndex != slot)
            continue;

        // Start and end as fractions of the chord's length, 0 at its beginning and 1 at its end.
        // Notes wholly outside are skipped, and those that reach over a border are cut there.
        const auto s = (note.startBeat - chord.startBeat) / chord.lengthBeats;
        const auto e = s + note.lengthBeats / chord.lengthBeats;

        if (s >= 1.0 || e <= 0.0)
            continue;

        const auto x0 = left + span * static_cast<float> (juce::jlimit (0.0, 1.0, s));
        // One pixel is taken off so that notes in succession stay apart, with 3 as the least
        // visible width. On a span of 100, a note from 0.25 to 0.5 starts 25 in and is 24 wide.
        const auto width = juce::jmax (left + span * static_cast<float> (juce::jlimit (0.0, 1.0, e)) - x0 - 1.0f, 3.0f);
        // Subtracting the octave shift keeps the picture in place when the shift changes: pitch 73
        // with a shift of 1 and pitch 61 with none both give 27 / 54 = 0.5, the middle. Pitches
        // below 34 or above 88 are held at the roll's lower or upper margin.
        const auto c = juce::jlimit (0.0f, 1.0f, static_cast<float> (note.pitch - f.octaveShift * 12 - 34) / 54.0f);
        const auto yc = rollTop + rollHeight - 5.0f - (rollHeight - 10.0f) * c;
        const auto lane = laneColour (note.lane);

        if (sounds (note, f))
        {
            paint::fillRound (g, { x0 - 1.5f, yc - 3.2f, width + 3.0f, 6.4f }, 3.0f, lane.withAlpha (0.28f));
            paint::fillRound (g, { x0, yc - 1.8f, width, 3.6f }, 1.5f, paint::whiteMixedToward (lane, 0.35f));
        }
        else
        {
            // Opacity follows velocity within limits, so that soft notes stay visible and loud
            // ones stay below the sounding style: velocity 59 gives 0.5.
            paint::fillRound (g, { x0, yc - 1.4f, width, 2.8f }, 1.3f,
                              lane.withAlpha (juce::jlimit (0.42f, 0.86f, static_cast<float> (note.velocity) / 118.0f)));
        }
    }
}

void paintKeyLabel (juce::Graphics& g, juce::Rectangle<float> r, int slot, bool auditioned)
{
    const juce::Rectangle<float> box (r.getX() + 8.0f, r.getBottom() - 21.0f, 15.0f, 14.0f);
    paint::fillRound (g, box, 3.5f, auditioned ? theme::laneBass.withAlpha (0.24f) : juce::Colour (0xff121216u));
    // Inset by 0.3 on each side of the 15 by 14 box, to keep most of the stroke inside the filled
    // shape.
    paint::outlineRound (g, { box.getX() + 0.3f, box.getY() + 0.3f, 14.4f, 13.4f }, 3.5f, 0.8f,
                         auditioned ? theme::laneBass : juce::Colour (0xff2e3038u));
    paint::drawLine (g, chordKeyLabel (slot), paint::boldFont (8.4f), auditioned ? juce::Colours::white : theme::textDim, box,
                     Justification::centred);
}

// Draws the insertion marker and the floating copy of the dragged card. Reads the lists at
// dragSource unchecked; the caller tests that index against both first.
void paintReorderFeedback (juce::Graphics& g, const TimelineFrame& f, const VornAudioProcessorEditor& editor)
{
    const auto count = static_cast<int> (editor.cards.size());

    // The gaps on either side of the dragged card would leave the order as it is, so they show no
    // marker: for card 2 these are gaps 2 and 3.
    if (editor.dropIndex >= 0 && editor.dropIndex != editor.dragSource && editor.dropIndex != editor.dragSource + 1)
    {
        auto mx = f.x;

        if (count > 0)
        {
            // The outer gaps have a card on one side only, so the marker stands 2 pixels outside
            // it. Inner gaps use the midpoint between their two cards.
            if (editor.dropIndex == 0)
                mx = editor.cards.front().bounds.getX() - 2.0f;
            else if (editor.dropIndex >= count)
                mx = editor.cards.back().bounds.getRight() + 2.0f;
            else
            {
                const auto index = static_cast<size_t> (editor.dropIndex);
                mx = (editor.cards[index - 1].bounds.getRight() + editor.cards[index].bounds.getX()) * 0.5f;
            }
        }

        // With a scroll bar shown, the marker stops 18 pixels above the bottom, 6 clear of the
        // track.
        const auto scrollBarShown = editor.scrollTrack.getWidth() > 0.0f && editor.scrollTrack.getHeight() > 0.0f;
        paintInsertionMarker (g, mx, f.y + 34.0f, f.y + f.h - (scrollBarShown ? 18.0f : 6.0f));
    }

    const auto& card = editor.cards[(size_t) editor.dragSource].bounds;
    const auto& chord = editor.displayChords[(size_t) editor.dragSource];
    // The ghost is centred on the pointer and takes the card's width within limits, so that a
    // narrow card's symbol has room and a very wide card doesn't cover the timeline.
    const auto gw = juce::jlimit (76.0f, 165.0f, card.getWidth());
    const juce::Rectangle<float> ghost (editor.dragX - gw / 2.0f, card.getY() + 8.0f, gw,
                                        juce::jmax (card.getHeight() - 16.0f, 0.0f));

    theme::paintPanel (g, ghost, 11.0f, true, true, theme::accentBlue);
    paint::drawFittedLine (g, chordSymbolText (chord.spec, f.useFlats), paint::boldFont (20.0f), juce::Colours::white,
                           ghost.reduced (6.0f), 0.7f);

    // Height left after 10 pixels at the top and bottom; the length takes its lowest 16. For a
    // ghost 100 high, m is 80 and the text runs from 74 to 90.
    const auto m = juce::jmax (ghost.getHeight() - 20.0f, 0.0f);
    paint::drawLine (g, lengthText (chord.lengthBeats), paint::font (9.5f), theme::textDim,
                     { ghost.getX() + 6.0f, ghost.getY() + 10.0f + m - juce::jmin (m, 16.0f), juce::jmax (gw - 12.0f, 0.0f),
                       juce::jmin (m, 16.0f) },
                     Justification::centred);
}

// Where a card draws, its shadow aside: the edge handle reaches past its right edge.
juce::Rectangle<float> cardReach (juce::Rectangle<float> r)
{
    // The handle is centred on the slot boundary, 4 pixels past the card, and is 6 wide, so it
    // ends 7 past the edge and fits within the 8 allowed.
    return r.expanded (8.0f, 4.0f);
}

// Paints one card from its shadow up to the edge handle, with later parts covering earlier ones. k
// has to be valid in both the card and the chord list. The clip is set on each path before
// anything is drawn, and whatever it ends as is left for the next card to deal with.
void paintCard (juce::Graphics& g, const TimelineFrame& f, const VornAudioProcessorEditor& editor, int k, WellClip& wellClip)
{
    const auto& layout = editor.cards[(size_t) k];
    const auto r = layout.bounds;
    const auto& chord = editor.displayChords[(size_t) k];
    const auto awayFromTheWellsEdges = wellClip.coversFully (cardReach (r));

    // The dragged card leaves a darkened slot with an outline in its place; the floating copy is
    // painted later, above all the cards.
    if (editor.reordering && k == editor.dragSource)
    {
        if (awayFromTheWellsEdges)
            wellClip.unclip();
        else
            wellClip.clip();

        paint::fillRound (g, r, 11.0f, theme::bgWell.withAlpha (0.82f));
        paint::outlineRound (g, r.reduced (0.5f), 11.0f, 1.1f, theme::accentBlue.withAlpha (0.4f));
        return;
    }

    const auto current = k == f.currentChord;
    const auto queued = k == f.queuedChord;
    const auto auditioned = k == f.auditionedChord;
    const auto highlighted = current || auditioned;

    // The shadow reaches the bottom of the well; it spreads 10 pixels and falls 4.
    wellClip.clipWithin ({ r.getX() - 12.0f, r.getY() - 12.0f, r.getWidth() + 24.0f, r.getHeight() + 30.0f });
    theme::paintPanelShadow (g, r, 11.0f);

    // A card near the well's edges or ends keeps the shadow's clip for the rest of its drawing.
    // That area extends 12 pixels to each side and 18 below, so it takes in everything within
    // cardReach.
    if (awayFromTheWellsEdges)
        wellClip.unclip();

    // The accent puts audition before queue, while the bar further down puts queue first, so a
    // card in both states shows both colours.
    theme::paintPanelBody (g, r, 11.0f, true, highlighted,
                           auditioned ? theme::laneBass : queued ? theme::accentLight : theme::accentBlue);

    // Only for cards not already lit by playback or audition, which would otherwise be veiled by
    // the white tint.
    if (! highlighted && k == editor.hoveredCard)
    {
        paint::fillRound (g, r.reduced (1.0f), 10.0f, juce::Colour (0x0affffffu));
        paint::outlineRound (g, r.reduced (0.8f), 10.2f, 0.9f, juce::Colour (0x28ffffffu));
    }

    if (queued || auditioned || current || chord.locked)
    {
        const auto bar = queued ? f.pulsingAccent
                       : auditioned ? theme::laneBass
                       : current ? theme::accentLight
                                 : theme::accentPale.withAlpha (0.65f);
        paint::fillRound (g, { r.getX() + 10.0f, r.getY() + 1.5f, r.getWidth() - 20.0f, 2.2f }, 1.1f, bar);
    }

    // The dots end 28 pixels from the card's left and the play button begins 46 from its right, 74
    // together, so at 76 they just fit side by side.
    if (r.getWidth() >= 76.0f)
        paintMenuDots (g, layout.menuBounds, k == editor.hoveredMenu, k == editor.hoveredCard);

    // From 52 up the play button keeps at least 6 pixels from the card's left edge. The lock is
    // drawn at any width.
    if (r.getWidth() >= 52.0f)
        paintPlayButton (g, f, layout.playBounds, queued, current, k == editor.hoveredPlay);

    VornAudioProcessorEditor::drawLockGlyph (g, layout.lockBounds.reduced (1.5f), chord.locked,
                   chord.locked ? theme::accentLight : k == editor.hoveredLock ? theme::textPrimary : dimIdle());

    // The symbol's strip starts below the buttons and takes up to 34 percent of the height. On a
    // card 200 high it runs from 24 to 92 and ends just above the mini roll at 94.
    paint::drawFittedLine (g, chordSymbolText (chord.spec, f.useFlats), paint::boldFont (symbolFontHeight (r.getWidth())),
                           highlighted ? juce::Colours::white : theme::textPrimary,
                           { r.getX() + 6.0f, r.getY() + 24.0f, juce::jmax (r.getWidth() - 12.0f, 0.0f),
                             juce::jmin (juce::jmax (r.getHeight() - 24.0f, 0.0f), r.getHeight() * 0.34f) },
                           0.65f);

    paintMiniRoll (g, f, r, chord, k, editor.displayNotes);

    if (r.getWidth() >= 68.0f)
        paint::drawFittedLine (g, voicedNoteNames (chord.notes, f.octaveShift), paint::font (9.3f), theme::textDim,
                               bottomBand (r, 8.0f, 30.0f, 14.0f), 0.75f);

    // Cards beyond the end of the key table have no key to show.
    if (k < (int) chordKeyTable.size() && r.getWidth() >= 52.0f)
        paintKeyLabel (g, r, k, auditioned);

    paint::drawLine (g, lengthText (chord.lengthBeats), paint::font (9.2f), theme::textFaint.brighter (0.35f),
                     bottomBand (r, 4.0f, 13.0f, 13.0f), Justification::centred);

    // The last card's edge bounds are empty, so the size test below keeps it from drawing a
    // handle.
    const auto edgeShown = k == editor.hoveredEdge || k == editor.resizingEdge;

    if (edgeShown && layout.edgeBounds.getWidth() > 0.0f && layout.edgeBounds.getHeight() > 0.0f)
    {
        const auto centre = layout.edgeBounds.getCentre();
        g.setColour (theme::accentLight);
        g.drawLine (centre.x, r.getY() + 8.0f, centre.x, r.getBottom() - 8.0f, 2.0f);
        g.fillRoundedRectangle (centre.x - 3.0f, centre.y - 14.0f, 6.0f, 28.0f, 3.0f);
    }
}
} // namespace

void VornAudioProcessorEditor::paintTimeline (juce::Graphics& g)
{
    paintTimelineLayers (g, PaintLayers::everything);
}

// The well is static and belongs to the backdrop; everything in it is live.
void VornAudioProcessorEditor::paintTimelineLayers (juce::Graphics& g, PaintLayers layers)
{
    if (timelineArea.getWidth() <= 0 || timelineArea.getHeight() <= 0 || layers == PaintLayers::none)
        return;

    const auto well = timelineArea.toFloat();

    // Left out for overBackdrop, where the replayed picture already contains the well and painting
    // it again would cover or double it.
    if (layers != PaintLayers::overBackdrop)
        theme::paintInsetWell (g, well, 14.0f, false, {});

    if (layers == PaintLayers::backdrop)
        return;

    // The processor's values are loaded once into the frame, so that the cards, notes and playhead
    // of one paint agree even if playback moves on meanwhile.
    TimelineFrame f;
    f.x = static_cast<float> (timelineArea.getX());
    f.y = static_cast<float> (timelineArea.getY());
    f.w = static_cast<float> (timelineArea.getWidth());
    f.h = static_cast<float> (timelineArea.getHeight());
    f.contentWidth = contentWidth();
    // Clamped as in contentWidth, so the number of bars matches the width they are spread over. It
    // also keeps out a stored length beyond the limits.
    f.bars = juce::jlimit (minLengthBars, maxLengthBars, processorRef.lengthBars.load());
    f.totalBeats = f.bars * beatsPerBar;
    f.playing = processorRef.playing.load();
    f.playheadBeat = processorRef.playheadBeat.load();
    f.currentChord = processorRef.currentChordIndex.load();
    f.queuedChord = processorRef.queuedChordIndex.load();
    f.auditionedChord = processorRef.auditionChordIndex.load();
    f.auditionBeat = processorRef.auditionPlayheadBeat.load();
    f.octaveShift = processorRef.octaveShift.load();
    f.useFlats = processorRef.shouldUseFlats();

    // Swings between 0 and 1, one cycle taking about 524 units of pulseClock. The accent's alpha
    // then runs from 0.55 to 1 and the highlight's from 0.18 to 0.32.
    const auto pulse = static_cast<float> (std::sin (pulseClock() * 0.012) * 0.5 + 0.5);
    f.pulsingAccent = theme::accentLight.withAlpha (pulse * 0.45f + 0.55f);
    f.pulsingHighlightAlpha = pulse * 0.14f + 0.18f;

    // Declared before the clip object so that it is destroyed after it: the clip's own saved state
    // has to be restored first for the two to nest.
    const juce::Graphics::ScopedSaveState savedState (g);
    WellClip wellClip (g, f);
    wellClip.clip();
    paintBarGrid (g, f, scrollX);

    // Bounded by both lists because paintCard reads them at the same index and their sizes need
    // not match between a refresh and a layout.
    for (size_t k = 0; k < cards.size() && k < displayChords.size(); ++k)
    {
        const auto& bounds = cards[k].bounds;

        // Cards wholly to the left or right of the well are skipped; a card only partly in view is
        // still painted and cut by the clip.
        if (f.x > bounds.getRight() || bounds.getX() > f.x + f.w)
            continue;

        paintCard (g, f, *this, static_cast<int> (k), wellClip);
    }

    // The last card may have left the clip off or narrowed to itself, and what follows can reach
    // the well's ends.
    wellClip.clip();

    if (const auto arc = processorRef.energyArc.load(); arc != arcFlat)
        paintEnergyArc (g, f, scrollX, arc);

    if (f.playing)
        paintPlayhead (g, f, scrollX);

    // These tests are what lets paintReorderFeedback use dragSource as an index without checking
    // it.
    if (reordering && dragSource >= 0 && dragSource < static_cast<int> (displayChords.size())
        && dragSource < static_cast<int> (cards.size()))
        paintReorderFeedback (g, f, *this);

    if (scrollTrack.getWidth() > 0.0f && scrollTrack.getHeight() > 0.0f)
    {
        // Painted last, so the bar stays visible over cards, playhead and ghost. An empty track
        // means that everything fits.
        paint::fillRound (g, scrollTrack, 3.0f, juce::Colour (0xff18191eu));
        paint::fillRound (g, scrollThumb, 3.0f, scrollDragging ? theme::accentLight : juce::Colour (0xff3a3c44u));
    }
}

void VornAudioProcessorEditor::drawLockGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool locked, juce::Colour colour)
{
    const auto aw = area.getWidth(), ah = area.getHeight();
    const auto cx = area.getCentreX(), cy = area.getCentreY();
    // All positions scale with the area, while corner radius and stroke widths are fixed.
    const juce::Rectangle<float> body (cx - 0.34f * aw, cy - 0.04f * ah, 0.68f * aw, 0.48f * ah);

    g.setColour (colour);

    if (locked)
        g.fillRoundedRectangle (body, 2.2f);
    else
        g.drawRoundedRectangle (body, 2.2f, 1.3f);

    const auto top = cy - 0.42f * ah;
    const auto bodyTop = cy - 0.04f * ah;
    const auto rx = 0.21f * aw;
    // The shackle's arc is half as high as the space between its top and the body, which puts its
    // centre midway and leaves the lower half for the legs.
    const auto ry = (bodyTop - top) / 2.0f;
    const auto centreY = (bodyTop + top) / 2.0f;
    juce::Path shackle;

    if (locked)
    {
        // JUCE measures arc angles clockwise from the top, so 1.81 to either side runs slightly
        // past the horizontal. The right leg continues from the arc's end; the left one needs a
        // sub-path of its own, since the arc began on that side.
        shackle.addCentredArc (cx, centreY, rx, ry, 0.0f, -1.8064158f, 1.8064158f, true);
        shackle.lineTo (cx + rx, bodyTop);
        shackle.startNewSubPath (cx - rx, centreY);
        shackle.lineTo (cx - rx, bodyTop);
    }
    else
    {
        // Open: the arc is moved a little to the right, stops short of the horizontal on that side
        // and has no legs, so it stands clear of the body.
        shackle.addCentredArc (cx + 0.063f * aw, centreY, rx, ry, 0.0f, -juce::MathConstants<float>::halfPi, 1.2566371f, true);
    }

    g.strokePath (shackle, juce::PathStrokeType (1.35f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace Vorn
