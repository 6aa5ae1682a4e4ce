#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn
{

// The embedded logo lockup, decoded once through the image cache; an invalid image when the build carries
// no logo or it does not decode.
juce::Image headerLogo();

// Draws the logo 13 pixels high from x 18, centred on the line centreY; an invalid logo draws the
// product name in its place.
void paintHeaderLogo (juce::Graphics& g, float centreY, const juce::Image& logo);

} // namespace Vorn
