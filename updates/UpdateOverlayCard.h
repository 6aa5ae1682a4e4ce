#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn
{

// Where the update overlay's card, text column and three buttons lie for an overlay of the given size.
struct UpdateOverlayCard
{
    static constexpr float height = 196.0f;

    explicit UpdateOverlayCard (juce::Rectangle<int> overlayBounds);

    juce::Rectangle<float> bounds() const;
    bool contains (juce::Point<float> position) const;

    // A line box of the text column, at the given distance below the card's top.
    juce::Rectangle<int> textBox (float offsetFromTop, int boxHeight) const;

    // Button 0, 1 or 2 of the button row.
    juce::Rectangle<float> button (int index) const;

    // The progress bar at the given distance below the card's top.
    juce::Rectangle<float> progressBar (float offsetFromTop, float barHeight) const;

    float x = 0.0f, y = 0.0f, width = 0.0f;
};

} // namespace Vorn
