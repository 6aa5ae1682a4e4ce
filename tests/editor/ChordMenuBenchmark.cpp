// Costs of the timeline's interaction that must stay imperceptible: building the chord menu (253 items
// in 14 menus), building and showing it, and a mouse move over the cards.
#include "ChordEditMenu.h"
#include "TimelineTestRig.h"
#include "WindowTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_BuildChordMenu (benchmark::State& state)
{
    VornTest::TimelineRig rig (VornTest::wholeBars (8));
    const auto chord = rig.processor.copyProgression()[3];

    for (auto _ : state)
    {
        // What the editor does before showing: suggestions, the flat or sharp choice, the menu.
        const auto menu = Vorn::buildChordEditMenu (chord, 3, 8, rig.processor.chordSuggestions(),
                                                    rig.processor.shouldUseFlats());
        benchmark::DoNotOptimize (menu.getNumItems());
    }
}
BENCHMARK (BM_BuildChordMenu)->Unit (benchmark::kMillisecond);

void BM_BuildAndShowChordMenu (benchmark::State& state)
{

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("needs an X display: run under xvfb-run");
        return;
    }

    VornTest::TimelineRig rig (VornTest::wholeBars (8));
    auto& editor = *rig.editor;
    VornTest::showInWindow (editor, { 40, 40 });
    VornTest::pumpFor (100);
    const auto at = editor.localPointToGlobal (VornTest::bodyOf (rig.card (3))).roundToInt();
    int slot = 3;

    for (auto _ : state)
    {
        editor.showChordEditMenu (slot, at);
        slot = 7 - slot; // a closed menu's own key is not shown again at once: alternate two cards

        state.PauseTiming();
        juce::PopupMenu::dismissAllActiveMenus();
        VornTest::pumpFor (5); // the dismissal reports before the next request
        state.ResumeTiming();
    }
}
BENCHMARK (BM_BuildAndShowChordMenu)->Unit (benchmark::kMillisecond)->Iterations (200);

void BM_TimelineMouseMove (benchmark::State& state)
{
    VornTest::TimelineRig rig (std::vector<double> (64, 1.0)); // 16 bars of one-beat cards
    float x = 20.0f;

    for (auto _ : state)
    {
        rig.move ({ x, 200.0f });
        x = x > 1100.0f ? 20.0f : x + 7.0f;
    }
}
BENCHMARK (BM_TimelineMouseMove)->Unit (benchmark::kMicrosecond);
} // namespace

// JUCE's GUI lives for the whole run and ends before the program's statics do.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
