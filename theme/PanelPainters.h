#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// A raised panel: soft drop shadow, vertical gradient fill, film grain, dark edge and a highlight rim.
// The accent colour is used only when accented.
void paintPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize,
                 bool raised, bool accented, juce::Colour accent);

// paintPanel in its two steps, for callers that draw the shadow under another clip than the rest.
void paintPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize);
void paintPanelBody (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize,
                     bool raised, bool accented, juce::Colour accent);

// A well pressed into the surface: a light lower lip, a dark fill, an inner shadow (wells larger than
// 26 × 16 only) and an edge.
void paintInsetWell (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize,
                     bool accented, juce::Colour accent);

} // namespace Vorn::theme
