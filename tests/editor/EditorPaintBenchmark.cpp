// One whole-window paint into a software image, child components included: the default 8-bar progression,
// playing, the mouse over a card. The timer repaints the window 30 times a second, so this is the window's
// steady cost.
#include "EditorScenes.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_EditorPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = static_cast<float> (state.range (0));
    VornTest::EditorScene scene;
    scene.playAt (5.5);
    scene.editor->hoveredCard = 2;
    scene.settle();

    juce::Image image (juce::Image::ARGB, juce::roundToInt (1140.0f * scale), juce::roundToInt (660.0f * scale), true,
                       juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        scene.editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (600, 300));
    }
}
BENCHMARK (BM_EditorPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace
