/*
 * Draws drop and inner shadows of a path, keeping the rendered pixels in one shared cache. Both
 * classes hold a list of shadows and hand it to renderShadows, which finds the area the shadows
 * can touch, picks a rendering scale, converts the parameters to pixels and builds a key from them
 * and the path. On a cache miss the path is rasterised relative to a whole-pixel origin; the
 * pieces are then drawn back at that origin. A shape that moves by whole pixels therefore finds
 * its old pixels again.
 */
#include "ShadowRenderer.h"

#include "ShadowCache.h"
#include "ShadowRaster.h"

#include <cmath>

namespace Vorn::platform
{
namespace
{
// Panels, wells and menu cards repaint their shadows at every paint; the cache keeps their pixels.
constexpr std::size_t cacheBudgetBytes = 64u * 1024u * 1024u;

// Beyond this many device pixels a shadow is rendered at a lower resolution and scaled up.
constexpr float largestRenderedArea = 16.0e6f;

// Path coordinates in the cache key, in 1/64 device pixels.
constexpr float keySteps = 64.0f;

ShadowCache& sharedCache()
{
    static ShadowCache cache { cacheBudgetBytes };
    return cache;
}

// Works in logical pixels. A negative spread counts as zero, so the area errs on the large side:
// radius 8, spread -2 and offset (0, 4) turn a shape spanning y 0..50 into y -4..62.
juce::Rectangle<float> reachOf (juce::Rectangle<float> shapeBounds, bool inner, const std::vector<ShadowParameters>& shadows)
{
    // An inner shadow is kept only inside the shape, so neither blur nor offset can enlarge its
    // area.
    if (inner)
        return shapeBounds;

    juce::Rectangle<float> reach;

    for (const auto& shadow : shadows)
    {
        const auto grown = shapeBounds.expanded (static_cast<float> (std::max (shadow.radius, 0) + std::max (shadow.spread, 0)))
                         + shadow.offset.toFloat();
        reach = reach.isEmpty() ? grown : reach.getUnion (grown);
    }

    return reach;
}

int toPixels (int logical, float scale)
{
    return juce::roundToInt (static_cast<float> (logical) * scale);
}

// The scale needs no entry of its own, because coordinates and parameters go in already scaled.
// Anything else that changes the rendered pixels must be added here, or the cache returns the
// wrong picture.
ShadowKey makeKey (const juce::Path& path, bool inner, float scale, juce::Point<int> origin,
                   const std::vector<ShadowParameters>& pixelShadows)
{
    ShadowKey key;
    key.inner = inner;

    const auto quantise = [&] (float value, int originValue)
    {
        // At scale 2 with origin 20, a coordinate of 10.3 becomes (20.6 - 20) * 64 = 38.4, stored
        // as 38.
        return static_cast<std::int32_t> (std::lround ((value * scale - static_cast<float> (originValue)) * keySteps));
    };

    juce::Path::Iterator element (path);

    while (element.next())
    {
        // The type precedes its coordinates and fixes how many follow, so different paths cannot
        // run together into the same sequence.
        key.shape.push_back (static_cast<std::int32_t> (element.elementType));

        const auto pointCount = [&]
        {
            switch (element.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                case juce::Path::Iterator::lineTo:          return 1;
                case juce::Path::Iterator::quadraticTo:     return 2;
                case juce::Path::Iterator::cubicTo:         return 3;
                case juce::Path::Iterator::closePath:       break;
            }

            return 0;
        }();

        const float points[] = { element.x1, element.y1, element.x2, element.y2, element.x3, element.y3 };

        for (int i = 0; i < pointCount; ++i)
        {
            key.shape.push_back (quantise (points[2 * i], origin.x));
            key.shape.push_back (quantise (points[2 * i + 1], origin.y));
        }
    }

    // The winding rule decides whether overlapping parts count as inside, so equal outlines can
    // still cast different shadows.
    key.shape.push_back (path.isUsingNonZeroWinding() ? 1 : 0);

    for (const auto& shadow : pixelShadows)
    {
        key.shadows.push_back (static_cast<std::int32_t> (shadow.colour.getARGB()));
        key.shadows.push_back (shadow.radius);
        key.shadows.push_back (shadow.offset.x);
        key.shadows.push_back (shadow.offset.y);
        key.shadows.push_back (shadow.spread);
    }

    return key;
}

void renderShadows (juce::Graphics& g, const juce::Path& path, bool inner, const std::vector<ShadowParameters>& shadows)
{
    if (shadows.empty() || path.isEmpty())
        return;

    const auto bounds = path.getBounds();
    const auto reach = reachOf (bounds, inner, shadows);

    if (reach.isEmpty() || ! g.clipRegionIntersects (reach.getSmallestIntegerContainer()))
        return;

    const auto deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto scale = deviceScale;
    const auto deviceArea = reach.getWidth() * reach.getHeight() * scale * scale;

    // The area grows with the square of the scale, hence the root: 32 million pixels give a factor
    // of about 0.707, which brings the area back to 16 million.
    if (deviceArea > largestRenderedArea)
        scale *= std::sqrt (largestRenderedArea / deviceArea);

    // The negated comparison also catches NaN, which fails every comparison.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    std::vector<ShadowParameters> pixelShadows;

    for (const auto& shadow : shadows)
        pixelShadows.push_back ({ shadow.colour,
                                  std::max (toPixels (shadow.radius, scale), 0),
                                  { toPixels (shadow.offset.x, scale), toPixels (shadow.offset.y, scale) },
                                  toPixels (shadow.spread, scale) });

    // Rounding down leaves the shape's top-left corner between 0 and 1, also for negative
    // positions: -3.2 gives origin -4 and remainder 0.8. That remainder stays in the key.
    const juce::Point<int> origin (static_cast<int> (std::floor (bounds.getX() * scale)),
                                   static_cast<int> (std::floor (bounds.getY() * scale)));
    const auto key = makeKey (path, inner, scale, origin, pixelShadows);
    auto& cache = sharedCache();
    auto rendered = cache.find (key);

    if (rendered == nullptr)
    {
        auto shapeInPixels = path;
        // Must apply the same scale and origin as makeKey, or the stored pixels would not belong
        // to their key.
        shapeInPixels.applyTransform (juce::AffineTransform::scale (scale)
                                          .translated (static_cast<float> (-origin.x), static_cast<float> (-origin.y)));
        rendered = rasteriseShadows (shapeInPixels, inner, pixelShadows);
        cache.insert (key, rendered);
    }

    const juce::Graphics::ScopedSaveState savedState (g);
    g.setColour (juce::Colours::black); // full opacity: the pieces carry their own alpha
    // Pieces that map 1:1 onto device pixels are blitted, snapped to the nearest pixel; reduced ones are smoothed.
    g.setImageResamplingQuality (juce::exactlyEqual (scale, deviceScale) ? juce::Graphics::lowResamplingQuality
                                                                         : juce::Graphics::mediumResamplingQuality);

    for (const auto& piece : rendered->pieces)
    {
        const auto position = origin + piece.topLeft;

        if (juce::exactlyEqual (scale, 1.0f))
        {
            if (g.clipRegionIntersects (piece.image.getBounds() + position))
                g.drawImageAt (piece.image, position.x, position.y);
        }
        else
        {
            // Pieces are placed in rendered pixels, while clipping and drawing take logical ones:
            // position 30 at scale 1.5 is logical 20.
            const auto logicalArea = (piece.image.getBounds() + position).toFloat() / scale;

            if (g.clipRegionIntersects (logicalArea.getSmallestIntegerContainer()))
                g.drawImageTransformed (piece.image, juce::AffineTransform::translation (position.toFloat()).scaled (1.0f / scale));
        }
    }
}
} // namespace

DropShadow::DropShadow (std::initializer_list<ShadowParameters> shadowsToDraw)
    : shadows (shadowsToDraw)
{
}

void DropShadow::render (juce::Graphics& g, const juce::Path& path) const
{
    renderShadows (g, path, false, shadows);
}

InnerShadow::InnerShadow (std::initializer_list<ShadowParameters> shadowsToDraw)
    : shadows (shadowsToDraw)
{
}

void InnerShadow::render (juce::Graphics& g, const juce::Path& path) const
{
    renderShadows (g, path, true, shadows);
}

} // namespace Vorn::platform
