#include "PanelPainters.h"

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

void fillVertically (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillPath (path);
}
} // namespace

void paintPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool raised, bool accented, juce::Colour accent)
{
    const auto panel = roundedRectangle (r, corner);

    platform::DropShadow { { juce::Colour (0x88000000u), 10, { 0, 4 }, 0 },
                           { juce::Colour (0x50000000u), 2, { 0, 1 }, 0 } }
        .render (g, panel);

    auto top = raised ? fillDefault : juce::Colour (0xff1b1b1fu);
    auto bottom = raised ? fillPanelDark : juce::Colour (0xff16161au);

    if (accented)
    {
        top = top.interpolatedWith (accent, 0.14f);
        bottom = bottom.interpolatedWith (accent, 0.08f);
    }

    fillVertically (g, panel, r, top, bottom);

    {
        const juce::Graphics::ScopedSaveState savedState (g);
        g.setTiledImageFill (grainTexture(), 0, 0, 0.225f);
        g.fillRoundedRectangle (r, corner);
    }

    g.setColour (juce::Colour (0xcc0a0a0du));
    g.drawRoundedRectangle ({ r.getX() + 0.25f, r.getY() + 0.25f,
                              std::max (r.getWidth() - 0.5f, 0.0f), std::max (r.getHeight() - 0.5f, 0.0f) },
                            corner, 0.9f);

    const auto rimTop = accented ? accent.withAlpha (0.48f) : juce::Colour (raised ? 0x26ffffffu : 0x12ffffffu);
    const auto rimBottom = accented ? accent.withAlpha (0.14f) : juce::Colour (0x08ffffffu);
    g.setGradientFill (juce::ColourGradient (rimTop, r.getCentreX(), r.getY(), rimBottom, r.getCentreX(), r.getBottom(), false));
    g.drawRoundedRectangle (r.reduced (1.0f), std::max (corner - 0.8f, 2.0f), 0.9f);
}

void paintInsetWell (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool accented, juce::Colour accent)
{
    const auto well = roundedRectangle (r, corner);

    g.setColour (juce::Colour (0x18ffffffu));
    g.drawRoundedRectangle (r.translated (0.0f, 0.7f), corner, 0.8f);

    fillVertically (g, well, r, juce::Colour (0xff0a0a0du), juce::Colour (0xff111115u));

    if (r.getWidth() > 26.0f && r.getHeight() > 16.0f)
        platform::InnerShadow { { juce::Colour (0xc8000000u), 6, { 0, 2 }, 0 } }.render (g, well);

    g.setColour (accented ? accent.withAlpha (0.45f) : juce::Colour (0xff282930u));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 0.85f);
}

} // namespace Vorn::theme
