// The panel, well and knob painters replay cached pixels; these tests hold them to the straightforward drawing
// that the painters' steps describe, painted straight into the context.
#include "GrainTexture.h"
#include "KnobImage.h"
#include "PanelPainters.h"
#include "ShadowRenderer.h"
#include "SliderPainters.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;
using Vorn::platform::DropShadow;
using Vorn::platform::InnerShadow;

juce::Path roundedRectangle (juce::Rectangle<float> r, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (r, corner);
    return path;
}

// The order matters, since each step paints over the one before: shadows, body gradient, grain,
// dark edge, then the light rim inside it.
void straightforwardPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool raised, bool accented, juce::Colour accent)
{
    const auto panel = roundedRectangle (r, corner);
    DropShadow { { juce::Colour (0x88000000u), 10, { 0, 4 }, 0 }, { juce::Colour (0x50000000u), 2, { 0, 1 }, 0 } }.render (g, panel);

    auto top = raised ? fillDefault : juce::Colour (0xff1b1b1fu);
    auto bottom = raised ? fillPanelDark : juce::Colour (0xff16161au);

    if (accented)
    {
        // The accent tints the top more than the bottom, 14 against 8 percent, and the gradient
        // below blends between the two.
        top = top.interpolatedWith (accent, 0.14f);
        bottom = bottom.interpolatedWith (accent, 0.08f);
    }

    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillPath (panel);

    {
        const juce::Graphics::ScopedSaveState savedState (g);
        // At this opacity the tiled grain changes no pixel, as the FillWithGrain test shows, but
        // the step stays in the reference so that it follows the full drawing.
        g.setTiledImageFill (grainTexture(), 0, 0, 0.225f);
        g.fillRoundedRectangle (r, corner);
    }

    g.setColour (juce::Colour (0xcc0a0a0du));
    // Moves the edge in by a quarter pixel on each side: a width of 60 becomes 59.5. The clamp
    // keeps a rectangle narrower than half a pixel from getting a negative size.
    g.drawRoundedRectangle ({ r.getX() + 0.25f, r.getY() + 0.25f, std::max (r.getWidth() - 0.5f, 0.0f), std::max (r.getHeight() - 0.5f, 0.0f) },
                            corner, 0.9f);

    // The rim fades downwards. An accent goes from 0.48 to 0.14 opacity; without one, white starts
    // stronger on a raised panel than on a flat one and ends the same on both.
    const auto rimTop = accented ? accent.withAlpha (0.48f) : juce::Colour (raised ? 0x26ffffffu : 0x12ffffffu);
    const auto rimBottom = accented ? accent.withAlpha (0.14f) : juce::Colour (0x08ffffffu);
    g.setGradientFill (juce::ColourGradient (rimTop, r.getCentreX(), r.getY(), rimBottom, r.getCentreX(), r.getBottom(), false));
    // The rim sits one pixel inside the panel, so its corner is smaller too: 10 becomes 9.2, and
    // it never goes below 2.
    g.drawRoundedRectangle (r.reduced (1.0f), std::max (corner - 0.8f, 2.0f), 0.9f);
}

void straightforwardWell (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool accented, juce::Colour accent)
{
    const auto well = roundedRectangle (r, corner);

    g.setColour (juce::Colour (0x18ffffffu));
    // Drawn before the body and 0.7 lower. The opaque gradient then covers what falls inside the
    // well, which leaves mainly a light lip under the lower edge.
    g.drawRoundedRectangle (r.translated (0.0f, 0.7f), corner, 0.8f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0a0du), r.getX(), r.getY(), juce::Colour (0xff111115u), r.getX(), r.getBottom(), false));
    g.fillPath (well);

    // Both limits are exclusive: a well of 26 by 40 gets no inner shadow, one of 27 by 17 does.
    if (r.getWidth() > 26.0f && r.getHeight() > 16.0f)
        InnerShadow { { juce::Colour (0xc8000000u), 6, { 0, 2 }, 0 } }.render (g, well);

    g.setColour (accented ? accent.withAlpha (0.45f) : juce::Colour (0xff282930u));
    // Inset by 0.5 with a width of 0.85, the line covers 0.075 to 0.925 inside the edge and so
    // stays within the bounds.
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 0.85f);
}

// The largest difference of any channel at any pixel.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // No channel can differ by more than 255, so 256 marks images of different size and fails any
    // comparison with a small tolerance.
    if (a.getBounds() != b.getBounds())
        return 256;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    int largest = 0;

    // Compares four raw bytes per pixel, so both images must use a 32-bit format with the same
    // channel order.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            for (int channel = 0; channel < 4; ++channel)
                largest = std::max (largest, std::abs (first.getPixelPointer (x, y)[channel] - second.getPixelPointer (x, y)[channel]));

    return largest;
}

// Maps 0 to 1 onto a sweep of 270 degrees: 0 gives -135 degrees, 0.5 gives 0 and 1 gives 135.
float scaleAngle (float t)
{
    return t * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi;
}

// Angles run clockwise from straight up. The cosine is subtracted because y grows downwards: angle
// 0 at radius 10 around 50, 50 gives 50, 40.
juce::Point<float> onScale (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void straightforwardKnob (juce::Graphics& g, juce::Rectangle<float> r, float proportion, bool hovered, bool pressed, float alpha)
{
    const auto p = juce::jlimit (0.0f, 1.0f, proportion);
    const auto centre = r.getCentre();
    const auto d = std::min (r.getWidth(), r.getHeight());
    // The ticks start on this radius, about 0.403 of the diameter, or 25 for a knob of 62.
    const auto ring = 0.72f * 0.56f * d;
    const auto large = d >= 64.0f;
    const auto divisions = large ? 20 : 16;
    const auto majorEvery = large ? 5 : 4;

    // The end is included, so there are 17 ticks on a small knob and 21 on a large one.
    for (int i = 0; i <= divisions; ++i)
    {
        const auto t = static_cast<float> (i) / static_cast<float> (divisions);
        // The small margin keeps a tick that equals the value lit despite rounding. At 0.4 the
        // large knob lights tick 8 of 20, which is exactly 0.4, and the small one stops at tick 6
        // of 16, 0.375. A value of 0.003 or less lights nothing, not even the first tick.
        const auto lit = t <= p + 0.004f && p > 0.003f;
        // Every fourth of 16 and every fifth of 20 both give major ticks at the quarters of the
        // scale.
        const auto major = i % majorEvery == 0;
        const auto angle = scaleAngle (t);
        const auto colour = lit ? (major ? 0xfff2f3f7u : 0xffb8bbc4u) : (major ? 0xff727580u : 0xff474952u);
        g.setColour (juce::Colour (colour).withMultipliedAlpha (alpha));
        g.drawLine ({ onScale (centre, ring, angle), onScale (centre, (major ? 0.475f : 0.435f) * d, angle) }, major ? 1.25f : 0.9f);
    }

    g.setColour (juce::Colour (0xff686b75u).withMultipliedAlpha (0.85f * alpha));
    // This dot can lie outside the bounds: for a diameter of 62 its top is 32.45 above the centre,
    // while the bounds end at 31. A cached area limited to the bounds would cut it off.
    g.fillEllipse ({ centre.x - 0.8f, centre.y - 0.475f * d - 3.0f, 1.6f, 1.6f });
    g.drawLine (centre.x, centre.y + ring + 0.5f, centre.x, centre.y + 0.435f * d - 0.5f, 1.0f);

    // The body image is made at a whole scale from 2 to 6, so factors of 1, 1.5 and 2 all use the
    // image for 2.
    const auto scale = juce::jlimit (2, 6, static_cast<int> (std::ceil (g.getInternalContext().getPhysicalPixelScaleFactor())));
    const auto& body = knobImage (juce::roundToInt (0.72f * d), hovered || pressed, scale);
    // The logical size comes from the image itself, so it stays right whatever size the image has
    // around the rounded diameter.
    const auto z = static_cast<float> (body.getWidth()) / static_cast<float> (scale);

    {
        // Restores the resampling quality and opacity, which would otherwise carry over to the
        // pointer.
        const juce::Graphics::ScopedSaveState savedState (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (alpha);
        g.drawImage (body, { centre.x - z * 0.5f, centre.y - z * 0.5f, z, z }, juce::RectanglePlacement::stretchToFit);
    }

    juce::Path pointer;
    const auto angle = scaleAngle (p);
    pointer.startNewSubPath (onScale (centre, 0.27f * 0.72f * d, angle));
    pointer.lineTo (onScale (centre, 0.39f * 0.72f * d, angle));

    // The wider translucent stroke goes under the pointer, so it shows as a glow of about one
    // pixel on either side.
    if (hovered || pressed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.28f * alpha));
        g.strokePath (pointer, juce::PathStrokeType (3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colour (pressed ? 0xffffffffu : 0xffe8e9eeu).withMultipliedAlpha (alpha));
    g.strokePath (pointer, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Every painter is drawn twice, the second time from the cache, at the editor's sizes, at whole and fractional
// positions and at display scales of 1, 1.5 and 2.
struct Placement
{
    // In logical pixels; the scale turns them into device pixels.
    juce::Rectangle<float> bounds;
    float scale;
};

// Gives nine placements for each size: three positions times three scales.
std::vector<Placement> placements (std::initializer_list<juce::Point<float>> sizes)
{
    std::vector<Placement> all;

    for (auto size : sizes)
        for (auto at : { juce::Point<float> (20.0f, 20.0f), { 20.5f, 33.25f }, { 7.3f, 11.6f } })
            for (auto scale : { 1.0f, 1.5f, 2.0f })
                all.push_back ({ { at.x, at.y, size.x, size.y }, scale });

    return all;
}

juce::Image painted (const Placement& p, const std::function<void (juce::Graphics&)>& paint)
{
    // The 30 pixels added on the right and below leave room for shadows and for the parts of a
    // knob outside its bounds. Bounds from 20 to 380 give a width of 410.
    return paintImage (juce::roundToInt (p.bounds.getRight()) + 30, juce::roundToInt (p.bounds.getBottom()) + 30, paint, bgWindow, p.scale);
}

std::string describe (const Placement& p)
{
    return p.bounds.toString().toStdString() + " at scale " + std::to_string (p.scale);
}

void expectSameAsStraightforward (const Placement& p, const std::function<void (juce::Graphics&)>& optimised,
                                  const std::function<void (juce::Graphics&)>& straightforward)
{
    const auto expected = painted (p, straightforward);

    // One step of difference per channel is accepted in both rounds, so small rounding differences
    // pass while a missing or shifted layer does not.
    for (int paint = 0; paint < 2; ++paint)
        EXPECT_LE (largestDifference (painted (p, optimised), expected), 1) << describe (p) << ", paint " << paint;
}

TEST (CachedPainters, PanelsMatchTheStraightforwardDrawing)
{
    struct Style { bool raised, accented; juce::Colour accent; };
    // The accent is left empty where accented is false, because the reference does not read it
    // then.
    const Style styles[] = { { true, false, {} }, { false, false, {} }, { true, true, accentBlue } };

    for (const auto& p : placements ({ { 1100.0f, 120.0f }, { 360.0f, 200.0f }, { 60.0f, 24.0f } }))
        for (const auto& style : styles)
            expectSameAsStraightforward (p,
                                         [&] (juce::Graphics& g) { paintPanel (g, p.bounds, 10.0f, style.raised, style.accented, style.accent); },
                                         [&] (juce::Graphics& g) { straightforwardPanel (g, p.bounds, 10.0f, style.raised, style.accented, style.accent); });
}

TEST (CachedPainters, WellsMatchTheStraightforwardDrawing)
{
    // The last two sizes lie on either side of the inner shadow's limit, so a painter that used
    // another threshold would fail here.
    for (const auto& p : placements ({ { 1100.0f, 120.0f }, { 360.0f, 200.0f }, { 60.0f, 24.0f }, { 26.0f, 40.0f }, { 27.0f, 17.0f } }))
        for (auto accented : { false, true })
            expectSameAsStraightforward (p,
                                         [&] (juce::Graphics& g) { paintInsetWell (g, p.bounds, 6.0f, accented, recordRed); },
                                         [&] (juce::Graphics& g) { straightforwardWell (g, p.bounds, 6.0f, accented, recordRed); });
}

TEST (CachedPainters, KnobsMatchTheStraightforwardDrawing)
{
    // 62 and 40 use the scale with 16 divisions, 90 the one with 20.
    for (const auto& p : placements ({ { 62.0f, 62.0f }, { 90.0f, 90.0f }, { 40.0f, 40.0f } }))
        for (auto alpha : { 1.0f, 0.45f })
            for (auto hovered : { false, true })
                expectSameAsStraightforward (p,
                                             [&] (juce::Graphics& g) { paintKnob (g, p.bounds, 0.4f, hovered, false, alpha); },
                                             [&] (juce::Graphics& g) { straightforwardKnob (g, p.bounds, 0.4f, hovered, false, alpha); });
}

// Components paint with their origin moved by whole logical pixels.
TEST (CachedPainters, MatchUnderAMovedOrigin)
{
    const juce::Rectangle<float> r (20.0f, 20.0f, 360.0f, 200.0f);

    // Only whole scales are used: at 1.5 an origin of 13 would land on 19.5 device pixels.
    for (auto scale : { 1.0f, 2.0f })
    {
        const auto optimised = paintImage (500, 300, [&] (juce::Graphics& g)
        {
            g.setOrigin (13, 7);
            paintPanel (g, r, 13.0f, true, false, {});
            // The well lies inside the panel and the knob inside the well, so the later painters
            // blend over drawn content instead of a plain background.
            paintInsetWell (g, r.reduced (30.0f), 14.0f, false, {});
            paintKnob (g, { 200.0f, 100.0f, 62.0f, 62.0f }, 0.3f, false, false, 1.0f);
        }, bgWindow, scale);

        const auto straightforward = paintImage (500, 300, [&] (juce::Graphics& g)
        {
            g.setOrigin (13, 7);
            straightforwardPanel (g, r, 13.0f, true, false, {});
            straightforwardWell (g, r.reduced (30.0f), 14.0f, false, {});
            straightforwardKnob (g, { 200.0f, 100.0f, 62.0f, 62.0f }, 0.3f, false, false, 1.0f);
        }, bgWindow, scale);

        EXPECT_LE (largestDifference (optimised, straightforward), 1) << "scale " << scale;
    }
}

// The comparison itself sees a difference as small as one panel's accent.
TEST (CachedPainters, TellDifferentPanelsApart)
{
    const Placement p { { 20.0f, 20.0f, 360.0f, 200.0f }, 1.0f };
    const auto plain = painted (p, [&] (juce::Graphics& g) { paintPanel (g, p.bounds, 10.0f, true, false, {}); });
    const auto accented = painted (p, [&] (juce::Graphics& g) { paintPanel (g, p.bounds, 10.0f, true, true, accentBlue); });
    const auto flat = painted (p, [&] (juce::Graphics& g) { paintPanel (g, p.bounds, 10.0f, false, false, {}); });

    // These bounds are well above the tolerance of 1 used elsewhere, so replaying the wrong style
    // from the cache would fail those tests.
    EXPECT_GT (largestDifference (plain, accented), 10);
    EXPECT_GT (largestDifference (plain, flat), 3);
}
} // namespace
