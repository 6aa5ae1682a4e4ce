/*
 * Paints a round knob into a square transparent picture and keeps each result in a map, so a
 * repeated request costs one lookup. A request is clamped, turned into an integer key and rendered
 * on a miss. Painting runs from back to front, from the shadows to the sunken centre, and each
 * disc covers the middle of the one before, so the order of the calls shapes the result. The map
 * has no lock.
 */
#include "KnobImage.h"

#include "ShadowRenderer.h"

#include <cmath>
#include <map>

namespace Vorn::theme
{
namespace
{
juce::Rectangle<float> circleAround (float centre, float radius)
{
    return { centre - radius, centre - radius, radius * 2.0f, radius * 2.0f };
}

juce::Path circlePath (float centre, float radius)
{
    juce::Path path;
    path.addEllipse (circleAround (centre, radius));
    return path;
}

juce::ColourGradient gradient (juce::Colour from, float x1, float y1, juce::Colour to, float x2, float y2)
{
    return juce::ColourGradient (from, x1, y1, to, x2, y2, false);
}

juce::Image renderKnobBody (int diameter, bool active, int scale)
{
    // Sizes are in device pixels from here on. Diameter 40 at scale 2 gives g = 80, margin 29,
    // side 138, centre 69 and radius 40. The larger shadow's radius and offset add up to about
    // 0.33 of g, within the 0.36 margin.
    const auto g = static_cast<float> (diameter * scale);
    const auto margin = std::ceil (0.36f * g);
    const auto side = static_cast<int> (std::ceil (2.0f * margin + g));
    const auto o = static_cast<float> (side) * 0.5f;
    const auto radius = g * 0.5f;
    // Line widths and rims are written for scale 2, where k is 1; at scale 4 they double.
    const auto k = static_cast<float> (scale) * 0.5f;

    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics gc (image);

    platform::DropShadow { { juce::Colour (0xd0000000u), juce::roundToInt (0.22f * g), { 0, juce::roundToInt (0.11f * g) }, 0 },
                           { juce::Colour (0x90000000u), juce::roundToInt (0.06f * g), { 0, juce::roundToInt (0.03f * g) }, 0 } }
        .render (gc, circlePath (o, radius));

    gc.setColour (juce::Colour (0xf208080au));
    gc.fillEllipse (circleAround (o, radius + 2.2f * k));

    gc.setGradientFill (gradient (juce::Colour (active ? 0xff28292fu : 0xff222328u), o, o - radius,
                                  juce::Colour (0xff0e0e12u), o, o + radius));
    gc.fillEllipse (circleAround (o, radius));

    gc.setColour (juce::Colour (0x24ffffffu));
    gc.drawEllipse (circleAround (o, radius).reduced (0.8f * k), 1.3f * k);

    const auto cap = 0.8f * radius;
    gc.setColour (juce::Colour (0xe8070709u));
    gc.fillEllipse (circleAround (o, cap + 1.2f * k));
    gc.setGradientFill (gradient (juce::Colour (active ? 0xff34353du : 0xff2c2d34u), o - 0.25f * cap, o - cap,
                                  juce::Colour (0xff141418u), o + 0.25f * cap, o + cap));
    gc.fillEllipse (circleAround (o, cap));
    gc.setGradientFill (gradient (juce::Colour (active ? 0x55ffffffu : 0x3dffffffu), o, o - cap,
                                  juce::Colour (0x06ffffffu), o, o + cap));
    gc.drawEllipse (circleAround (o, cap).reduced (0.9f * k), 1.6f * k);

    const auto dimple = 0.5f * radius;
    gc.setColour (juce::Colour (0xd808080bu));
    gc.fillEllipse (circleAround (o, dimple + 1.2f * k));
    // Dark above and light below, the reverse of the cap, which makes the dimple look hollow.
    gc.setGradientFill (gradient (juce::Colour (0xff101014u), o, o - dimple,
                                  juce::Colour (active ? 0xff282930u : 0xff23242au), o, o + dimple));
    gc.fillEllipse (circleAround (o, dimple));

    // The floor of two logical pixels matters just below diameter 25: at 24 and scale 2, 3.84
    // becomes 4.
    platform::InnerShadow { { juce::Colour (0x98000000u),
                              static_cast<int> (std::max (0.08f * g, 2.0f * static_cast<float> (scale))),
                              { 0, juce::roundToInt (0.035f * g) }, 0 } }
        .render (gc, circlePath (o, dimple));

    gc.setGradientFill (gradient (juce::Colour (0x00ffffffu), o, o - dimple, juce::Colour (0x2affffffu), o, o + dimple));
    gc.drawEllipse (circleAround (o, dimple).reduced (0.6f * k), 1.2f * k);

    return image;
}
} // namespace

const juce::Image& knobImage (int diameter, bool active, int scale)
{
    static std::map<int, juce::Image> images;

    const auto clampedScale = juce::jlimit (2, 6, scale);
    const auto clampedDiameter = juce::jlimit (24, 140, diameter);
    // Scale and state take at most 6 * 2 + 1 = 13, below 16, so no two combinations share a key.
    const auto key = clampedDiameter * 16 + clampedScale * 2 + (active ? 1 : 0);

    if (const auto found = images.find (key); found != images.end())
        return found->second;

    // Map nodes stay put on later insertions, so references handed out earlier remain valid.
    return images.emplace (key, renderKnobBody (clampedDiameter, active, clampedScale)).first->second;
}

} // namespace Vorn::theme
