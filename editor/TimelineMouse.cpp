/*
 * Turns mouse input on the timeline into scrolling, resizing, reordering, auditioning and button
 * presses. mouseDown picks the gesture and records it in the editor's state; mouseDrag continues
 * it, or turns a held card into a reorder; mouseUp finishes it and resets that state. Hits are
 * tested against the rectangles that layoutCards stored, in the editor's own coordinates, and
 * chord changes go through the processor.
 */
#include "VornAudioProcessorEditor.h"

#include "VornAudioProcessor.h"

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace Vorn
{

namespace
{
constexpr float buttonSlop = 3.0f;
constexpr float scrollTrackSlop = 4.0f;
constexpr float reorderDistance = 10.0f;
constexpr std::uint32_t tapMilliseconds = 180;
constexpr float wheelPixelsPerUnit = 220.0f;

enum class CardButton
{
    none,
    lock,
    play,
    menu
};

// The card button under the point, for the hover and the press alike. On a narrow card the buttons' hit
// areas overlap: a button whose own rectangle holds the point wins (where those overlap too, the lock, then
// the play button, as they are drawn over the menu), otherwise the nearest one within the slop.
CardButton buttonAt (const ChordCardLayout& card, juce::Point<float> p)
{
    // The order decides ties, because a later button must be strictly nearer to replace an earlier
    // one.
    const std::pair<CardButton, juce::Rectangle<float>> buttons[] = {
        { CardButton::lock, card.lockBounds },
        { CardButton::play, card.playBounds },
        { CardButton::menu, card.menuBounds },
    };
    auto nearest = CardButton::none;
    auto nearestDistance = std::numeric_limits<float>::max();

    for (const auto& [button, bounds] : buttons)
    {
        if (! bounds.expanded (buttonSlop).contains (p))
            continue;

        // A point inside gets -1, which beats any distance from outside, even 0 on the border. In
        // the 3-pixel gap between play and lock, a point 1 from play and 2 from lock goes to play.
        const auto distance = bounds.contains (p) ? -1.0f : p.getDistanceFrom (bounds.getConstrainedPoint (p));

        if (distance < nearestDistance)
        {
            nearest = button;
            nearestDistance = distance;
        }
    }

    return nearest;
}

bool hasArea (juce::Rectangle<float> r)
{
    return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}

// Where widened cards overlap, the earlier one wins. The pointer leads into the vector, so it is
// valid only until layoutCards rebuilds the cards.
const ChordCardLayout* cardAt (const std::vector<ChordCardLayout>& cards, juce::Point<float> p)
{
    for (const auto& card : cards)
        if (card.bounds.contains (p))
            return &card;

    return nullptr;
}

// The zone straddles the boundary and covers parts of both cards, so callers test it before
// cardAt; otherwise the cards would take the hit.
const ChordCardLayout* resizeZoneAt (const std::vector<ChordCardLayout>& cards, juce::Point<float> p)
{
    for (const auto& card : cards)
        if (hasArea (card.edgeBounds) && card.edgeBounds.contains (p))
            return &card;

    return nullptr;
}
} // namespace

void VornAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    // Converted because the event's position is relative to the component it came from, while the
    // cards are in the editor's coordinates.
    updateHover (e.getEventRelativeTo (this).position);
}

void VornAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    updateHover (std::nullopt);
}

// An empty pointer means that the mouse has left, which clears the hover and restores the normal
// cursor.
void VornAudioProcessorEditor::updateHover (std::optional<juce::Point<float>> pointer)
{
    // Kept for the comparison at the end, so a move within the same target causes no repaint.
    const auto before = std::make_tuple (hoveredCard, hoveredLock, hoveredPlay, hoveredMenu, hoveredEdge);
    hoveredCard = hoveredLock = hoveredPlay = hoveredMenu = hoveredEdge = -1;

    if (const auto* zone = pointer ? resizeZoneAt (cards, *pointer) : nullptr)
    {
        // Over an edge, no card counts as hovered.
        hoveredEdge = zone->slot;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    else
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);

        if (const auto* card = pointer ? cardAt (cards, *pointer) : nullptr)
        {
            hoveredCard = card->slot;

            switch (buttonAt (*card, *pointer))
            {
                case CardButton::lock: hoveredLock = card->slot; break;
                case CardButton::play: hoveredPlay = card->slot; break;
                case CardButton::menu: hoveredMenu = card->slot; break;
                case CardButton::none: break;
            }
        }
    }

    if (before != std::make_tuple (hoveredCard, hoveredLock, hoveredPlay, hoveredMenu, hoveredEdge))
        repaint();
}

void VornAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();

    const auto p = e.getEventRelativeTo (this).position;

    // Tested before the cards and for either mouse button. The track has no area while there is
    // nothing to scroll.
    if (hasArea (scrollTrack) && scrollTrack.expanded (scrollTrackSlop).contains (p))
    {
        scrollDragging = true;

        if (scrollThumb.contains (p))
        {
            // Remembers where the thumb was gripped, so it doesn't jump under the pointer when the
            // drag begins.
            scrollGrabOffset = p.x - scrollThumb.getX();
            return;
        }

        const auto thumbWidth = scrollThumb.getWidth();
        // A press beside the thumb centres it on the pointer, and this offset lets a drag carry on
        // from there.
        scrollGrabOffset = thumbWidth * 0.5f;
        // With a track of 876, a thumb of 694 and 236 to scroll, a press 438 into the track gives
        // (438 - 347) / 182 = 0.5 and scrolls to 118. The lower bound of 1 prevents a division by
        // zero when the thumb fills the track.
        scrollX = maxScroll()
                * juce::jlimit (0.0f, 1.0f, (p.x - scrollTrack.getX() - thumbWidth * 0.5f)
                                                / juce::jmax (scrollTrack.getWidth() - thumbWidth, 1.0f));
        layoutCards();
        repaint();
        return;
    }

    const auto rightButton = e.mods.isRightButtonDown();

    // A right click skips the resize zones, so near a boundary it still reaches the card beneath
    // and opens its menu.
    if (! rightButton)
    {
        if (const auto* zone = resizeZoneAt (cards, p))
        {
            resizingEdge = zone->slot;
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            repaint();
            return;
        }
    }

    const auto* card = cardAt (cards, p);

    if (card == nullptr)
        return;

    // Copied out, since the card pointer would dangle if a call below rebuilt the cards.
    const auto slot = card->slot;
    const auto button = buttonAt (*card, p);

    if (rightButton || button == CardButton::menu)
    {
        showChordEditMenu (slot, localPointToGlobal (p).roundToInt());
    }
    else if (button == CardButton::lock)
    {
        processorRef.toggleChordLock (slot);
        refreshFromProcessor();
    }
    else if (button == CardButton::play)
    {
        processorRef.jumpToChord (slot);
        repaint();
    }
    else
    {
        // The chord sounds from the press on. The values stored here let mouseDrag tell a reorder
        // from a hold and mouseUp a tap from a hold.
        processorRef.startChordAudition (slot);
        pressedCard = slot;
        pressTime = millisecondClock();
        pressPosition = p;
        reordering = false;
        dragSource = dropIndex = -1;
        repaint();
    }
}

void VornAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).position;

    if (scrollDragging && hasArea (scrollTrack))
    {
        // The same mapping as on the press, with the grip offset in place of half the thumb.
        scrollX = maxScroll()
                * juce::jlimit (0.0f, 1.0f, (p.x - scrollTrack.getX() - scrollGrabOffset)
                                                / juce::jmax (scrollTrack.getWidth() - scrollThumb.getWidth(), 1.0f));
        layoutCards();
        repaint();
    }
    else if (resizingEdge >= 0)
    {
        // beatAtX keeps the beat within the phrase. The refresh follows each step, so the display
        // keeps up with the processor during the drag.
        processorRef.moveBoundary (resizingEdge, beatAtX (p.x));
        refreshFromProcessor();
    }
    else if (pressedCard >= 0 && ! reordering && p.getDistanceFrom (pressPosition) >= reorderDistance
             && displayChords.size() >= 2)
    {
        // Reached once the pointer is 10 pixels from the press and there are at least two chords.
        // The audition ends here, because mouseUp's reorder branch does not stop it.
        processorRef.stopChordAudition (false);
        reordering = true;
        dragSource = pressedCard;
        dragX = p.x;
        dropIndex = insertionIndexAtX (p.x);
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        repaint();
    }
    else if (reordering)
    {
        dragX = p.x;
        dropIndex = insertionIndexAtX (p.x);
        repaint();
    }
}

void VornAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    if (reordering)
    {
        if (dragSource >= 0 && dropIndex >= 0)
        {
            // dropIndex is counted with the dragged card still in its place: dragging the first of
            // four cards just past the third one's centre passes 0 and 3.
            processorRef.moveChord (dragSource, dropIndex);
            refreshFromProcessor();
        }

        reordering = false;
        dragSource = dropIndex = -1;
        // Cleared with the rest, or the next drag without a card press would start a reorder from
        // this old slot.
        pressedCard = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
    else
    {
        if (pressedCard >= 0)
        {
            // Unsigned difference, so a clock that wrapped during the press still measures it.
            const auto heldFor = (std::uint32_t) (millisecondClock() - pressTime);
            // Passes true for a tap: 120 ms counts as one, 180 ms no longer does.
            processorRef.stopChordAudition (heldFor < tapMilliseconds);
            pressedCard = -1;
            repaint();
        }

        // The scroll and the resize were applied during the drag, so just the state and the cursor
        // are left to reset.
        if (scrollDragging || resizingEdge >= 0)
        {
            scrollDragging = false;
            resizingEdge = -1;
            setMouseCursor (juce::MouseCursor::NormalCursor);
            repaint();
        }
    }

    // No moves arrive during a gesture: the hover is still the one from before the press.
    updateHover (e.getEventRelativeTo (this).position);
}

void VornAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! timelineArea.contains (e.getEventRelativeTo (this).getPosition()) || maxScroll() <= 0.0f)
        return;

    // The axis with the larger movement wins, so sideways and vertical wheels both scroll the
    // timeline.
    const auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    // A delta of 0.5 moves the content by 110 pixels, toward the start when positive, and the
    // clamp stops it at either end.
    scrollX = juce::jlimit (0.0f, maxScroll(), scrollX - delta * wheelPixelsPerUnit);
    // The stored rectangles contain the old offset and must be rebuilt before painting or the next
    // hit test.
    layoutCards();
    repaint();
}

} // namespace Vorn
