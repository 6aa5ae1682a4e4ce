#include "VornAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Reports a block's cost as the fraction of real time one core spends on it.
void reportRealTimeFraction (benchmark::State& state)
{
    state.counters["realtime%"] = benchmark::Counter (blockSize / sampleRate / 100.0,
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}

struct PreparedProcessor
{
    PreparedProcessor()
    {
        processor.setHostSync (false);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process()
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    Vorn::VornAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

// The default progression playing through the default preset and SPACE.
void defaultProgression (benchmark::State& state)
{
    PreparedProcessor host;
    host.processor.setPlaying (true);

    for (auto _ : state)
        host.process();

    reportRealTimeFraction (state);
}

// 24 held notes on one preset: every voice of the preview synth sounding.
void fullPolyphony (benchmark::State& state)
{
    PreparedProcessor host;
    host.processor.setPreset (static_cast<int> (state.range (0)));
    host.process();

    for (int i = 0; i < 24; ++i)
        host.midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i * 2, (juce::uint8) 100), i);
    host.process();

    for (auto _ : state)
        host.process();

    reportRealTimeFraction (state);
}

// The SPACE effect's cost at its two ends, with the default progression playing.
void spaceAmount (benchmark::State& state)
{
    PreparedProcessor host;
    host.processor.setSpace (static_cast<float> (state.range (0)));
    host.processor.setPlaying (true);

    for (auto _ : state)
        host.process();

    reportRealTimeFraction (state);
}
} // namespace

BENCHMARK (defaultProgression)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullPolyphony)->ArgName ("preset")->DenseRange (0, 7)->Unit (benchmark::kMicrosecond);
BENCHMARK (spaceAmount)->ArgName ("space")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
