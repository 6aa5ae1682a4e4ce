#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <vector>

namespace Vorn::platform
{

// One soft shadow of a path, in logical pixels.
struct ShadowParameters
{
    juce::Colour colour;
    int radius = 0;            // how far the blur reaches beyond the (spread) shape
    juce::Point<int> offset;
    int spread = 0;            // grows the shape before blurring; negative shrinks it
};

// Shadows cast outside a path: render them before filling the path, whose fill also covers the one pixel
// they reach in under its edge.
class DropShadow
{
public:
    DropShadow (std::initializer_list<ShadowParameters> shadowsToDraw);

    void render (juce::Graphics& g, const juce::Path& path) const;

private:
    std::vector<ShadowParameters> shadows;
};

// Shadows cast inside a path from its edges, as if it were cut into the surface: render them after the fill.
class InnerShadow
{
public:
    InnerShadow (std::initializer_list<ShadowParameters> shadowsToDraw);

    void render (juce::Graphics& g, const juce::Path& path) const;

private:
    std::vector<ShadowParameters> shadows;
};

} // namespace Vorn::platform
