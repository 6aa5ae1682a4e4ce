#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn
{

// The geometry of one chord card on the timeline, rebuilt by the editor's layoutCards.
struct ChordCardLayout
{
    int slot = 0;
    juce::Rectangle<float> bounds;
    juce::Rectangle<float> lockBounds;
    juce::Rectangle<float> playBounds;
    juce::Rectangle<float> menuBounds;
    juce::Rectangle<float> edgeBounds; // empty for the last slot
};

} // namespace Vorn
