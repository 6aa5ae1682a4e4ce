#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::paint
{

// themeFont with an extra kerning factor.
juce::Font font (float height, float kerning = 0.0f);
juce::Font boldFont (float height, float kerning = 0.0f);

// White moved channel by channel toward the colour by the amount, rounded.
juce::Colour whiteMixedToward (juce::Colour colour, float amount);

// One line of text, neither wrapped nor shortened with an ellipsis.
void drawLine (juce::Graphics& g, const juce::String& text, const juce::Font& textFont, juce::Colour colour,
               juce::Rectangle<float> area, juce::Justification justification);

// One line of text squeezed horizontally down to the minimum scale, in the area with its edges rounded
// to whole pixels.
void drawFittedLine (juce::Graphics& g, const juce::String& text, const juce::Font& textFont, juce::Colour colour,
                     juce::Rectangle<float> area, float minimumScale);

// The readout box of the header and the style panel: a dark chip with a faint outline.
void paintReadoutBox (juce::Graphics& g, juce::Rectangle<float> box);

// A filled rounded rectangle and the outline of a rounded rectangle.
void fillRound (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour);
void outlineRound (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness, juce::Colour colour);

} // namespace Vorn::paint
