/*
 * Paints panels and inset wells over bgWindow into small images, then checks chosen pixels or
 * compares whole images. The panel tests sample mainly along x = 130, the panel's centre column,
 * where the rounded corners play no part, and take their reference colour from fillAt(). The
 * shadow test for wells has no formula to compare with, so it paints the same well by hand without
 * the shadow and treats the difference as the shadow.
 */
#include "PanelPainters.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;

// Spans x 30 … 230 and y 30 … 130 in the 260 × 170 image, which leaves 30 pixels on three sides
// and 40 below for the shadow.
const juce::Rectangle<float> panelArea { 30.0f, 30.0f, 200.0f, 100.0f };

// The background is opaque bgWindow, so pixels the painter leaves alone compare equal to it.
juce::Image panel (bool raised, bool accented, juce::Colour accent, float corner = 8.0f)
{
    return paintImage (260, 170, [&] (juce::Graphics& g) { paintPanel (g, panelArea, corner, raised, accented, accent); }, bgWindow);
}

// The vertical fill gradient at a pixel row, sampled at the pixel's centre.
juce::Colour fillAt (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> r, int row)
{
    // The half pixel matters for matching the renderer: row 80 of the panel gives (80.5 − 30) /
    // 100 = 0.505 of the way to the bottom colour.
    return top.interpolatedWith (bottom, (static_cast<float> (row) + 0.5f - r.getY()) / r.getHeight());
}

TEST (PaintPanel, FillsWithTheRaisedOrFlatGradient)
{
    struct Case { bool raised; juce::Colour top, bottom; };
    const Case cases[] = { { true, fillDefault, fillPanelDark }, { false, juce::Colour (0xff1b1b1fu), juce::Colour (0xff16161au) } };

    for (const auto& c : cases)
    {
        // The default accent is harmless here, since accented is false.
        const auto image = panel (c.raised, false, {});

        // The grain adds at most 2/255 × 0.225 per channel: invisible after rounding, allowed for anyway.
        for (int row : { 40, 80, 120 })
            EXPECT_LE (colourDistance (image.getPixelAt (130, row), fillAt (c.top, c.bottom, panelArea, row)), 1)
                << "raised " << c.raised << ", row " << row;
    }
}

TEST (PaintPanel, HasADarkEdgeAndALighterRimInside)
{
    const auto image = panel (true, false, {});

    // The rim, stroked at y + 1, lights the top rows; along the bottom, where the rim has faded to
    // almost nothing, the dark edge at bottom − 0.25 shows.
    EXPECT_GT (brightness (image.getPixelAt (130, 31)), brightness (fillAt (fillDefault, fillPanelDark, panelArea, 31)) + 3.0f);
    // Row 129 is the last one the panel covers. Comparing with the bare fill of the same row keeps
    // the gradient's own darkening out of the result.
    EXPECT_LT (brightness (image.getPixelAt (130, 129)), brightness (fillAt (fillDefault, fillPanelDark, panelArea, 129)) - 3.0f);
}

TEST (PaintPanel, CastsItsShadowDownwards)
{
    const auto image = panel (true, false, {});
    const auto background = brightness (bgWindow);

    // Row 132 starts 2 pixels below the bottom edge, and row 26 ends 3 pixels above the top edge
    // at 30.
    const auto below = brightness (image.getPixelAt (130, 132));
    const auto above = brightness (image.getPixelAt (130, 26));
    EXPECT_LT (below, background - 4.0f);
    EXPECT_LT (below, above - 4.0f);
    // The reach below ends at 130 + 4 + 10 = 144. Above it ends at 30 + 4 − 10 = 24 and on the
    // left at 30 − 10 = 20, so rows 150 and 22 and column 17 must be bare background.
    EXPECT_EQ (image.getPixelAt (130, 150), bgWindow) << "beyond 4 down and 10 of blur";
    EXPECT_EQ (image.getPixelAt (130, 22), bgWindow);
    EXPECT_EQ (image.getPixelAt (17, 80), bgWindow);
}

TEST (PaintPanel, AccentTintsFillAndRim)
{
    const auto accent = accentBlue;
    const auto image = panel (true, true, accent);

    // The accent goes into the two end colours before the gradient is formed, and more strongly at
    // the top. Halfway down, at row 80, its share is about 11 percent.
    const auto expected = fillAt (fillDefault.interpolatedWith (accent, 0.14f), fillPanelDark.interpolatedWith (accent, 0.08f),
                                  panelArea, 80);
    EXPECT_LE (colourDistance (image.getPixelAt (130, 80), expected), 1);
    // Row 31 holds the rim. With a blue accent, a plain white rim would lift red and blue alike
    // and fail this.
    EXPECT_GT (image.getPixelAt (130, 31).getBlue(), image.getPixelAt (130, 31).getRed() + 20);
}

TEST (PaintPanel, IgnoresTheAccentUnlessAccented)
{
    // Checks the raised and the flat panel separately, the second against a default colour.
    EXPECT_TRUE (sameImages (panel (true, false, recordRed), panel (true, false, accentBlue)));
    EXPECT_TRUE (sameImages (panel (false, false, laneBass), panel (false, false, {})));
}

// Lip, fill and edge without an inner shadow: what a well smaller than 27 × 17 must look like.
void paintWellWithoutShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    // The lip goes first, so that the fill and edge cover its part inside the well and leave just
    // the strip below the bottom edge.
    g.setColour (juce::Colour (0x18ffffffu));
    g.drawRoundedRectangle (r.translated (0.0f, 0.7f), corner, 0.8f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0a0du), r.getX(), r.getY(),
                                             juce::Colour (0xff111115u), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colour (0xff282930u));
    // Inset by 0.5, the 0.85 stroke stays within the well, from 0.075 to 0.925 inside its bounds.
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 0.85f);
}

TEST (PaintInsetWell, GetsAnInnerShadowOnlyWhenLargerThan26By16)
{
    struct Case { juce::Rectangle<float> well; bool shadowed; };
    // The first and third wells sit exactly on one limit while ample in the other direction, so
    // both limits must be exceeded; 27 × 17 does so by one pixel each.
    const Case cases[] = {
        { { 20.0f, 20.0f, 26.0f, 40.0f }, false },
        { { 20.0f, 20.0f, 27.0f, 17.0f }, true },
        { { 20.0f, 20.0f, 40.0f, 16.0f }, false },
    };

    for (const auto& c : cases)
    {
        const auto well = paintImage (80, 80, [&] (juce::Graphics& g) { paintInsetWell (g, c.well, 4.0f, false, {}); }, bgWindow);
        const auto plain = paintImage (80, 80, [&] (juce::Graphics& g) { paintWellWithoutShadow (g, c.well, 4.0f); }, bgWindow);

        // The images must differ exactly when a shadow is expected, so for small wells this also
        // pins down the lip, fill and edge colours.
        EXPECT_EQ (! sameImages (well, plain), c.shadowed) << c.well.getWidth() << " x " << c.well.getHeight();

        if (! c.shadowed)
            continue;

        // Counts fill pixels that are clearly darker. The loop's other checks would also pass for
        // a shadow too weak to see.
        auto darkened = 0;

        for (int y = 0; y < 80; ++y)
        {
            for (int x = 0; x < 80; ++x)
            {
                const juce::Rectangle<float> pixel (static_cast<float> (x), static_cast<float> (y), 1.0f, 1.0f);
                const auto before = brightness (plain.getPixelAt (x, y));
                const auto after = brightness (well.getPixelAt (x, y));

                EXPECT_LE (after, before + 0.5f) << x << ", " << y;

                // Pixels that don't touch the well must be identical, which shows the shadow is
                // clipped to it. The 1.5 inset keeps the edge line out of the count.
                if (! c.well.intersects (pixel))
                    EXPECT_EQ (well.getPixelAt (x, y), plain.getPixelAt (x, y)) << "outside the well: " << x << ", " << y;
                else if (c.well.reduced (1.5f).contains (pixel.getCentre()) && after < before - 1.0f)
                    ++darkened;
            }
        }

        EXPECT_GT (darkened, 20);

        // Moved down by 2: the shadow sits under the top edge.
        const auto centreX = juce::roundToInt (c.well.getCentreX());
        EXPECT_LT (brightness (well.getPixelAt (centreX, 21)), brightness (plain.getPixelAt (centreX, 21)) - 2.0f);
    }
}

TEST (PaintInsetWell, HasALightLowerLipAndAnAccentEdge)
{
    const juce::Rectangle<float> r { 20.0f, 20.0f, 60.0f, 30.0f };
    const auto plainWell = paintImage (100, 70, [&] (juce::Graphics& g) { paintInsetWell (g, r, 6.0f, false, {}); }, bgWindow);
    const auto accentWell = paintImage (100, 70, [&] (juce::Graphics& g) { paintInsetWell (g, r, 6.0f, true, recordRed); }, bgWindow);

    // The lip is stroked 0.7 lower than the well, so it shows alone along the row under the bottom edge.
    EXPECT_GT (brightness (plainWell.getPixelAt (50, 50)), brightness (bgWindow) + 3.0f);
    // The lip's stroke runs from 50 + 0.7 − 0.4 = 50.3 to 51.1, so row 52 is out of its reach.
    EXPECT_EQ (plainWell.getPixelAt (50, 52), bgWindow);

    const auto edge = accentWell.getPixelAt (50, 20);
    EXPECT_GT (edge.getRed(), edge.getBlue() + 30);
    // The edge stroke covers about 0.85 of this row and the fill shows through the rest, hence the
    // wide tolerance.
    EXPECT_LT (colourDistance (plainWell.getPixelAt (50, 20).withAlpha (1.0f), juce::Colour (0xff282930u)), 20);
}
} // namespace
