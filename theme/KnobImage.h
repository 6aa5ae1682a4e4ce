#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// The knob body (shadows, bezel, body, cap and dimple) for a body diameter in logical pixels, rendered at
// `scale` device pixels per logical pixel. Built once per (diameter 24 … 140, scale 2 … 6, active) and kept
// for the life of the process; message thread only.
const juce::Image& knobImage (int diameter, bool active, int scale);

} // namespace Vorn::theme
