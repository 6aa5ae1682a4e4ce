#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::artwork
{

constexpr int logoWidth = 312;
constexpr int logoHeight = 42;
constexpr int iconSide = 128;

// The header's logo: the chord mark and the VORN wordmark on a transparent ground.
juce::Image renderLogoLockup();

// The window icon: the chord mark on a dark rounded tile.
juce::Image renderAppIcon();

} // namespace Vorn::artwork
