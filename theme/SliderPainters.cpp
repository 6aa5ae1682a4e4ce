/*
 * Draws the slider and the knob from a proportion, the hover and press state and an alpha that
 * fades every part alike. Both clamp the proportion and derive their geometry from the given
 * rectangle, painting back to front. Most parts are plain vector calls; only the knob's body is an
 * image, fetched for a size, state and scale and replayed through the pixel cache. The knob's
 * ticks and pointer share scaleAngle and onScale, so the pointer stays aligned with the lit ticks.
 */
#include "SliderPainters.h"

#include "DevicePixelCache.h"
#include "KnobImage.h"

#include <cmath>

namespace Vorn::theme
{
namespace
{
// A value t in 0 … 1 sits at t × 270° clockwise from 7:30, measured from 12 o'clock.
float scaleAngle (float t)
{
    // Gives -135° for 0, 0° (straight up) for 0.5 and +135° for 1.
    return t * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi;
}

juce::Point<float> onScale (juce::Point<float> centre, float radius, float angle)
{
    // Sine goes with x, and cosine is subtracted from y, because angles start at 12 o'clock and y
    // grows downwards.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}
} // namespace

void paintLinearSlider (juce::Graphics& g, juce::Rectangle<float> r, float p, bool hovered, bool pressed, float alpha)
{
    const auto cy = r.getY() + r.getHeight() * 0.5f;
    const auto faded = [alpha] (juce::uint32 argb) { return juce::Colour (argb).withMultipliedAlpha (alpha); };
    const juce::Rectangle<float> trackBar (r.getX(), cy - 2.4f, r.getWidth(), 4.8f);

    g.setColour (faded (0xff09090cu));
    g.fillRoundedRectangle (trackBar, 2.4f);
    g.setColour (faded (0xff282930u));
    g.drawRoundedRectangle (trackBar, 2.4f, 0.8f);

    // Distance from the track's left end to the value; the thumb is centred on it.
    const auto fill = r.getWidth() * juce::jlimit (0.0f, 1.0f, p);

    // Close to zero no filled bar is drawn. On a track 200 wide, 0.5 gives a fill of 100 and a bar
    // from 1 to 100.
    if (fill > 1.5f)
    {
        g.setColour (juce::Colour (0xffd4d6dfu).withAlpha (0.75f).withMultipliedAlpha (alpha));
        g.fillRoundedRectangle ({ r.getX() + 1.0f, cy - 1.0f, std::max (fill - 1.0f, 1.5f), 2.0f }, 1.0f);
    }

    const auto lit = hovered || pressed;
    // Half the thumb's 10.5 × 15.5 size is taken off, which centres it on the value and on the
    // track.
    const auto tx = r.getX() + fill - 5.25f;
    const auto ty = cy - 7.75f;

    // A dark shape slightly larger and lower than the thumb; drawn first, it shows only as a
    // shadow around it.
    g.setColour (juce::Colours::black.withAlpha (0.75f).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle ({ tx - 0.6f, ty + 1.2f, 11.7f, 16.7f }, 2.8f);

    g.setGradientFill (juce::ColourGradient (faded (lit ? 0xff3c3e46u : 0xff303138u), tx, ty,
                                             faded (0xff17181cu), tx, ty + 15.5f, false));
    g.fillRoundedRectangle ({ tx, ty, 10.5f, 15.5f }, 2.6f);

    g.setColour (faded (lit ? 0x48ffffffu : 0x2affffffu));
    g.drawRoundedRectangle ({ tx + 0.4f, ty + 0.4f, 9.7f, 14.7f }, 2.6f, 0.85f);

    g.setColour (juce::Colours::white.withAlpha (0.92f).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle ({ r.getX() + fill - 0.75f, ty + 2.4f, 1.5f, 10.7f }, 0.75f);
}

void paintKnob (juce::Graphics& g, juce::Rectangle<float> r, float proportion, bool hovered, bool pressed, float alpha)
{
    const auto p = juce::jlimit (0.0f, 1.0f, proportion);
    const auto centre = r.getCentre();
    const auto d = std::min (r.getWidth(), r.getHeight());
    // Ticks start here, at about 0.40 d from the centre, and end at 0.435 d, or 0.475 d for major
    // ones. With d = 64 that is 25.8 to 27.8 or 30.4.
    const auto ring = 0.72f * 0.56f * d;

    const auto large = d >= 64.0f;
    // Both scales give five major ticks, at every quarter of the range: 20 / 5 and 16 / 4 are both
    // four intervals.
    const auto divisions = large ? 20 : 16;
    const auto majorEvery = large ? 5 : 4;

    for (int i = 0; i <= divisions; ++i)
    {
        const auto t = static_cast<float> (i) / static_cast<float> (divisions);
        // The small tolerance keeps a tick lit when rounding leaves p just below it. At 0.003 or
        // less no tick is lit, not even the first; at 0.5 with 16 divisions, ticks 0 to 8 are.
        const auto lit = t <= p + 0.004f && p > 0.003f;
        const auto major = i % majorEvery == 0;
        const auto angle = scaleAngle (t);
        const auto colour = lit ? (major ? 0xfff2f3f7u : 0xffb8bbc4u) : (major ? 0xff727580u : 0xff474952u);

        g.setColour (juce::Colour (colour).withMultipliedAlpha (alpha));
        g.drawLine ({ onScale (centre, ring, angle), onScale (centre, (major ? 0.475f : 0.435f) * d, angle) },
                    major ? 1.25f : 0.9f);
    }

    g.setColour (juce::Colour (0xff686b75u).withMultipliedAlpha (0.85f * alpha));
    g.fillEllipse ({ centre.x - 0.8f, centre.y - 0.475f * d - 3.0f, 1.6f, 1.6f });
    // A short mark at 6 o'clock, in the gap the 270° arc leaves open.
    g.drawLine (centre.x, centre.y + ring + 0.5f, centre.x, centre.y + 0.435f * d - 0.5f, 1.0f);

    // Rounded up to a whole scale and held to 2 … 6, so a display factor of 1.25 asks for a body
    // at 2.
    const auto scale = juce::jlimit (2, 6, static_cast<int> (std::ceil (g.getInternalContext().getPhysicalPixelScaleFactor())));
    const auto bodyDiameter = juce::roundToInt (0.72f * d);
    const auto active = hovered || pressed;
    const auto& body = knobImage (bodyDiameter, active, scale);
    // The image's width in pixels divided by its scale is its size in drawing units: 140 pixels at
    // scale 2 cover 70. It is centred on the knob.
    const auto z = static_cast<float> (body.getWidth()) / static_cast<float> (scale);
    const juce::Rectangle<float> bodyArea (centre.x - z * 0.5f, centre.y - z * 0.5f, z, z);

    // Resampling the body onto the display is the costly part of a knob, so its result is replayed.
    paintThroughCache (g, bodyArea, PaintKey (CachedDrawing::knobBody).add (bodyDiameter).add (active ? 1 : 0).add (scale).add (alpha),
                       [&] (juce::Graphics& c)
    {
        // Restores the opacity and resampling quality set below when the drawing ends. The alpha
        // is baked into the cached pixels, which is why it is part of the key.
        const juce::Graphics::ScopedSaveState savedState (c);
        c.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        c.setOpacity (alpha);
        c.drawImage (body, bodyArea, juce::RectanglePlacement::stretchToFit);
    });

    juce::Path pointer;
    const auto angle = scaleAngle (p);
    pointer.startNewSubPath (onScale (centre, 0.27f * 0.72f * d, angle));
    pointer.lineTo (onScale (centre, 0.39f * 0.72f * d, angle));

    if (hovered || pressed)
    {
        // The wider, faint stroke goes down first so that the pointer lies over its own glow.
        g.setColour (juce::Colours::white.withAlpha (0.28f * alpha));
        g.strokePath (pointer, juce::PathStrokeType (3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colour (pressed ? 0xffffffffu : 0xffe8e9eeu).withMultipliedAlpha (alpha));
    g.strokePath (pointer, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace Vorn::theme
