// One whole-window paint into a software image, child components included: the default 8-bar progression,
// playing, the mouse over a card. The timer repaints the window 30 times a second, so this is the window's
// steady cost.
#include "EditorScenes.h"

#include <benchmark/benchmark.h>

namespace
{
template <typename Paint>
void paintRepeatedly (benchmark::State& state, Paint&& paint)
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
        paint (*scene.editor, g);
        benchmark::DoNotOptimize (image.getPixelAt (600, 300));
    }
}

void BM_EditorPaint (benchmark::State& state)
{
    paintRepeatedly (state, [] (Vorn::VornAudioProcessorEditor& editor, juce::Graphics& g) { editor.paintEntireComponent (g, true); });
}
BENCHMARK (BM_EditorPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// The parts: the editor's own drawing without its child components, and the timeline alone.
void BM_EditorOwnPaint (benchmark::State& state)
{
    paintRepeatedly (state, [] (Vorn::VornAudioProcessorEditor& editor, juce::Graphics& g) { editor.paint (g); });
}
BENCHMARK (BM_EditorOwnPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

void BM_TimelinePaint (benchmark::State& state)
{
    paintRepeatedly (state, [] (Vorn::VornAudioProcessorEditor& editor, juce::Graphics& g) { editor.paintTimeline (g); });
}
BENCHMARK (BM_TimelinePaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace
