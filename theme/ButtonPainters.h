#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// Each painter draws nothing for empty bounds.

// The shadowed, gradient-filled rounded button; the whole button fades when disabled.
void paintThemeButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool accented, bool hovered,
                       juce::Colour accent, float cornerRadius, bool enabled);

// The round concave button of the transport and icon buttons, centred as a circle in the bounds.
void paintDishButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool active, bool hovered);

// The five face of a die.
void paintDiceIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

// An eight-toothed gear with a hub.
void paintGearIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

} // namespace Vorn::theme
