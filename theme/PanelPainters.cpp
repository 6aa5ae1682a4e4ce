/*
 * Paints panels and wells as stacks of layers, back to front, so the order of the calls decides
 * what stays visible. Fills and outlines are described as a PathLayer and go through
 * paintThroughCache under a key built by layerKey, while shadows and grain are drawn directly. A
 * layer whose colours depend on the arguments must add them to its key, or a panel would replay
 * another one's colours. Layers with fixed colours need only the size and corner.
 */
#include "PanelPainters.h"

#include "DevicePixelCache.h"
#include "GrainTexture.h"
#include "ShadowRenderer.h"
#include "ThemePalette.h"

namespace Vorn::theme
{
namespace
{
juce::Path roundedRectangle (juce::Rectangle<float> r, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (r, corner);
    return path;
}

juce::FillType verticalGradient (juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    return juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false);
}

// A stroke as drawRoundedRectangle draws it.
PathLayer outlineLayer (juce::Rectangle<float> r, float corner, float thickness, juce::FillType fill)
{
    return { roundedRectangle (r, corner), std::move (fill), juce::PathStrokeType (thickness) };
}

// The fills and strokes repeat unchanged from paint to paint, so each is replayed from cached pixels. A key holds
// the panel's size and corner and the colours of its layer; the area leaves room for strokes and antialiasing.
PaintKey layerKey (CachedDrawing layer, juce::Rectangle<float> r, float corner)
{
    // The position is not part of the key, so panels of equal size and corner share one wherever
    // they lie.
    return PaintKey (layer).add (r.getWidth()).add (r.getHeight()).add (corner);
}

juce::Rectangle<float> layerArea (juce::Rectangle<float> r)
{
    // The stroke reaching furthest out is the well's lip: 0.7 down plus half its 0.8 thickness
    // ends 1.1 below the rectangle, inside the 2 added here.
    return r.expanded (2.0f);
}
} // namespace

void paintPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool raised, bool accented, juce::Colour accent)
{
    // The shadow comes first so that the body covers the part of it lying under the panel.
    paintPanelShadow (g, r, corner);
    paintPanelBody (g, r, corner, raised, accented, accent);
}

void paintPanelShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    platform::DropShadow { { juce::Colour (0x88000000u), 10, { 0, 4 }, 0 },
                           { juce::Colour (0x50000000u), 2, { 0, 1 }, 0 } }
        .render (g, roundedRectangle (r, corner));
}

void paintPanelBody (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool raised, bool accented, juce::Colour accent)
{
    const auto panel = roundedRectangle (r, corner);
    auto top = raised ? fillDefault : juce::Colour (0xff1b1b1fu);
    auto bottom = raised ? fillPanelDark : juce::Colour (0xff16161au);

    if (accented)
    {
        // The tint is stronger at the top, 14% against 8% at the bottom. Both mixed colours enter
        // the fill's key below, so a changed accent is not served the old pixels.
        top = top.interpolatedWith (accent, 0.14f);
        bottom = bottom.interpolatedWith (accent, 0.08f);
    }

    paintThroughCache (g, layerArea (r), layerKey (CachedDrawing::panelFill, r, corner).add (top).add (bottom),
                       PathLayer { panel, verticalGradient (r, top, bottom), {} });

    // Laid over the fill but before the edge and rim, which are then drawn on top of the grain.
    fillWithGrain (g, panel, 0.225f);

    // The size is clamped because a panel narrower than 0.5 would otherwise get a negative width:
    // 0.3 would give -0.2.
    const juce::Rectangle<float> edge (r.getX() + 0.25f, r.getY() + 0.25f,
                                       std::max (r.getWidth() - 0.5f, 0.0f), std::max (r.getHeight() - 0.5f, 0.0f));
    paintThroughCache (g, layerArea (r), layerKey (CachedDrawing::panelEdge, r, corner),
                       outlineLayer (edge, corner, 0.9f, juce::Colour (0xcc0a0a0du)));

    // An accent takes precedence over raised. Without one the top of the rim is white at about 15%
    // when raised (0x26 of 0xff) and 7% when flat, fading to 3% at the bottom.
    const auto rimTop = accented ? accent.withAlpha (0.48f) : juce::Colour (raised ? 0x26ffffffu : 0x12ffffffu);
    const auto rimBottom = accented ? accent.withAlpha (0.14f) : juce::Colour (0x08ffffffu);
    const juce::ColourGradient rim (rimTop, r.getCentreX(), r.getY(), rimBottom, r.getCentreX(), r.getBottom(), false);
    // The rim lies 1 px inside the panel, so its corner is tightened to match, but not below 2: a
    // corner of 8 becomes 7.2, one of 2.5 becomes 2.
    paintThroughCache (g, layerArea (r), layerKey (CachedDrawing::panelRim, r, corner).add (rimTop).add (rimBottom),
                       outlineLayer (r.reduced (1.0f), std::max (corner - 0.8f, 2.0f), 0.9f, rim));
}

void paintInsetWell (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool accented, juce::Colour accent)
{
    const auto well = roundedRectangle (r, corner);

    // Must precede the fill: shifted 0.7 down, the upper line falls inside the well and is covered
    // by the opaque fill, while the lower one stays visible beneath it.
    paintThroughCache (g, layerArea (r), layerKey (CachedDrawing::wellLip, r, corner),
                       outlineLayer (r.translated (0.0f, 0.7f), corner, 0.8f, juce::Colour (0x18ffffffu)));

    paintThroughCache (g, layerArea (r), layerKey (CachedDrawing::wellFill, r, corner),
                       PathLayer { well, verticalGradient (r, juce::Colour (0xff0a0a0du), juce::Colour (0xff111115u)), {} });

    if (r.getWidth() > 26.0f && r.getHeight() > 16.0f)
        platform::InnerShadow { { juce::Colour (0xc8000000u), 6, { 0, 2 }, 0 } }.render (g, well);

    // This colour varies with the accent, so it is added to the key; the lip and fill above have
    // fixed colours.
    const auto edge = accented ? accent.withAlpha (0.45f) : juce::Colour (0xff282930u);
    paintThroughCache (g, layerArea (r), layerKey (CachedDrawing::wellEdge, r, corner).add (edge),
                       outlineLayer (r.reduced (0.5f), corner, 0.85f, edge));
}

} // namespace Vorn::theme
