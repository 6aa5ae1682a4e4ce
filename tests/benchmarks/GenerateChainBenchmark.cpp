/*
 * Times one whole generation of a 16-bar progression, for each pairing of four phrasings with two
 * spice levels. The four stages work on the same chord list, each taking over what the one before
 * left in it.
 */
#include "ChordGenerator.h"
#include "PhraseGenerator.h"
#include "VoicingEngine.h"

#include <benchmark/benchmark.h>

namespace
{
// What GENERATE runs under the processor's lock: layout, harmony, voicing, humanising.
void generateChain (benchmark::State& state)
{
    Vorn::GenerationSettings settings;
    settings.phrasing = static_cast<std::int32_t> (state.range (0));
    // The argument is a whole percentage: 45 becomes 0.45.
    settings.spice = static_cast<float> (state.range (1)) / 100.0f;
    settings.mood = 5;
    settings.lengthBars = 16;

    std::vector<Vorn::Chord> current;
    std::uint32_t seed = 1;

    for (auto _ : state)
    {
        // A new seed on each pass, so the time isn't that of a single phrase.
        settings.seed = seed++;
        auto chords = Vorn::PhraseGenerator::layoutPhrase (current, settings);
        Vorn::ChordGenerator::generateHarmony (chords, settings);
        Vorn::VoicingEngine::voiceChords (chords, settings.spread);
        Vorn::PhraseGenerator::humanizeChords (chords, settings);
        benchmark::DoNotOptimize (chords.data());
    }
}
} // namespace

BENCHMARK (generateChain)
    ->ArgNames ({ "phrasing", "spice%" })
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 45, 90 } })
    ->Unit (benchmark::kMicrosecond);
