// Paint costs of the theme's panels, wells and knobs on the software renderer. The editor repaints its
// whole window 30 times a second and every panel and well renders its shadows at each paint.
#include "PanelPainters.h"
#include "ShadowRenderer.h"
#include "SliderPainters.h"
#include "ThemePalette.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace Vorn::theme;

// The editor's panel sizes: the header strip, a settings panel and a small well or chip.
constexpr int panelSizes[][2] = { { 1100, 120 }, { 360, 200 }, { 60, 24 } };

struct Canvas
{
    juce::Image image;
    juce::Graphics g;
    juce::Rectangle<float> area;

    Canvas (int width, int height, float scale)
        : image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (width + 40) * scale),
                 juce::roundToInt (static_cast<float> (height + 40) * scale), true, juce::SoftwareImageType()),
          g (image),
          area (20.0f, 20.0f, static_cast<float> (width), static_cast<float> (height))
    {
        g.fillAll (bgWindow);
        g.addTransform (juce::AffineTransform::scale (scale));
    }
};

float scaleOf (const benchmark::State& state)
{
    return static_cast<float> (state.range (2)) / 100.0f;
}

void panelArguments (benchmark::internal::Benchmark* benchmark)
{
    for (const auto& size : panelSizes)
        for (int scale : { 100, 200 })
            benchmark->Args ({ size[0], size[1], scale });

    benchmark->ArgNames ({ "w", "h", "scale%" })->Unit (benchmark::kMicrosecond);
}

void BM_PaintPanel (benchmark::State& state)
{
    Canvas canvas (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), scaleOf (state));

    for (auto _ : state)
        paintPanel (canvas.g, canvas.area, 10.0f, true, false, {});
}
BENCHMARK (BM_PaintPanel)->Apply (panelArguments);

void BM_PaintInsetWell (benchmark::State& state)
{
    Canvas canvas (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), scaleOf (state));

    for (auto _ : state)
        paintInsetWell (canvas.g, canvas.area, 6.0f, false, {});
}
BENCHMARK (BM_PaintInsetWell)->Apply (panelArguments);

// The panel's two drop shadows alone, served from the shadow cache.
void BM_PanelDropShadow (benchmark::State& state)
{
    Canvas canvas (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), scaleOf (state));
    juce::Path path;
    path.addRoundedRectangle (canvas.area, 10.0f);
    const Vorn::platform::DropShadow shadow { { juce::Colour (0x88000000u), 10, { 0, 4 }, 0 },
                                              { juce::Colour (0x50000000u), 2, { 0, 1 }, 0 } };

    for (auto _ : state)
        shadow.render (canvas.g, path);
}
BENCHMARK (BM_PanelDropShadow)->Apply (panelArguments);

// The well's inner shadow alone, served from the shadow cache.
void BM_WellInnerShadow (benchmark::State& state)
{
    Canvas canvas (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), scaleOf (state));
    juce::Path path;
    path.addRoundedRectangle (canvas.area, 6.0f);
    const Vorn::platform::InnerShadow shadow { { juce::Colour (0xc8000000u), 6, { 0, 2 }, 0 } };

    for (auto _ : state)
        shadow.render (canvas.g, path);
}
BENCHMARK (BM_WellInnerShadow)->Apply (panelArguments);

// Black shadows whose alphas cycle through more combinations than the cache holds, so each paint renders afresh.
void BM_PanelDropShadowUncached (benchmark::State& state)
{
    Canvas canvas (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), scaleOf (state));
    juce::Path path;
    path.addRoundedRectangle (canvas.area, 10.0f);
    static juce::uint32 paints = 0;

    for (auto _ : state)
    {
        ++paints;
        const auto first = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40 + paints % 128));
        const auto second = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x20 + (paints / 128) % 128));
        Vorn::platform::DropShadow { { first, 10, { 0, 4 }, 0 }, { second, 2, { 0, 1 }, 0 } }.render (canvas.g, path);
    }
}
BENCHMARK (BM_PanelDropShadowUncached)->Apply (panelArguments);

void BM_PaintKnob (benchmark::State& state)
{
    const auto diameter = static_cast<int> (state.range (0));
    Canvas canvas (diameter, diameter, scaleOf (state));
    auto value = 0.0f;

    for (auto _ : state)
    {
        paintKnob (canvas.g, canvas.area, value, false, false, 1.0f);
        value = value > 1.0f ? 0.0f : value + 0.01f;
    }
}
BENCHMARK (BM_PaintKnob)->Args ({ 62, 0, 100 })->Args ({ 62, 0, 200 })->Args ({ 90, 0, 100 })
    ->ArgNames ({ "d", "", "scale%" })->Unit (benchmark::kMicrosecond);
} // namespace
