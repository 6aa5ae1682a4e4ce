#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// A 128 × 128 film grain of faint white and black specks, built once per process on the first call
// (message thread) and tiled at a low opacity over panels and backgrounds.
const juce::Image& grainTexture();

} // namespace Vorn::theme
