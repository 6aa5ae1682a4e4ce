#include "ShadowRaster.h"

#include "ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Vorn::platform
{
namespace
{
// Small tiles keep the empty margins of the pieces thin: an empty pixel costs as much to draw as a shadow pixel.
constexpr int tileSize = 4;

juce::Image drawShape (const juce::Path& shape, juce::Rectangle<int> area, float strokeThickness, bool fill)
{
    juce::Image image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    const auto toArea = juce::AffineTransform::translation (static_cast<float> (-area.getX()),
                                                            static_cast<float> (-area.getY()));
    if (fill)
        g.fillPath (shape, toArea);

    if (strokeThickness > 0.0f)
        g.strokePath (shape,
                      juce::PathStrokeType (strokeThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      toArea);
    return image;
}

// The shape's coverage over `area`, grown (spread > 0) or shrunk (spread < 0) by `spread` pixels.
ShadowMask shapeMask (const juce::Path& shape, juce::Rectangle<int> area, int spread)
{
    ShadowMask mask;
    mask.width = area.getWidth();
    mask.height = area.getHeight();
    mask.values.assign (static_cast<size_t> (mask.width * mask.height), 0.0f);

    const auto grow = static_cast<float> (2 * std::max (spread, 0));
    const auto filled = drawShape (shape, area, grow, true);
    const juce::Image::BitmapData filledData (filled, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < mask.height; ++y)
    {
        const auto* line = filledData.getLinePointer (y);

        for (int x = 0; x < mask.width; ++x)
            mask.values[static_cast<size_t> (y * mask.width + x)] = static_cast<float> (line[x * filledData.pixelStride]) / 255.0f;
    }

    if (spread < 0)
    {
        const auto edge = drawShape (shape, area, static_cast<float> (-2 * spread), false);
        const juce::Image::BitmapData edgeData (edge, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < mask.height; ++y)
        {
            const auto* line = edgeData.getLinePointer (y);

            for (int x = 0; x < mask.width; ++x)
            {
                auto& value = mask.values[static_cast<size_t> (y * mask.width + x)];
                value = std::max (0.0f, value - static_cast<float> (line[x * edgeData.pixelStride]) / 255.0f);
            }
        }
    }

    return mask;
}

// A shadow's colour as floats, read once rather than at every pixel.
struct Tint
{
    explicit Tint (juce::Colour c)
        : alpha (c.getFloatAlpha()), red (c.getFloatRed()), green (c.getFloatGreen()), blue (c.getFloatBlue())
    {
    }

    float alpha, red, green, blue;
};

// The shadows laid over one another over an area, premultiplied. Shadows that all share one colour (the
// usual black) need only their combined alpha, as that colour holds throughout.
struct ShadowLayers
{
    ShadowLayers (int w, int h, const std::vector<ShadowParameters>& shadows)
        : width (w), height (h), alpha (static_cast<size_t> (w * h), 0.0f)
    {
        std::optional<juce::Colour> firstColour;

        for (const auto& shadow : shadows)
        {
            if (shadow.colour.isTransparent())
                continue;

            const auto opaque = shadow.colour.withAlpha (1.0f);

            if (! firstColour.has_value())
                firstColour = opaque;
            else if (opaque != *firstColour)
                oneColour = false;
        }

        if (oneColour)
            colour = Tint (firstColour.value_or (juce::Colours::black));
        else
            red = green = blue = alpha;
    }

    void lay (size_t i, float m, const Tint& tint)
    {
        const auto a = tint.alpha * m;
        const auto keep = 1.0f - a;
        alpha[i] = a + alpha[i] * keep;

        if (oneColour)
            return;

        red[i] = tint.red * a + red[i] * keep;
        green[i] = tint.green * a + green[i] * keep;
        blue[i] = tint.blue * a + blue[i] * keep;
    }

    void scale (size_t i, float factor)
    {
        alpha[i] *= factor;

        if (oneColour)
            return;

        red[i] *= factor;
        green[i] *= factor;
        blue[i] *= factor;
    }

    juce::PixelARGB pixel (size_t i) const;

    int width, height;
    std::vector<float> alpha, red, green, blue; // the colour planes stay empty for one colour
    bool oneColour = true;
    Tint colour { juce::Colours::black };
};

void layShadowOver (ShadowLayers& layers, juce::Point<int> layersOrigin,
                    const ShadowMask& mask, juce::Point<int> maskOrigin, const ShadowParameters& shadow)
{
    const auto shift = layersOrigin - maskOrigin - shadow.offset; // layer pixel + shift = mask pixel
    const Tint tint (shadow.colour);

    // Layer columns [first, last) fall on the mask; the others read its outside value.
    const auto first = std::clamp (-shift.x, 0, layers.width);
    const auto last = std::clamp (mask.width - shift.x, first, layers.width);

    for (int y = 0; y < layers.height; ++y)
    {
        const auto rowStart = static_cast<size_t> (y * layers.width);
        const auto maskY = y + shift.y;

        if (maskY < 0 || maskY >= mask.height)
        {
            if (mask.outsideValue > 0.0f)
                for (int x = 0; x < layers.width; ++x)
                    layers.lay (rowStart + static_cast<size_t> (x), mask.outsideValue, tint);

            continue;
        }

        const auto* maskRow = mask.values.data() + static_cast<size_t> (maskY * mask.width);

        for (int x = 0; x < layers.width; ++x)
        {
            const auto m = (x >= first && x < last) ? maskRow[x + shift.x] : mask.outsideValue;

            if (m > 0.0f)
                layers.lay (rowStart + static_cast<size_t> (x), m, tint);
        }
    }
}

juce::uint8 toByte (float value)
{
    return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (value * 255.0f)));
}

juce::PixelARGB ShadowLayers::pixel (size_t i) const
{
    const auto a = toByte (alpha[i]);
    const auto channel = [a] (float premultiplied) { return std::min (a, toByte (premultiplied)); };

    if (oneColour)
        return { a, channel (colour.red * alpha[i]), channel (colour.green * alpha[i]), channel (colour.blue * alpha[i]) };

    return { a, channel (red[i]), channel (green[i]), channel (blue[i]) };
}

// The tile-aligned rectangles of non-empty pixels: runs of occupied tiles along each tile row, and runs
// that repeat in the next tile row grown downwards into one rectangle.
std::vector<juce::Rectangle<int>> occupiedRectangles (const std::vector<juce::uint8>& alpha, int width, int height)
{
    const auto tilesAcross = (width + tileSize - 1) / tileSize;
    const auto tilesDown = (height + tileSize - 1) / tileSize;

    const auto tileIsOccupied = [&] (int tx, int ty)
    {
        for (int y = ty * tileSize; y < std::min ((ty + 1) * tileSize, height); ++y)
            for (int x = tx * tileSize; x < std::min ((tx + 1) * tileSize, width); ++x)
                if (alpha[static_cast<size_t> (y * width + x)] != 0)
                    return true;

        return false;
    };

    std::vector<juce::Rectangle<int>> tileRectangles; // in tiles

    for (int ty = 0; ty < tilesDown; ++ty)
    {
        for (int tx = 0; tx < tilesAcross;)
        {
            if (! tileIsOccupied (tx, ty))
            {
                ++tx;
                continue;
            }

            auto end = tx + 1;

            while (end < tilesAcross && tileIsOccupied (end, ty))
                ++end;

            const auto above = std::find_if (tileRectangles.begin(), tileRectangles.end(), [&] (const auto& r)
            {
                return r.getBottom() == ty && r.getX() == tx && r.getRight() == end;
            });

            if (above != tileRectangles.end())
                above->setHeight (above->getHeight() + 1);
            else
                tileRectangles.emplace_back (tx, ty, end - tx, 1);

            tx = end;
        }
    }

    std::vector<juce::Rectangle<int>> pixelRectangles;

    for (const auto& r : tileRectangles)
        pixelRectangles.push_back (juce::Rectangle<int> (r.getX() * tileSize, r.getY() * tileSize,
                                                         r.getWidth() * tileSize, r.getHeight() * tileSize)
                                       .getIntersection ({ width, height }));
    return pixelRectangles;
}
} // namespace

std::shared_ptr<const RenderedShadow> rasteriseShadows (const juce::Path& shape,
                                                       bool inner,
                                                       const std::vector<ShadowParameters>& shadows)
{
    auto rendered = std::make_shared<RenderedShadow>();
    const auto shapeBounds = shape.getBounds().getSmallestIntegerContainer();

    juce::Rectangle<int> area = inner ? shapeBounds : juce::Rectangle<int>();

    if (! inner)
    {
        for (const auto& shadow : shadows)
        {
            const auto reach = shapeBounds.expanded (shadow.radius + std::max (shadow.spread, 0) + 1) + shadow.offset;
            area = area.isEmpty() ? reach : area.getUnion (reach);
        }
    }

    if (area.isEmpty())
        return rendered;

    ShadowLayers layers (area.getWidth(), area.getHeight(), shadows);

    for (const auto& shadow : shadows)
    {
        if (shadow.colour.isTransparent())
            continue;

        // The blur reads past the mask's edges as the outside value, so the mask needs only the shape,
        // its spread and one pixel of antialiasing: beyond that it is 0 (drop) or, inverted, 1 (inner).
        const auto maskArea = shapeBounds.expanded (shadow.radius + std::abs (shadow.spread) + 1);
        auto mask = shapeMask (shape, maskArea, inner ? -shadow.spread : shadow.spread);

        if (inner)
        {
            for (auto& value : mask.values)
                value = 1.0f - value;

            mask.outsideValue = 1.0f;
        }

        blurShadowMask (mask, shadow.radius);
        layShadowOver (layers, area.getPosition(), mask, maskArea.getPosition(), shadow);
    }

    // A drop shadow reaches one pixel in under the path's edge, where the fill drawn over it hides it, so that
    // no light seam opens when the context places the shadow a fraction of a pixel off the fill.
    const auto coverage = shapeMask (shape, area, inner ? 0 : -1);
    std::vector<juce::uint8> alpha (layers.alpha.size());

    for (size_t i = 0; i < alpha.size(); ++i)
    {
        layers.scale (i, inner ? coverage.values[i] : 1.0f - coverage.values[i]);
        alpha[i] = toByte (layers.alpha[i]);
    }

    for (const auto& r : occupiedRectangles (alpha, area.getWidth(), area.getHeight()))
    {
        juce::Image image (juce::Image::ARGB, r.getWidth(), r.getHeight(), false);

        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < r.getHeight(); ++y)
            {
                const auto rowStart = static_cast<size_t> ((r.getY() + y) * area.getWidth() + r.getX());

                for (int x = 0; x < r.getWidth(); ++x)
                    *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)) = layers.pixel (rowStart + static_cast<size_t> (x));
            }
        }

        rendered->pieces.push_back ({ image, area.getPosition() + r.getPosition() });
    }

    return rendered;
}

} // namespace Vorn::platform
