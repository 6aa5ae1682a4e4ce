/*
 * Pins the generated grain texture to exact speck counts, known first pixels and a single shared
 * instance. A change to the generator that moves or recolours specks is likely to show here.
 */
#include "GrainTexture.h"

#include <gtest/gtest.h>

namespace
{
using Vorn::theme::grainTexture;

TEST (GrainTexture, HasTheSeededSpeckCounts)
{
    const auto& grain = grainTexture();
    // The format and size must hold before the loop below, which casts raw pixels to PixelARGB and
    // walks 128 by 128 of them.
    ASSERT_EQ (grain.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (grain.getWidth(), 128);
    ASSERT_EQ (grain.getHeight(), 128);

    int whiteSpecks = 0, blackSpecks = 0, others = 0;
    const juce::Image::BitmapData pixels (grain, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < 128; ++y)
    {
        for (int x = 0; x < 128; ++x)
        {
            const auto& p = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));

            if (p.getAlpha() == 0)
                continue;

            // Stored premultiplied: a white speck of alpha 1 holds 1 in every channel.
            if (p.getAlpha() == 1 && p.getRed() == 1 && p.getGreen() == 1 && p.getBlue() == 1)
                ++whiteSpecks;
            else if (p.getAlpha() == 1 && p.getRed() == 0 && p.getGreen() == 0 && p.getBlue() == 0)
                ++blackSpecks;
            else
                ++others;
        }
    }

    // Together 2989 of the 16384 pixels are specks; the rest are fully transparent.
    EXPECT_EQ (whiteSpecks, 911);
    EXPECT_EQ (blackSpecks, 2078);
    EXPECT_EQ (others, 0);
}

TEST (GrainTexture, StartsWithATransparentThenAWhitePixel)
{
    const auto& grain = grainTexture();
    EXPECT_EQ (grain.getPixelAt (0, 0).getAlpha(), 0);

    const auto second = grain.getPixelAt (1, 0);
    EXPECT_EQ (second.getAlpha(), 1);
    // getPixelAt undoes the premultiplication, so a stored 1 at alpha 1 comes back as 255.
    EXPECT_EQ (second.getRed(), 255);
    EXPECT_EQ (second.getGreen(), 255);
    EXPECT_EQ (second.getBlue(), 255);
}

TEST (GrainTexture, IsBuiltOnce)
{
    const auto& first = grainTexture();
    const auto& second = grainTexture();
    // Equal addresses mean that both calls return a reference to one image object.
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (first, second); // same pixel data, not a regenerated copy
}
} // namespace
