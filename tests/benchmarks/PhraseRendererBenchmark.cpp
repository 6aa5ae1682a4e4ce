/*
 * Times the rendering of one fixed 16-bar progression, once for each play style. The chords and
 * the settings are built before the timed loop, so only renderPhrase() and the reading of its
 * result are measured. Style name and note count are reported beside the time.
 */
#include "ChordVocabulary.h"
#include "PerformanceStyles.h"
#include "PhraseRenderer.h"
#include "PhraseRendererTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
    // Sixteen bars of a progression as the voicing engine leaves it: a bass and three or four upper
    // voices per chord, mostly a bar long, with half-bar chords at the phrase ends.
    std::vector<Vorn::Chord> sixteenBarProgression()
    {
        const std::vector<std::vector<int>> voicings { { 36, 55, 64, 72 }, { 45, 57, 64, 72 }, { 41, 57, 65, 72 },
                                                       { 43, 59, 67, 74 }, { 40, 55, 64, 71, 76 }, { 38, 57, 65, 72 } };
        std::vector<Vorn::Chord> chords;
        double start = 0.0;
        for (int bar = 0; bar < 16; ++bar)
        {
            // Bars 3, 7, 11 and 15 are split in two, which gives 12 + 4 * 2 = 20 chords.
            const bool split = bar % 4 == 3;
            for (int half = 0; half < (split ? 2 : 1); ++half)
            {
                const double length = split ? 2.0 : 4.0;
                // The chord count before the push serves as both index and voicing choice: chord 6
                // takes voicing 6 % 6 = 0 again. The last flag is true only for the second half of
                // a split bar.
                chords.push_back (VornTest::makeChord (static_cast<int> (chords.size()), start, length,
                                                       voicings[chords.size() % voicings.size()], split && half == 1));
                start += length;
            }
        }
        return chords;
    }

    void renderSixteenBars (benchmark::State& state)
    {
        const auto chords = sixteenBarProgression();
        Vorn::PhraseSettings settings;
        settings.playStyle = static_cast<int> (state.range (0));
        settings.toplineMode = Vorn::toplineSpark;
        settings.bassStyle = Vorn::bassPulse;
        settings.energyArc = Vorn::arcSwell;
        settings.motion = 0.7f;
        settings.feel = 0.6f;
        settings.lengthBars = 16;
        // A fixed seed gives every pass the same input.
        settings.seed = 1337;

        const Vorn::PhraseRenderer renderer;
        size_t notes = 0;
        for (auto _ : state)
        {
            auto phrase = renderer.renderPhrase (chords, settings);
            notes = phrase.size();
            benchmark::DoNotOptimize (phrase.data());
        }
        state.SetLabel (Vorn::playStyleName (settings.playStyle));
        state.counters["notes"] = static_cast<double> (notes);
    }
}

BENCHMARK (renderSixteenBars)->DenseRange (0, Vorn::numPlayStyles - 1)->Unit (benchmark::kMicrosecond);
