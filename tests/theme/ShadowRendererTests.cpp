/*
 * Renders drop and inner shadows of a 40-pixel square and reads single pixels, with the expected
 * reach worked out from blur radius, offset and spread. Drop shadows are drawn alone on a
 * transparent image, so alpha measures them directly. Inner shadows are laid over a white fill, so
 * a darker red channel means more shadow. Cases without blur have hard edges and can be checked
 * for exact values.
 */
#include "ShadowRenderer.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Vorn::platform::DropShadow;
using Vorn::platform::InnerShadow;
using Vorn::platform::ShadowParameters;
using Vorn::theme::testing::paintImage;

const juce::Colour black { 0xff000000u };

juce::Path square (float x, float y, float side = 40.0f)
{
    juce::Path path;
    path.addRectangle (x, y, side, side);
    return path;
}

// Parameters are given as colour, blur radius, offset and spread. The square itself is not filled,
// so the image shows where the shadow is cut away beneath it.
juce::Image dropShadowOfSquare (ShadowParameters shadow, float scale = 1.0f)
{
    return paintImage (160, 160, [&] (juce::Graphics& g) { DropShadow { shadow }.render (g, square (40.0f, 40.0f)); },
                       juce::Colours::transparentBlack, scale);
}

// A white square with an inner shadow laid over it.
juce::Image innerShadowOfSquare (ShadowParameters shadow)
{
    return paintImage (160, 160, [&] (juce::Graphics& g)
    {
        const auto path = square (40.0f, 40.0f);
        // The fill has to come first, as the shadow is painted on top of it.
        g.setColour (juce::Colours::white);
        g.fillPath (path);
        InnerShadow { shadow }.render (g, path);
    });
}

int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

TEST (DropShadow, FallsOutsideThePathTowardsItsOffset)
{
    // The square spans 40 … 80; the shadow is moved 6 pixels down and reaches 8 pixels beyond that.
    const auto image = dropShadowOfSquare ({ black, 8, { 0, 6 }, 0 });

    EXPECT_EQ (alphaAt (image, 60, 60), 0) << "nothing under the shape itself";
    EXPECT_EQ (alphaAt (image, 60, 78), 0) << "but for the one pixel under its edge, which its fill covers";
    EXPECT_GT (alphaAt (image, 60, 79), 0);
    // The moved shape spans 46 … 86, so row 82 lies more than 3 pixels within its lower edge.
    EXPECT_GT (alphaAt (image, 60, 82), 128) << "well inside the moved shape";
    EXPECT_GT (alphaAt (image, 60, 83), alphaAt (image, 60, 36)) << "darker on the offset side";
    EXPECT_GT (alphaAt (image, 60, 93), 0);
    // The reach ends at 80 + 6 + 8 = 94, so row 93 still has shadow and row 95 has none.
    EXPECT_EQ (alphaAt (image, 60, 95), 0) << "beyond offset plus radius";
    EXPECT_EQ (alphaAt (image, 60, 37), 0) << "above: 6 up, then 8 of blur, is only 2 pixels of reach";
    // Sideways there is no offset: the reach runs from 40 − 8 = 32 to 80 + 8 = 88.
    EXPECT_GT (alphaAt (image, 33, 60), 0);
    EXPECT_EQ (alphaAt (image, 31, 60), 0);
    EXPECT_EQ (alphaAt (image, 89, 60), 0);
}

TEST (DropShadow, DarkensTheSideItIsMovedTo)
{
    struct Case { juce::Point<int> offset; juce::Point<int> near, far; };
    // Pixels 83 and 36 both lie 3 pixels beyond their edge of the square, so without an offset
    // they would be equally dark.
    const Case cases[] = {
        { { 0, 5 },  { 60, 83 }, { 60, 36 } },
        { { 0, -5 }, { 60, 36 }, { 60, 83 } },
        { { 5, 0 },  { 83, 60 }, { 36, 60 } },
        { { -5, 0 }, { 36, 60 }, { 83, 60 } },
    };

    for (const auto& c : cases)
    {
        const auto image = dropShadowOfSquare ({ black, 6, c.offset, 0 });
        EXPECT_GT (alphaAt (image, c.near.x, c.near.y), alphaAt (image, c.far.x, c.far.y) + 60)
            << "offset " << c.offset.x << ", " << c.offset.y;
    }
}

TEST (DropShadow, SpreadGrowsOrShrinksTheShape)
{
    // Without blur the grown shape is a hard-edged square from 36 to 84.
    const auto grown = dropShadowOfSquare ({ black, 0, { 0, 0 }, 4 });
    EXPECT_EQ (alphaAt (grown, 60, 82), 255);
    EXPECT_EQ (alphaAt (grown, 37, 60), 255);
    EXPECT_EQ (alphaAt (grown, 60, 85), 0);

    // Shrunk to 44 … 76 across and moved down to 50 … 82.
    const auto shrunk = dropShadowOfSquare ({ black, 0, { 0, 6 }, -4 });
    // Without the offset the shrunk shape would hide entirely under the square, where no shadow is
    // drawn. Moved down, it shows in rows 80 and 81.
    EXPECT_EQ (alphaAt (shrunk, 60, 81), 255);
    EXPECT_EQ (alphaAt (shrunk, 42, 81), 0);
    EXPECT_EQ (alphaAt (shrunk, 60, 83), 0);
}

TEST (DropShadow, CarriesItsColourPremultiplied)
{
    const auto image = dropShadowOfSquare ({ juce::Colour (0x80ff0000u), 0, { 0, 0 }, 3 });
    // Row 81 is in the ring that the spread of 3 adds below the square. getPixelAt() undoes the
    // premultiplication, so red reads 255 again although about half of that is stored.
    const auto pixel = image.getPixelAt (60, 81);

    EXPECT_NEAR (pixel.getAlpha(), 128, 1);
    EXPECT_EQ (pixel.getRed(), 255);
    EXPECT_EQ (pixel.getGreen(), 0);
    EXPECT_EQ (pixel.getBlue(), 0);
}

TEST (DropShadow, LaysShadowsOfDifferentColoursInOrder)
{
    const auto image = paintImage (160, 160, [] (juce::Graphics& g)
    {
        DropShadow { { juce::Colour (0x80ff0000u), 0, { 0, 0 }, 3 }, { juce::Colour (0x800000ffu), 0, { 0, 0 }, 3 } }
            .render (g, square (40.0f, 40.0f));
    });

    // Blue at half alpha over red at half alpha: alpha 0.75, premultiplied red 0.25 and blue 0.5.
    const auto pixel = image.getPixelAt (60, 81);
    // Read back without premultiplication, red is 0.25 / 0.75 × 255 = 85 and blue 0.5 / 0.75 × 255
    // = 170. The first shadow in the list lies lowest; the reverse order would swap the two
    // values.
    EXPECT_NEAR (pixel.getAlpha(), 191, 2);
    EXPECT_NEAR (pixel.getRed(), 85, 2);
    EXPECT_EQ (pixel.getGreen(), 0);
    EXPECT_NEAR (pixel.getBlue(), 170, 2);
}

TEST (DropShadow, LaysSeveralShadowsOverOneAnother)
{
    const auto single = dropShadowOfSquare ({ juce::Colour (0x80000000u), 4, { 0, 4 }, 0 });
    const auto both = paintImage (160, 160, [] (juce::Graphics& g)
    {
        DropShadow { { juce::Colour (0x80000000u), 4, { 0, 4 }, 0 }, { juce::Colour (0x80000000u), 4, { 0, 4 }, 0 } }
            .render (g, square (40.0f, 40.0f));
    });

    // 1 − (1 − a)² for two equal layers.
    const auto a = static_cast<float> (alphaAt (single, 60, 82)) / 255.0f;
    // For instance, a = 0.4 would give 1 − 0.6² = 0.64, or 163. The tolerance covers the rounding
    // of each layer to 8 bits.
    EXPECT_NEAR (alphaAt (both, 60, 82), juce::roundToInt ((1.0f - (1.0f - a) * (1.0f - a)) * 255.0f), 2);
}

TEST (DropShadow, IsTheSameAtEveryIntegerPosition)
{
    const auto atFirst = paintImage (160, 160, [] (juce::Graphics& g) { DropShadow { { black, 7, { 0, 3 }, 0 } }.render (g, square (40.0f, 40.0f)); });
    const auto atSecond = paintImage (160, 160, [] (juce::Graphics& g) { DropShadow { { black, 7, { 0, 3 }, 0 } }.render (g, square (53.0f, 47.0f)); });

    // The range takes in the whole shadow, which spans 33 … 87 across and 36 … 90 down, with a
    // margin of empty pixels. Shifted by (13, 7) it still fits in the image.
    for (int y = 20; y < 110; ++y)
        for (int x = 20; x < 110; ++x)
            ASSERT_EQ (atFirst.getPixelAt (x, y), atSecond.getPixelAt (x + 13, y + 7)) << x << ", " << y;
}

TEST (DropShadow, RendersAtTheDeviceScale)
{
    // At twice the scale every distance doubles: the reach ends at (80 + 6 + 8) × 2 = 188.
    const auto image = dropShadowOfSquare ({ black, 8, { 0, 6 }, 0 }, 2.0f);

    // In device pixels the square spans 80 … 160 and the moved shape ends at 172, so 165 is well
    // inside the shadow and 120 under the square.
    EXPECT_EQ (alphaAt (image, 120, 120), 0);
    EXPECT_GT (alphaAt (image, 120, 165), 128);
    EXPECT_GT (alphaAt (image, 120, 185), 0);
    EXPECT_EQ (alphaAt (image, 120, 190), 0);
}

TEST (DropShadow, DrawsNothingForTransparentOrEmptyInput)
{
    using Vorn::theme::testing::isBlank;
    // Covers a fully transparent colour, an empty path and an empty list of shadows in turn.
    EXPECT_TRUE (isBlank (dropShadowOfSquare ({ juce::Colours::transparentBlack, 8, { 0, 4 }, 0 })));
    EXPECT_TRUE (isBlank (paintImage (64, 64, [] (juce::Graphics& g) { DropShadow { { black, 8, { 0, 4 }, 0 } }.render (g, {}); })));
    EXPECT_TRUE (isBlank (paintImage (64, 64, [] (juce::Graphics& g) { DropShadow {}.render (g, square (10.0f, 10.0f)); })));
}

TEST (InnerShadow, DarkensInsideTheEdgeItIsMovedAwayFrom)
{
    // Moving the surround down by 3 leaves a shadow under the top edge.
    const auto image = innerShadowOfSquare ({ black, 6, { 0, 3 }, 0 });

    // Rows 41 and 78 are each the second row in from their edge. The surround's upper edge moves
    // to 43 and its blur reaches 49; the lower one moves out to 83 and reaches back just to 77, so
    // row 78 is barely touched.
    const auto top = image.getPixelAt (60, 41);
    const auto bottom = image.getPixelAt (60, 78);
    EXPECT_LT (top.getRed(), 100);
    EXPECT_GT (bottom.getRed(), top.getRed() + 80);
    EXPECT_EQ (image.getPixelAt (60, 60), juce::Colour (0xffffffffu)) << "beyond the blur's reach from every edge";
    EXPECT_EQ (alphaAt (image, 60, 38), 0) << "nothing outside the path";
    EXPECT_EQ (alphaAt (image, 60, 83), 0);
}

TEST (InnerShadow, DarkensTheEdgeOppositeItsOffset)
{
    struct Case { juce::Point<int> offset; juce::Point<int> shaded, lit; };
    // The two pixels of each case mirror one another across the square, so the offset alone
    // decides which is darker.
    const Case cases[] = {
        { { 0, 3 },  { 60, 41 }, { 60, 78 } },
        { { 0, -3 }, { 60, 78 }, { 60, 41 } },
        { { 3, 0 },  { 41, 60 }, { 78, 60 } },
        { { -3, 0 }, { 78, 60 }, { 41, 60 } },
    };

    for (const auto& c : cases)
    {
        const auto image = innerShadowOfSquare ({ black, 6, c.offset, 0 });
        EXPECT_GT (image.getPixelAt (c.lit.x, c.lit.y).getRed(), image.getPixelAt (c.shaded.x, c.shaded.y).getRed() + 80)
            << "offset " << c.offset.x << ", " << c.offset.y;
    }
}

TEST (InnerShadow, SpreadWidensTheShadowedBand)
{
    // The spread moves the surround's edge 4 pixels inwards on all sides. With no blur the band 40
    // … 44 is solid black, and row 46 is plain white.
    const auto image = innerShadowOfSquare ({ black, 0, { 0, 0 }, 4 });

    EXPECT_EQ (image.getPixelAt (60, 42), juce::Colour (0xff000000u));
    EXPECT_EQ (image.getPixelAt (42, 60), juce::Colour (0xff000000u));
    EXPECT_EQ (image.getPixelAt (60, 46), juce::Colour (0xffffffffu));
}
} // namespace
