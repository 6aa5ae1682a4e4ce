/*
 * Maps the phrase's beats to pixels and back, and lays out the chord cards and scroll bar from
 * that mapping. Card positions are stored with the scroll offset already applied, so layoutCards
 * has to run again after a change to scrollX, the phrase length, the chords or the timeline area.
 * The mouse code hit-tests those stored rectangles and uses the inverse mapping to turn a pointer
 * position into a beat.
 */
#include "VornAudioProcessorEditor.h"

#include "VornAudioProcessor.h"

namespace Vorn
{

namespace
{
constexpr float pixelsPerBar = 142.0f;
constexpr float minimumSlotWidth = 28.0f;
constexpr float cardInset = 4.0f;
constexpr float edgeZoneWidth = 12.0f;
constexpr int cardTopOffset = 36; // the bar ruler and its gap
constexpr float minimumThumbWidth = 40.0f;

double timelineBeats (const VornAudioProcessor& processor)
{
    // The same clamp as in contentWidth, so beats and pixels describe the same length.
    return juce::jlimit (minLengthBars, maxLengthBars, processor.lengthBars.load()) * beatsPerBar;
}
} // namespace

float VornAudioProcessorEditor::contentWidth() const
{
    // A positive fallback before the first layout, so the division in beatAtX never meets a zero
    // width.
    if (timelineArea.getWidth() <= 0 || timelineArea.getHeight() <= 0)
        return 800.0f;

    const auto bars = juce::jlimit (minLengthBars, maxLengthBars, processorRef.lengthBars.load());
    // Eight bars need 1136 pixels; in an area 900 wide that leaves 236 to scroll. Four bars need
    // 568 and are stretched to fill the 900.
    return juce::jmax ((float) bars * pixelsPerBar, (float) timelineArea.getWidth());
}

float VornAudioProcessorEditor::maxScroll() const
{
    if (timelineArea.isEmpty())
        return 0.0f;

    return juce::jmax (contentWidth() - (float) timelineArea.getWidth(), 0.0f);
}

double VornAudioProcessorEditor::beatAtX (float x) const
{
    const auto totalBeats = timelineBeats (processorRef);
    // The inverse of slotX in layoutCards. With 1136 pixels of content scrolled by 100, a point
    // 184 pixels into the area is at 284, a quarter of the phrase. Points beyond either end are
    // clamped to it.
    return juce::jlimit (0.0, totalBeats,
                         (double) ((x - (float) timelineArea.getX() + scrollX) / contentWidth()) * totalBeats);
}

int VornAudioProcessorEditor::insertionIndexAtX (float x) const
{
    // Counts gaps, not cards: i means before card i, and the card count means after the last one.
    // The change comes at a card's centre.
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].bounds.getCentreX() > x)
            return (int) i;

    return (int) cards.size();
}

void VornAudioProcessorEditor::layoutCards()
{
    // Cleared before the early return, so an empty timeline leaves no old rectangles to hit.
    cards.clear();
    scrollTrack = {};
    scrollThumb = {};

    if (timelineArea.getWidth() <= 0 || timelineArea.getHeight() <= 0 || displayChords.empty())
        return;

    const auto x = (float) timelineArea.getX();
    const auto y = timelineArea.getY();
    const auto w = (float) timelineArea.getWidth();
    const auto h = timelineArea.getHeight();
    const auto cw = contentWidth();
    const auto totalBeats = timelineBeats (processorRef);
    // An overflow of a pixel or less shows no scroll bar.
    const auto scrollable = maxScroll() > 1.0f;
    const auto cardTop = (float) (y + cardTopOffset);
    // The bar costs 16 pixels: cards then end 23 above the area's bottom instead of 7, clear of
    // the track at 12.
    const auto cardHeight = (float) (scrollable ? h - 59 : h - 43);
    const auto slotX = [&] (double beat) { return (float) (beat / totalBeats) * cw + (x - scrollX); };

    cards.reserve (displayChords.size());
    for (size_t i = 0; i < displayChords.size(); ++i)
    {
        const auto& chord = displayChords[i];
        const auto sx = slotX (chord.startBeat);
        // A slot that comes to 20 pixels is drawn 28 wide and reaches 8 pixels over the next one,
        // which still starts at its own beat.
        const auto sw = juce::jmax ((float) (chord.lengthBeats / totalBeats) * cw, minimumSlotWidth);

        // The last card is given no edge zone, as no chord follows for it to share a boundary
        // with.
        ChordCardLayout card;
        card.slot = (int) i;
        card.bounds = { sx + cardInset, cardTop, sw - 2.0f * cardInset, cardHeight };
        // The lock and play buttons are placed from the right edge, the menu from the left, so on
        // the narrowest cards they overlap; buttonAt settles which one is hit.
        card.lockBounds = { card.bounds.getRight() - 25.0f, cardTop + 8.0f, 18.0f, 18.0f };
        card.playBounds = { card.lockBounds.getX() - 21.0f, cardTop + 8.0f, 18.0f, 18.0f };
        card.menuBounds = { sx + 12.0f, cardTop + 8.0f, 20.0f, 18.0f };
        // On the boundary's true position, where beatAtX finds it, even when the slot is drawn wider.
        if (i + 1 < displayChords.size())
            card.edgeBounds = { slotX (chord.startBeat + chord.lengthBeats) - edgeZoneWidth * 0.5f, cardTop,
                                edgeZoneWidth, cardHeight };
        cards.push_back (card);
    }

    if (scrollable)
    {
        const auto trackY = (float) (y + h - 12);
        scrollTrack = { x + 12.0f, trackY, w - 24.0f, 6.0f };
        // The thumb's share of the track is the visible share of the content: 900 of 1136 pixels
        // on a track of 876 gives about 694. Long phrases stop at the minimum, so the thumb can
        // still be grabbed.
        const auto thumbWidth = juce::jmax (w / cw * (w - 24.0f), minimumThumbWidth);
        const auto travel = maxScroll() > 0.0f ? scrollX / maxScroll() : 0.0f;
        // The thumb moves over the track's length less its own, so a full scroll ends flush with
        // the right end.
        scrollThumb = { x + 12.0f + (w - 24.0f - thumbWidth) * travel, trackY, thumbWidth, 6.0f };
    }
}

} // namespace Vorn
