/*
 * Paints the logo and the window icon into new images from shapes alone, with no font or bitmap as
 * input. Both renderers share drawMark, whose measures are fractions of the square it is given, so
 * the mark scales freely. The wordmark is built in fixed pixels instead: the letter functions
 * return centre lines, which drawWordmark strokes at one width, clips and fills.
 */
#include "ArtworkPainters.h"

#include "ThemePalette.h"

namespace Vorn::artwork
{
namespace
{
// The mark: a V of note bars, like a chord stack on a piano roll closing towards one root.
// Rows are given as the horizontal distance of each pair from the centre, top to bottom; the last row,
// the root, is one bar.
constexpr float rowOffsets[] = { 0.31f, 0.21f, 0.11f, 0.0f };
// Half of this, 0.085, must stay below the offset of each paired row or the two bars would
// overlap. The row at 0.11 leaves a gap of 0.05 between its bars.
constexpr float barWidth = 0.17f;
constexpr float barHeight = 0.105f;
constexpr float firstRowTop = 0.19f;
// A step of 0.165 less the bar height of 0.105 leaves 0.06 between rows. The root ends at 0.19 + 3
// * 0.165 + 0.105 = 0.79 of the side.
constexpr float rowStep = 0.165f;

void drawMark (juce::Graphics& g, juce::Rectangle<float> square)
{
    const auto s = square.getWidth();
    const auto rows = static_cast<int> (std::size (rowOffsets));

    for (int row = 0; row < rows; ++row)
    {
        const auto y = square.getY() + s * (firstRowTop + rowStep * static_cast<float> (row));
        // The blend runs 0, 1/3, 2/3 down the paired rows. The divisor needs at least two rows.
        const auto colour = theme::laneChords.interpolatedWith (theme::accentBlue, static_cast<float> (row) / static_cast<float> (rows - 1));
        const bool root = row == rows - 1;
        g.setColour (root ? theme::accentLight : colour);

        for (const auto side : { -1.0f, 1.0f })
        {
            const auto centreX = square.getCentreX() + side * rowOffsets[row] * s;
            g.fillRoundedRectangle ({ centreX - barWidth * s * 0.5f, y, barWidth * s, barHeight * s }, barHeight * s * 0.5f);

            // At offset 0 both sides fall on the same spot, so the root is painted once.
            if (root)
                break;
        }
    }

    // The topline's note, floating above the chord.
    g.setColour (theme::laneTopline);
    const auto dot = barHeight * s;
    // The dot spans 0.045 to 0.15 of the side, clear of the first row at 0.19.
    g.fillEllipse (square.getCentreX() - dot * 0.5f, square.getY() + s * 0.045f, dot, dot);
}

// Geometric capitals drawn as strokes and cut flat by the cap band, so they look the same on every machine
// (no font is involved).
juce::Path letterV (float x, float top, float w, float h, float over)
{
    juce::Path p;
    // The ends and the tip run past the band by the overshoot, so that the clip in drawWordmark
    // cuts them level.
    p.startNewSubPath (x, top - over);
    p.lineTo (x + w * 0.5f, top + h + over);
    p.lineTo (x + w, top - over);
    return p;
}

// A circle as tall as the band, centred in the letter's width. With w 42, h 30 and stroke 6 the
// centre line is 24 across and starts at x + 9, so the stroked ring spans x + 6 to x + 36 and just
// touches the band without an overshoot.
juce::Path letterO (float x, float top, float w, float h, float stroke)
{
    juce::Path p;
    const auto inset = stroke * 0.5f;
    p.addEllipse (x + (w - h) * 0.5f + inset, top + inset, h - stroke, h - stroke);
    return p;
}

juce::Path letterR (float x, float top, float w, float h, float stroke, float over)
{
    const auto inset = stroke * 0.5f;
    const auto stemX = x + inset;
    const auto bowlBottom = top + h * 0.56f;
    // Makes the arc end exactly on the bowl's lower line: with h 30 and stroke 6 the radius is
    // 5.4, and 3 + 2 * 5.4 = 13.8 equals 16.8 - 3.
    const auto bowlRadius = (bowlBottom - top - stroke) * 0.5f;
    const auto bowlRight = x + w - inset;

    juce::Path p;
    p.startNewSubPath (stemX, top + h + over);
    p.lineTo (stemX, top + inset);
    p.lineTo (bowlRight - bowlRadius, top + inset);
    // JUCE measures arc angles clockwise from the top, so 0 to pi is the right half, joined to the
    // line before it.
    p.addCentredArc (bowlRight - bowlRadius, top + inset + bowlRadius, bowlRadius, bowlRadius, 0.0f,
                     0.0f, juce::MathConstants<float>::pi);
    p.lineTo (stemX, bowlBottom - inset);
    p.startNewSubPath (x + w * 0.48f, bowlBottom - inset);
    p.lineTo (x + w + over * 0.6f, top + h + over);
    return p;
}

juce::Path letterN (float x, float top, float w, float h, float stroke, float over)
{
    const auto inset = stroke * 0.5f;
    juce::Path p;
    p.startNewSubPath (x + inset, top + h + over);
    p.lineTo (x + inset, top - over);
    p.lineTo (x + w - inset, top + h + over);
    p.lineTo (x + w - inset, top - over);
    return p;
}

void drawWordmark (juce::Graphics& g, juce::Rectangle<float> band)
{
    constexpr float stroke = 6.0f;
    constexpr float letterWidth = 42.0f;
    const auto top = band.getY();
    const auto h = band.getHeight();
    const auto over = stroke * 2.0f;
    // Spreads four equal slots over the band: at width 248 the step is (248 - 42) / 3, about 68.7,
    // and the last letter ends at the band's right edge.
    const auto advance = (band.getWidth() - letterWidth) / 3.0f;
    const auto x = [&] (int i) { return band.getX() + advance * static_cast<float> (i); };

    juce::Path letters;
    letters.addPath (letterV (x (0), top, letterWidth, h, over));
    letters.addPath (letterO (x (1), top, letterWidth, h, stroke));
    // R and N are drawn narrower and moved in by half the difference, which keeps them centred in
    // their 42 wide slots.
    letters.addPath (letterR (x (2) + 3.0f, top, letterWidth - 6.0f, h, stroke, over));
    letters.addPath (letterN (x (3) + 2.0f, top, letterWidth - 4.0f, h, stroke, over));

    juce::Path outline;
    juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, letters);

    const juce::Graphics::ScopedSaveState saved (g);
    // Spans the whole image width, so only the top and bottom of the strokes are cut. The saved
    // state restores the clip afterwards.
    g.reduceClipRegion (band.withX (0.0f).withWidth (static_cast<float> (logoWidth)).toNearestInt());
    g.setColour (juce::Colour (0xffe9ebf0));
    g.fillPath (outline);
}
} // namespace

juce::Image renderLogoLockup()
{
    juce::Image image (juce::Image::ARGB, logoWidth, logoHeight, true);
    juce::Graphics g (image);
    // The mark a little larger than the image's height: its bars leave a margin of their own.
    drawMark (g, { -3.0f, -2.0f, 48.0f, 48.0f });
    drawWordmark (g, { 62.0f, 6.0f, static_cast<float> (logoWidth) - 64.0f, 30.0f });
    return image;
}

juce::Image renderAppIcon()
{
    juce::Image image (juce::Image::ARGB, iconSide, iconSide, true);
    juce::Graphics g (image);
    const auto tile = juce::Rectangle<float> (static_cast<float> (iconSide), static_cast<float> (iconSide)).reduced (4.0f);
    constexpr float corner = 26.0f;

    g.setGradientFill (juce::ColourGradient (theme::bgButtonOn, 0.0f, tile.getY(), theme::bgInset, 0.0f, tile.getBottom(), false));
    g.fillRoundedRectangle (tile, corner);
    g.setColour (theme::outlineStrong);
    // Half a pixel inward puts the one pixel line on whole pixels.
    g.drawRoundedRectangle (tile.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colour (0x16ffffff));
    // The highlight covers only the straight part of the top edge, 120 - 2 * 26 = 68 pixels.
    g.fillRect (tile.getX() + corner, tile.getY() + 1.0f, tile.getWidth() - 2.0f * corner, 1.0f);

    // The mark's content sits above the middle of its square, so it is moved down 4 pixels to look
    // centred.
    drawMark (g, tile.reduced (14.0f).translated (0.0f, 4.0f));
    return image;
}

} // namespace Vorn::artwork
