#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// A 128 × 128 film grain of faint white and black specks, built once per process on the first call
// (message thread) and tiled at a low opacity over panels and backgrounds.
const juce::Image& grainTexture();

// Fills the area with the grain tiled from (0, 0) at the opacity, giving the pixels that a tiled image fill of
// grainTexture() gives. At opacities where no speck can change a pixel, nothing is drawn at all.
void fillWithGrain (juce::Graphics& g, const juce::Path& area, float opacity);

} // namespace Vorn::theme
