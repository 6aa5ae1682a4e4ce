#include "DevicePixelCache.h"

#include "PixelPieces.h"

#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace Vorn::theme
{
namespace
{
// The editor's panels, wells and knobs take a small part of this; cards that scroll add a picture at each
// new sub-pixel position, and the oldest go.
constexpr std::size_t cacheBudgetBytes = 32u * 1024u * 1024u;

// Larger drawings are painted directly rather than rendered into a picture first.
constexpr int largestCachedArea = 4096 * 4096;

std::int32_t bitsOf (float value)
{
    std::int32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

struct KeyHash
{
    std::size_t operator() (const std::vector<std::int32_t>& key) const noexcept
    {
        std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a

        for (auto value : key)
        {
            hash ^= static_cast<std::uint32_t> (value);
            hash *= 0x100000001b3ull;
        }

        return static_cast<std::size_t> (hash);
    }
};

// Least recently used pictures go first once the budget is spent; the newest always stays.
class PictureCache
{
public:
    std::shared_ptr<const PixelPieces> find (const std::vector<std::int32_t>& key)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = index.find (key);

        if (found == index.end())
            return {};

        entries.splice (entries.begin(), entries, found->second);
        return found->second->pieces;
    }

    void insert (const std::vector<std::int32_t>& key, std::shared_ptr<const PixelPieces> pieces)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (index.find (key) != index.end())
            return;

        const auto bytes = pieces->bytes() + key.size() * sizeof (std::int32_t);
        entries.push_front ({ key, std::move (pieces), bytes });
        index.emplace (key, entries.begin());
        usedBytes += bytes;

        while (usedBytes > cacheBudgetBytes && entries.size() > 1)
        {
            usedBytes -= entries.back().bytes;
            index.erase (entries.back().key);
            entries.pop_back();
        }
    }

private:
    struct Entry
    {
        std::vector<std::int32_t> key;
        std::shared_ptr<const PixelPieces> pieces;
        std::size_t bytes = 0;
    };

    std::mutex lock;
    std::list<Entry> entries; // most recently used first
    std::unordered_map<std::vector<std::int32_t>, std::list<Entry>::iterator, KeyHash> index;
    std::size_t usedBytes = 0;
};

PictureCache& sharedCache()
{
    static PictureCache cache;
    return cache;
}

// Rectangles are filled and pieces blitted on whole device pixels, at full opacity: each keeps its own alpha.
void replay (juce::Graphics& g, const PixelPieces& picture, juce::Point<int> origin, float scale)
{
    const juce::Graphics::ScopedSaveState savedState (g);
    const auto atScaleOne = juce::exactlyEqual (scale, 1.0f);

    for (const auto& solid : picture.solids)
    {
        g.setColour (solid.colour);

        if (atScaleOne)
            g.fillRect (solid.area + origin);
        else
            g.fillRect ((solid.area + origin).toFloat() / scale);
    }

    g.setColour (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    for (const auto& piece : picture.pieces)
    {
        const auto position = origin + piece.topLeft;

        if (atScaleOne)
            g.drawImageAt (piece.image, position.x, position.y);
        else
            g.drawImageTransformed (piece.image, juce::AffineTransform::translation (position.toFloat()).scaled (1.0f / scale));
    }
}

// The outline that the context's rasteriser would fill for the path, flattened into lines in device pixels as the
// rasteriser flattens it and then moved by whole pixels, which keeps every coordinate exact.
juce::Path deviceOutline (const juce::Path& path, const juce::AffineTransform& toDevice, juce::Point<int> origin)
{
    juce::Path outline;
    outline.setUsingNonZeroWinding (path.isUsingNonZeroWinding());
    const auto dx = static_cast<float> (-origin.x);
    const auto dy = static_cast<float> (-origin.y);
    juce::PathFlatteningIterator segment (path, toDevice);

    while (segment.next())
    {
        if (segment.subPathIndex == 0)
            outline.startNewSubPath (segment.x1 + dx, segment.y1 + dy);

        outline.lineTo (segment.x2 + dx, segment.y2 + dy);

        if (segment.closesSubPath)
            outline.closeSubPath();
    }

    return outline;
}

// Where the picture of a drawing goes in device pixels, and the key of that picture.
struct Placement
{
    float scale = 1.0f;
    juce::Point<int> origin, size;
    std::vector<std::int32_t> key;
};

std::optional<Placement> placementOf (juce::Graphics& g, juce::Rectangle<float> area, const PaintKey& key)
{
    Placement placement;
    placement.scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = area * placement.scale;

    if (! (placement.scale > 0.0f) || ! std::isfinite (device.getX()) || ! std::isfinite (device.getY())
        || ! std::isfinite (device.getRight()) || ! std::isfinite (device.getBottom()))
        return {};

    placement.origin = { static_cast<int> (std::floor (device.getX())), static_cast<int> (std::floor (device.getY())) };
    placement.size = juce::Point<int> (static_cast<int> (std::ceil (device.getRight())), static_cast<int> (std::ceil (device.getBottom())))
                   - placement.origin;

    if (placement.size.x <= 0 || placement.size.y <= 0
        || static_cast<std::int64_t> (placement.size.x) * placement.size.y > largestCachedArea)
        return {};

    placement.key = key.values();
    placement.key.insert (placement.key.end(), { bitsOf (placement.scale),
                                                 bitsOf (device.getX() - static_cast<float> (placement.origin.x)),
                                                 bitsOf (device.getY() - static_cast<float> (placement.origin.y)),
                                                 placement.size.x, placement.size.y });
    return placement;
}

// Replays the picture under the placement's key, rendering it first with `render` (given a context on a cleared
// picture of the placement's size) when the cache has none.
void replayOrRender (juce::Graphics& g, const Placement& placement, const std::function<void (juce::Graphics&)>& render)
{
    auto& cache = sharedCache();
    auto picture = cache.find (placement.key);

    if (picture == nullptr)
    {
        juce::Image image (juce::Image::ARGB, placement.size.x, placement.size.y, true);

        {
            juce::Graphics pictureContext (image);
            render (pictureContext);
        }

        picture = std::make_shared<const PixelPieces> (splitIntoPieces (image));
        cache.insert (placement.key, picture);
    }

    replay (g, *picture, placement.origin, placement.scale);
}

juce::AffineTransform toDevice (float scale)
{
    return juce::exactlyEqual (scale, 1.0f) ? juce::AffineTransform() : juce::AffineTransform::scale (scale);
}
} // namespace

PaintKey::PaintKey (CachedDrawing drawing)
{
    keyValues.push_back (static_cast<std::int32_t> (drawing));
}

PaintKey& PaintKey::add (int value)
{
    keyValues.push_back (value);
    return *this;
}

PaintKey& PaintKey::add (float value)
{
    keyValues.push_back (bitsOf (value));
    return *this;
}

PaintKey& PaintKey::add (juce::Colour colour)
{
    keyValues.push_back (static_cast<std::int32_t> (colour.getARGB()));
    return *this;
}

void paintThroughCache (juce::Graphics& g, juce::Rectangle<float> area, const PaintKey& key, const PathLayer& layer)
{
    const auto placement = placementOf (g, area, key);

    if (! placement.has_value())
    {
        const juce::Graphics::ScopedSaveState savedState (g);
        g.setFillType (layer.fill);

        if (layer.stroke.has_value())
            g.strokePath (layer.path, *layer.stroke);
        else
            g.fillPath (layer.path);

        return;
    }

    replayOrRender (g, *placement, [&] (juce::Graphics& pictureContext)
    {
        // As the context strokes: the outline is made in logical pixels, to the accuracy of the display scale.
        auto shape = layer.path;

        if (layer.stroke.has_value())
            layer.stroke->createStrokedPath (shape, layer.path, {}, placement->scale);

        auto fill = layer.fill;
        fill.transform = fill.transform.followedBy (toDevice (placement->scale))
                             .translated (static_cast<float> (-placement->origin.x), static_cast<float> (-placement->origin.y));
        pictureContext.setFillType (fill);
        pictureContext.fillPath (deviceOutline (shape, toDevice (placement->scale), placement->origin));
    });
}

void paintThroughCache (juce::Graphics& g, juce::Rectangle<float> area, const PaintKey& key,
                        const std::function<void (juce::Graphics&)>& paint)
{
    const auto placement = placementOf (g, area, key);

    if (! placement.has_value())
    {
        paint (g);
        return;
    }

    replayOrRender (g, *placement, [&] (juce::Graphics& pictureContext)
    {
        pictureContext.addTransform (juce::AffineTransform::scale (placement->scale)
                                         .translated (static_cast<float> (-placement->origin.x), static_cast<float> (-placement->origin.y)));
        paint (pictureContext);
    });
}

} // namespace Vorn::theme
