/*
 * Tests the two parts behind rendered shadows: the blur, which works in place on a mask of floats,
 * and the cache, which keeps finished shadows within a budget of bytes. The blur is judged by its
 * reach, symmetry and total on simple shapes, and the cache by which entries survive after inserts
 * and lookups.
 */
#include "ShadowBlur.h"
#include "ShadowCache.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
using Vorn::platform::blurShadowMask;
using Vorn::platform::ShadowMask;

// Values are stored row by row, so pixel (x, y) is at y * width + x. The outside value is what the
// blur meets beyond the mask's borders.
ShadowMask filledMask (int width, int height, float value, float outside)
{
    ShadowMask mask;
    mask.width = width;
    mask.height = height;
    mask.outsideValue = outside;
    mask.values.assign (static_cast<size_t> (width * height), value);
    return mask;
}

TEST (ShadowBlur, SpreadsAPointExactlyAsFarAsTheRadius)
{
    auto mask = filledMask (41, 41, 0.0f, 0.0f);
    mask.values[20 * 41 + 20] = 1.0f;
    blurShadowMask (mask, 6);

    for (int y = 0; y < 41; ++y)
    {
        for (int x = 0; x < 41; ++x)
        {
            // The reach is a square, not a circle: radius 6 spreads the point over 13 × 13 pixels,
            // corners included.
            const auto inReach = std::abs (x - 20) <= 6 && std::abs (y - 20) <= 6;
            EXPECT_EQ (mask.at (x, y) > 1.0e-6f, inReach) << x << ", " << y;
            EXPECT_NEAR (mask.at (x, y), mask.at (40 - x, 40 - y), 1.0e-6f);
        }
    }

    // The blur moves weight about without adding or losing it. The spread covers 14 … 26, clear of
    // the borders, so nothing leaks out of the mask.
    EXPECT_NEAR (std::accumulate (mask.values.begin(), mask.values.end(), 0.0f), 1.0f, 1.0e-4f);
    EXPECT_GT (mask.at (20, 20), mask.at (23, 20));
    EXPECT_GT (mask.at (23, 20), mask.at (26, 20));
}

TEST (ShadowBlur, HalvesAStraightEdge)
{
    auto mask = filledMask (40, 40, 0.0f, 0.0f);

    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            mask.values[static_cast<size_t> (y * 40 + x)] = 1.0f;

    blurShadowMask (mask, 8);

    // Symmetric around the edge between pixels 19 and 20, and untouched beyond the radius.
    EXPECT_NEAR (mask.at (19, 20) + mask.at (20, 20), 1.0f, 1.0e-4f);
    EXPECT_NEAR (mask.at (16, 20) + mask.at (23, 20), 1.0f, 1.0e-4f);
    // Radius 8 from the first filled column, 20, reaches column 12 and no further.
    EXPECT_LT (mask.at (11, 20), 1.0e-6f);
    EXPECT_GT (mask.at (12, 20), 1.0e-6f);
}

TEST (ShadowBlur, LeavesAnEvenFieldAlone)
{
    // Inside and outside are both 1 here; an outside value of 0 would darken the pixels near the
    // borders.
    auto mask = filledMask (12, 9, 1.0f, 1.0f);
    blurShadowMask (mask, 5);

    for (auto value : mask.values)
        EXPECT_NEAR (value, 1.0f, 1.0e-5f);

    // Radius 0 must return before any arithmetic touches the values, hence the exact comparison.
    auto untouched = filledMask (3, 3, 0.25f, 0.0f);
    blurShadowMask (untouched, 0);
    EXPECT_EQ (untouched.values, std::vector<float> (9, 0.25f));
}

using Vorn::platform::RenderedShadow;
using Vorn::platform::ShadowCache;
using Vorn::platform::ShadowKey;

// Keys differ in a single number, so a lookup that skipped it would mix them up.
ShadowKey keyFor (int id)
{
    return { false, { id, 1, 2, 3 }, { 4, 5 } };
}

std::shared_ptr<const RenderedShadow> shadowOfBytes (int side)
{
    auto shadow = std::make_shared<RenderedShadow>();
    shadow->pieces.push_back ({ juce::Image (juce::Image::ARGB, side, side, true), {} });
    return shadow;
}

TEST (ShadowCache, EvictsTheLeastRecentlyUsedBeyondItsBudget)
{
    // An entry is charged for its pixels and for the six integers of its key, 4 + 2. The budget
    // holds exactly two such entries.
    const auto entryBytes = shadowOfBytes (32)->bytes() + 6 * sizeof (std::int32_t);
    ShadowCache cache (entryBytes * 2);

    cache.insert (keyFor (1), shadowOfBytes (32));
    cache.insert (keyFor (2), shadowOfBytes (32));
    // A lookup counts as a use. Without it, entry 1 would be the oldest and go when 3 arrives.
    ASSERT_NE (cache.find (keyFor (1)), nullptr); // 1 is now the most recent
    cache.insert (keyFor (3), shadowOfBytes (32));

    EXPECT_EQ (cache.size(), 2u);
    EXPECT_NE (cache.find (keyFor (1)), nullptr);
    EXPECT_EQ (cache.find (keyFor (2)), nullptr);
    EXPECT_NE (cache.find (keyFor (3)), nullptr);
    EXPECT_EQ (cache.bytesUsed(), entryBytes * 2);
}

TEST (ShadowCache, KeepsTheNewestEntryEvenWhenItAloneIsTooLarge)
{
    // Even the 8 × 8 image has 256 bytes of pixels, so both entries exceed the budget; the second
    // insert drops the first but not itself.
    ShadowCache cache (100);
    cache.insert (keyFor (1), shadowOfBytes (8));
    cache.insert (keyFor (2), shadowOfBytes (64));

    EXPECT_EQ (cache.size(), 1u);
    EXPECT_NE (cache.find (keyFor (2)), nullptr);
}

TEST (ShadowCache, ReplacesAnEntryOfTheSameKey)
{
    ShadowCache cache (1u << 20);
    cache.insert (keyFor (1), shadowOfBytes (8));
    const auto replacement = shadowOfBytes (16);
    cache.insert (keyFor (1), replacement);

    EXPECT_EQ (cache.size(), 1u);
    // Compares pointers, so the cache must hand back the very object inserted last.
    EXPECT_EQ (cache.find (keyFor (1)), replacement);
}
} // namespace
