/*
 * Checks that the two embedded PNG images can be found by name and decode to the expected pixels.
 * The decoding tests go through the image cache straight from the embedded bytes, while the lookup
 * test compares only addresses and sizes.
 */
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
struct EmbeddedImage
{
    const char* name;
    const char* data;
    int size;
    int width;
    int height;
};

// Stops at the first fully opaque pixel, and returns false for an empty image. It catches a
// picture that decodes at the right size but shows nothing solid.
bool hasOpaquePixel (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
                return true;

    return false;
}

TEST (EmbeddedArtwork, LogoAndIconDecodeAtTheirSizes)
{
    const EmbeddedImage images[] = {
        { "LogoLockup_png", BinaryData::LogoLockup_png, BinaryData::LogoLockup_pngSize, 312, 42 },
        { "AppIconSmall_png", BinaryData::AppIconSmall_png, BinaryData::AppIconSmall_pngSize, 128, 128 },
    };

    for (const auto& embedded : images)
    {
        SCOPED_TRACE (embedded.name);
        const auto image = juce::ImageCache::getFromMemory (embedded.data, embedded.size);
        // A failed decode gives an invalid image, so the test ends here before reading its pixels.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), embedded.width);
        EXPECT_EQ (image.getHeight(), embedded.height);
        EXPECT_TRUE (image.hasAlphaChannel());
        EXPECT_TRUE (hasOpaquePixel (image));
    }
}

TEST (EmbeddedArtwork, BinaryDataFindsBothByName)
{
    int size = 0;
    // Comparing pointers shows that the lookup returns the embedded array itself; the call also
    // writes the length into size.
    EXPECT_EQ (BinaryData::getNamedResource ("LogoLockup_png", size), BinaryData::LogoLockup_png);
    EXPECT_EQ (size, BinaryData::LogoLockup_pngSize);
    EXPECT_EQ (BinaryData::getNamedResource ("AppIconSmall_png", size), BinaryData::AppIconSmall_png);
    EXPECT_EQ (size, BinaryData::AppIconSmall_pngSize);
}

TEST (EmbeddedArtwork, IconCornersAreTransparentAndItsMiddleIsTheTile)
{
    const auto icon = juce::ImageCache::getFromMemory (BinaryData::AppIconSmall_png, BinaryData::AppIconSmall_pngSize);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0);
    // Index 127 is the last column and row of the 128 pixel icon.
    EXPECT_EQ (icon.getPixelAt (127, 127).getAlpha(), 0);
    // Column 64 is the horizontal middle, but row 120 lies near the lower edge, so the tile must
    // reach down that far.
    EXPECT_EQ (icon.getPixelAt (64, 120).getAlpha(), 255);
}
} // namespace
