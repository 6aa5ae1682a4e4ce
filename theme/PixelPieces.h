#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

namespace Vorn::theme
{

// A picture in device pixels, split so that it replays quickly: long runs of one opaque colour become
// rectangles to fill, and the other pixels that hold anything become small images. Nothing of the picture's
// empty parts is kept. Positions are relative to the picture's top left.
struct PixelPieces
{
    struct Solid
    {
        juce::Rectangle<int> area;
        juce::Colour colour;
    };

    struct Piece
    {
        juce::Image image;
        juce::Point<int> topLeft;
    };

    std::vector<Solid> solids;
    std::vector<Piece> pieces; // never overlap a solid with anything but transparent pixels

    std::size_t bytes() const noexcept;
};

PixelPieces splitIntoPieces (const juce::Image& picture);

} // namespace Vorn::theme
