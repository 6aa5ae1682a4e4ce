#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// The platform's default sans-serif face at the given height, in the style "Bold" or "Regular".
juce::Font themeFont (float height, bool bold);

} // namespace Vorn::theme
