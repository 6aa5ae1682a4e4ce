// libFuzzer target: arbitrary bytes as a saved state for one long-lived processor. After each input the
// processor must hold settings its consumers can use, play a few blocks, and save a state that restores
// to itself.

#include "VornAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace Vorn;

namespace
{
constexpr int blockSize = 512;

// Holds what has to outlive a single input: JUCE's message thread, the processor and the buffer it
// plays into.
struct Harness
{
    Harness()
    {
        // The block size given here is also the length of the audio buffer, so each processBlock
        // call gets as many samples as were announced.
        processor.prepareToPlay (44100.0, blockSize);
        processor.setPlaying (true);
    }

    // Members are built in declaration order, so JUCE's message manager exists before the
    // processor is constructed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    VornAudioProcessor processor;
    juce::AudioBuffer<float> audio { 2, blockSize };
};

// Aborts rather than returns, because libFuzzer treats an abort as a crash and keeps the input.
// Unlike assert, it also works in builds with NDEBUG.
void require (bool condition, const char* what)
{
    if (! condition)
    {
        fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}

bool isKnob (float value) { return std::isfinite (value) && value >= 0.0f && value <= 1.0f; }
// Both ends are included, which is why the callers pass a count minus one as the highest value.
bool inRange (int value, int lowest, int highest) { return value >= lowest && value <= highest; }

// Runs before any block is played, so a bad value is reported by its name instead of showing up
// later as a fault in the playback code.
void requireUsableSettings (const VornAudioProcessor& p)
{
    require (inRange (p.key.load(), 0, numKeys - 1), "key");
    require (inRange (p.scale.load(), 0, numScaleModes - 1), "scale");
    require (inRange (p.mood.load(), 0, numMoods - 1), "mood");
    require (inRange (p.phrasing.load(), 0, numPhrasings - 1), "phrasing");
    require (inRange (p.lengthBars.load(), minLengthBars, maxLengthBars), "lengthBars");
    require (inRange (p.playStyle.load(), 0, numPlayStyles - 1), "playStyle");
    require (inRange (p.arpPattern.load(), 0, numArpPatterns - 1), "arpPattern");
    require (inRange (p.bassStyle.load(), 0, numBassStyles - 1), "bassStyle");
    require (inRange (p.toplineMode.load(), 0, numToplineModes - 1), "toplineMode");
    require (inRange (p.energyArc.load(), 0, numEnergyArcs - 1), "energyArc");
    require (inRange (p.octaveShift.load(), -2, 2), "octaveShift");
    require (isKnob (p.spice.load()) && isKnob (p.spread.load()) && isKnob (p.space.load())
                 && isKnob (p.motion.load()) && isKnob (p.feel.load()), "a knob");
    // A beat lasts 60 / bpm seconds, so only a finite tempo above zero gives it a usable length.
    require (std::isfinite (p.bpm.load()) && p.bpm.load() > 0.0, "bpm");
}

void playBlocks (Harness& h, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // A new buffer for each block, so events from the block before are neither fed back in nor
        // checked twice.
        juce::MidiBuffer midi;
        h.processor.processBlock (h.audio, midi);

        for (const auto event : midi)
            require (event.samplePosition >= 0 && event.samplePosition < blockSize, "MIDI outside the block");

        // The same audio buffer is passed again without being cleared, so the second block
        // receives the first one's output as its input.
        for (int channel = 0; channel < h.audio.getNumChannels(); ++channel)
            for (int s = 0; s < blockSize; ++s)
                require (std::isfinite (h.audio.getSample (channel, s)), "audio not finite");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// Settings restored by one input are still in place when the next arrives, so a result can depend
// on the inputs before it.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One processor for the whole run, as a host keeps one instance; never destroyed.
    static Harness& harness = *new Harness();
    auto& processor = harness.processor;

    // The processor takes the size as an int, so a larger size is capped at the int maximum
    // instead of turning negative.
    const auto bytes = static_cast<int> (std::min<std::size_t> (size, std::numeric_limits<int>::max()));
    processor.setStateInformation (data, bytes);
    requireUsableSettings (processor);
    // Holds for every input, including empty or unreadable bytes: the processor must still have
    // chords to play.
    require (! processor.progression.empty(), "no progression");
    playBlocks (harness, 2);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // The first save is the reference, not the fuzzer's bytes, which need not be a valid state.
    // Comparing two saves byte for byte exposes a value that changes on its way through restoring.
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock savedAgain;
    processor.getStateInformation (savedAgain);
    require (saved == savedAgain, "a saved state does not restore to itself");
    return 0;
}
