#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Vorn::theme
{

// The drawings that are replayed from cached device pixels.
enum class CachedDrawing
{
    panelFill,
    panelEdge,
    panelRim,
    wellLip,
    wellFill,
    wellEdge,
    knobBody
};

// Tells one cached drawing from another: what it is and every value that changes its pixels, other than
// where it sits (the display scale and the sub-pixel position are added by paintThroughCache).
class PaintKey
{
public:
    explicit PaintKey (CachedDrawing drawing);

    PaintKey& add (int value);
    PaintKey& add (float value);
    PaintKey& add (juce::Colour colour);

    const std::vector<std::int32_t>& values() const noexcept { return keyValues; }

private:
    std::vector<std::int32_t> keyValues;
};

// One fill or stroke of a path in logical pixels, as juce::Graphics draws it with this fill type.
struct PathLayer
{
    juce::Path path;
    juce::FillType fill;
    std::optional<juce::PathStrokeType> stroke; // none: the path is filled
};

// Draws the layer into g, within `area` (logical pixels), as g.fillPath or g.strokePath would, but renders it
// only at the first paint and then replays its device pixels from a cache of limited size. The pixels are the
// ones the direct drawing gives: the layer is flattened into the same device outline, and one layer composited
// onto a transparent picture and then onto the target gives what compositing it onto the target at once gives.
//
// The key must describe the layer relative to the area's top left. The context must only scale and translate
// (as component painting does), and its logical origin must sit at the device origin for the pixels to match
// exactly (elsewhere on a whole device pixel, they match within rounding).
void paintThroughCache (juce::Graphics& g, juce::Rectangle<float> area, const PaintKey& key, const PathLayer& layer);

// The same for any drawing of one layer, such as an image drawn with resampling; its pixels match a direct
// drawing within rounding.
void paintThroughCache (juce::Graphics& g, juce::Rectangle<float> area, const PaintKey& key,
                        const std::function<void (juce::Graphics&)>& paint);

} // namespace Vorn::theme
