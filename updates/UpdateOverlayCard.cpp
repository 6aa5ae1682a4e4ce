#include "UpdateOverlayCard.h"

namespace Vorn
{

UpdateOverlayCard::UpdateOverlayCard (juce::Rectangle<int> overlayBounds)
{
    const auto w = static_cast<float> (overlayBounds.getWidth());
    const auto h = static_cast<float> (overlayBounds.getHeight());

    width = std::min (w - 40.0f, 452.0f);
    x = (w - width) / 2.0f;
    y = (h - height) / 2.0f;
}

juce::Rectangle<float> UpdateOverlayCard::bounds() const
{
    return { x, y, width, height };
}

bool UpdateOverlayCard::contains (juce::Point<float> position) const
{
    return bounds().contains (position);
}

juce::Rectangle<int> UpdateOverlayCard::textBox (float offsetFromTop, int boxHeight) const
{
    return { static_cast<int> (x + 24.0f), static_cast<int> (y + offsetFromTop), static_cast<int> (width - 48.0f),
             boxHeight };
}

juce::Rectangle<float> UpdateOverlayCard::button (int index) const
{
    const auto buttonWidth = (width - 48.0f - 20.0f) / 3.0f;
    return { x + 24.0f + (buttonWidth + 10.0f) * static_cast<float> (index), y + 150.0f, buttonWidth, 30.0f };
}

juce::Rectangle<float> UpdateOverlayCard::progressBar (float offsetFromTop, float barHeight) const
{
    return { x + 24.0f, y + offsetFromTop, width - 48.0f, barHeight };
}

} // namespace Vorn
