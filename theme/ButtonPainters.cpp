/*
 * Draws the theme's buttons and icons as plain vector shapes, with every size taken from the
 * bounds passed in. The painters keep no state: hover, active and enabled arrive as arguments, and
 * the caller repaints when they change. Layers go from back to front, so the order of the fills
 * matters. Each painter leaves its last colour or gradient set on the graphics context.
 */
#include "ButtonPainters.h"

#include "ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace Vorn::theme
{
namespace
{
// Both gradient points share one x, so the colour changes with height only; the final false makes
// it linear rather than radial.
juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, float x, float topY, float bottomY)
{
    return juce::ColourGradient (top, x, topY, bottom, x, bottomY, false);
}

juce::Rectangle<float> circleAround (float cx, float cy, float radius)
{
    return { cx - radius, cy - radius, radius * 2.0f, radius * 2.0f };
}
} // namespace

void paintThemeButton (juce::Graphics& g, juce::Rectangle<float> r, bool accented, bool hovered,
                       juce::Colour accent, float corner, bool enabled)
{
    if (r.isEmpty())
        return;

    // Every layer multiplies its alpha by this factor, so a disabled button fades evenly, to 42
    // percent.
    const auto e = enabled ? 1.0f : 0.42f;
    const auto hot = hovered && enabled;

    // The dark plate reaches 1.1 beyond the button on each side, so a width of 40 becomes 42.2.
    // The corner radius grows by the same 1.1 to keep the two outlines parallel.
    g.setColour (juce::Colour (0xd809090cu).withMultipliedAlpha (e));
    g.fillRoundedRectangle ({ r.getX() - 1.1f, r.getY() - 1.1f,
                              std::max (r.getWidth() + 2.2f, 0.0f), std::max (r.getHeight() + 2.2f, 0.0f) },
                            corner + 1.1f);

    // Near-white accents would wash the body out; they stand for the default blue.
    const auto a = (accent == textPrimary || accent == textNearWhite) ? accentBlue : accent;

    auto top = juce::Colour (hot ? 0xff28292fu : 0xff212227u);
    auto bottom = juce::Colour (hot ? 0xff1c1d22u : 0xff18181cu);

    // The accent only tints the body, more at the top than at the bottom: 16 and 10 percent, or 22
    // and 15 when hovered.
    if (accented)
    {
        top = top.interpolatedWith (a, hovered ? 0.22f : 0.16f);
        bottom = bottom.interpolatedWith (a, hovered ? 0.15f : 0.10f);
    }

    g.setGradientFill (verticalGradient (top.withMultipliedAlpha (e), bottom.withMultipliedAlpha (e),
                                         r.getX(), r.getY(), r.getBottom()));
    g.fillRoundedRectangle (r, corner);

    // withAlpha replaces the alpha instead of scaling it, so the accented rim has to multiply the
    // fade in itself.
    const auto rimTop = accented ? a.withAlpha ((hovered ? 0.4f : 0.3f) * e)
                                 : juce::Colour (hot ? 0x2cffffffu : 0x18ffffffu).withMultipliedAlpha (e);
    const auto rimBottom = accented ? a.withAlpha (0.1f * e)
                                    : juce::Colour (0x06ffffffu).withMultipliedAlpha (e);

    g.setGradientFill (verticalGradient (rimTop, rimBottom, r.getCentreX(), r.getY(), r.getBottom()));
    // Half of the 0.85 line lies outside its path, so the 0.5 inset keeps the rim within the
    // bounds.
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 0.85f);
}

void paintDishButton (juce::Graphics& g, juce::Rectangle<float> r, bool active, bool hovered)
{
    if (r.isEmpty())
        return;

    // The circle takes the shorter side and is centred along the longer one: bounds of 40 by 30
    // give a diameter of 30, moved 5 to the right.
    const auto d = std::min (r.getWidth(), r.getHeight());
    const juce::Rectangle<float> s (r.getX() + (r.getWidth() - d) * 0.5f, r.getY() + (r.getHeight() - d) * 0.5f, d, d);
    const auto mx = s.getX() + d * 0.5f;

    // This faint ring sits 0.7 lower than the dark plate drawn next, which covers most of it and
    // leaves a light edge along the bottom. It must therefore come first.
    g.setColour (juce::Colour (0x16ffffffu));
    g.drawEllipse ({ s.getX() - 1.2f, s.getY() - 0.5f, std::max (d + 2.4f, 0.0f), std::max (d + 2.4f, 0.0f) }, 0.8f);

    g.setColour (juce::Colour (0xee08080bu));
    g.fillEllipse ({ s.getX() - 1.2f, s.getY() - 1.2f, d + 2.4f, d + 2.4f });

    g.setGradientFill (verticalGradient (juce::Colour (hovered ? 0xff2f3037u : 0xff26272du), juce::Colour (0xff121216u),
                                         mx, s.getY(), s.getY() + d));
    g.fillEllipse (s);

    // The bowl's gradient runs dark to light, opposite to the disc around it, which makes it look
    // sunken. A diameter of 30 gives a border of 3.3 and a bowl of 23.4.
    const auto k = 0.11f * d;
    const auto bowlSide = std::max (d - 2.0f * k, 0.0f);
    const juce::Rectangle<float> bowl (s.getX() + k, s.getY() + k, bowlSide, bowlSide);
    g.setGradientFill (verticalGradient (juce::Colour (0xff111115u), juce::Colour (hovered ? 0xff23242au : 0xff1d1e23u),
                                         mx, bowl.getY(), bowl.getBottom()));
    g.fillEllipse (bowl);

    g.setColour (juce::Colour (active ? 0x36ffffffu : 0x16ffffffu));
    g.drawEllipse ({ s.getX() + 0.5f, s.getY() + 0.5f, std::max (d - 1.0f, 0.0f), std::max (d - 1.0f, 0.0f) }, 0.8f);
}

void paintDiceIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    if (r.isEmpty())
        return;

    // The face is inset by 1 on each side because its 1.2 outline reaches 0.6 beyond the path. An
    // area of 20 gives a face of 18.
    const auto f = std::min (r.getWidth(), r.getHeight());
    const auto s = std::max (f - 2.0f, 0.0f);
    const juce::Rectangle<float> face (r.getX() + (r.getWidth() - f) * 0.5f + 1.0f,
                                       r.getY() + (r.getHeight() - f) * 0.5f + 1.0f, s, s);
    g.setColour (colour);
    g.drawRoundedRectangle (face, 2.4f, 1.2f);

    // On a face of 18 the pip radius is 1.53 and the corner pips sit 4.86 from the edges. Below a
    // face of 10 the radius stops shrinking at 0.85, so the pips stay visible.
    const auto pip = std::max (0.085f * s, 0.85f);
    const auto inset = 0.27f * s;
    const auto x = face.getX();
    const auto y = face.getY();

    for (const auto& centre : { juce::Point<float> (x + inset, y + inset),
                                juce::Point<float> (x + s - inset, y + inset),
                                juce::Point<float> (x + s * 0.5f, y + s * 0.5f),
                                juce::Point<float> (x + inset, y + s - inset),
                                juce::Point<float> (x + s - inset, y + s - inset) })
        g.fillEllipse (circleAround (centre.x, centre.y, pip));
}

void paintGearIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    if (r.isEmpty())
        return;

    // For a side of 20 the teeth reach 8.8 from the centre; half the 1.35 line brings that to
    // 9.475, still inside the area.
    const auto outer = 0.44f * std::min (r.getWidth(), r.getHeight());
    const auto inner = 0.74f * outer;
    const auto hub = 0.34f * outer;
    const auto cx = r.getCentreX();
    const auto cy = r.getCentreY();
    constexpr int points = 32;

    juce::Path teeth;

    for (int i = 0; i < points; ++i)
    {
        const auto t = static_cast<float> (i) * juce::MathConstants<float>::twoPi / static_cast<float> (points) - 0.2f;
        // Two outer points followed by two inner ones make one tooth and its gap, so 32 points
        // give eight teeth. The number of points must stay a multiple of four for the outline to
        // close evenly.
        const auto radius = (i % 4 < 2) ? outer : inner;
        const juce::Point<float> p (cx + radius * std::cos (t), cy + radius * std::sin (t));

        if (i == 0)
            teeth.startNewSubPath (p);
        else
            teeth.lineTo (p);
    }

    // Joins the last inner point to the first outer one; without it the flank of the first tooth
    // would be missing.
    teeth.closeSubPath();

    const juce::PathStrokeType stroke (1.35f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colour);
    g.strokePath (teeth, stroke);
    g.drawEllipse (circleAround (cx, cy, hub), 1.35f);
}

} // namespace Vorn::theme
