#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// The horizontal slider: a thin track, its filled part up to the proportion and a grip thumb.
void paintLinearSlider (juce::Graphics& g, juce::Rectangle<float> track, float proportion,
                        bool hovered, bool pressed, float alpha);

// The rotary knob: a tick scale over a 270° arc, the cached body image and the pointer.
void paintKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion,
                bool hovered, bool pressed, float alpha);

} // namespace Vorn::theme
