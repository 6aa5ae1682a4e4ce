#pragma once

#include "ShadowCache.h"
#include "ShadowRenderer.h"

#include <memory>
#include <vector>

namespace Vorn::platform
{

// Renders the shadows of a shape whose path and parameters are already in device pixels: each shadow's
// mask is the shape grown by its spread (inverted for an inner shadow), blurred, moved by its offset and
// tinted; the shadows are laid over one another in order and the result is kept only outside the shape
// (drop, reaching one pixel under its edge) or inside it (inner).
std::shared_ptr<const RenderedShadow> rasteriseShadows (const juce::Path& shapeInPixels,
                                                       bool inner,
                                                       const std::vector<ShadowParameters>& shadowsInPixels);

} // namespace Vorn::platform
