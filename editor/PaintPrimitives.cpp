/*
 * Sets a colour, and for text a font, on the graphics context and then makes a single JUCE draw
 * call, so callers pass the look of each shape along with its place. The context keeps the last
 * colour and font after a helper returns; code that draws next has to set its own.
 */
#include "PaintPrimitives.h"

#include "ThemeFont.h"

namespace Vorn::paint
{

juce::Font font (float height, float kerning)
{
    return theme::themeFont (height, false).withExtraKerningFactor (kerning);
}

juce::Font boldFont (float height, float kerning)
{
    return theme::themeFont (height, true).withExtraKerningFactor (kerning);
}

juce::Colour whiteMixedToward (juce::Colour colour, float amount)
{
    // An amount of 0 gives 255 and 1 gives the channel itself: channel 55 at 0.35 becomes 255 -
    // 200 * 0.35 = 185. The amount has to stay within 0 to 1, because the cast doesn't clamp.
    const auto mix = [amount] (juce::uint8 channel)
    {
        return static_cast<juce::uint8> (juce::roundToInt (255.0f + (static_cast<float> (channel) - 255.0f) * amount));
    };

    return juce::Colour (mix (colour.getRed()), mix (colour.getGreen()), mix (colour.getBlue()), colour.getAlpha());
}

void drawLine (juce::Graphics& g, const juce::String& text, const juce::Font& textFont, juce::Colour colour,
               juce::Rectangle<float> area, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (textFont);
    g.drawText (text, area, justification, false);
}

void drawFittedLine (juce::Graphics& g, const juce::String& text, const juce::Font& textFont, juce::Colour colour,
                     juce::Rectangle<float> area, float minimumScale)
{
    g.setColour (colour);
    g.setFont (textFont);
    g.drawFittedText (text, area.toNearestIntEdges(), juce::Justification::centred, 1, minimumScale);
}

void paintReadoutBox (juce::Graphics& g, juce::Rectangle<float> box)
{
    fillRound (g, box, 5.0f, juce::Colour (0xff111216u));
    // The stroke is centred on its path, so an inset of 0.4 keeps nearly all of the 0.85 thickness
    // inside the box.
    outlineRound (g, box.reduced (0.4f), 5.0f, 0.85f, juce::Colour (0xff282930u));
}

void fillRound (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (r, corner);
}

void outlineRound (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.drawRoundedRectangle (r, corner, thickness);
}

} // namespace Vorn::paint
