/*
 * Pins the state and the host-facing answers of a VornAudioProcessor: the values a new instance
 * starts with, its name, programs and buses, how prepareToPlay treats unusable arguments, which
 * output layouts it accepts, and when the style counts as plain sustain. The tests read and write
 * the public members directly and each works on a processor of its own, so they can run in any
 * order.
 */
#include "VornAudioProcessor.h"

#include <gtest/gtest.h>

using namespace Vorn;

TEST (ProcessorCore, DefaultsOfANewInstance)
{
    VornAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Vorn");
    EXPECT_EQ (processor.key.load(), 0);
    EXPECT_EQ (processor.scale.load(), 0);
    EXPECT_EQ (processor.mood.load(), 5);
    EXPECT_EQ (processor.phrasing.load(), 2);
    EXPECT_EQ (processor.lengthBars.load(), 8);
    EXPECT_FLOAT_EQ (processor.spice.load(), 0.45f);
    EXPECT_FLOAT_EQ (processor.spread.load(), 0.4f);
    EXPECT_FLOAT_EQ (processor.space.load(), 0.5f);
    EXPECT_EQ (processor.playStyle.load(), 1);
    EXPECT_EQ (processor.arpPattern.load(), 0);
    EXPECT_EQ (processor.bassStyle.load(), 0);
    EXPECT_EQ (processor.toplineMode.load(), 1);
    EXPECT_EQ (processor.energyArc.load(), 4);
    EXPECT_FLOAT_EQ (processor.motion.load(), 0.5f);
    EXPECT_FLOAT_EQ (processor.feel.load(), 0.45f);
    EXPECT_EQ (processor.octaveShift.load(), 0);
    EXPECT_DOUBLE_EQ (processor.bpm.load(), 92.0);
    EXPECT_TRUE (processor.hostSync.load());
    EXPECT_TRUE (processor.loopEnabled.load());
    EXPECT_FALSE (processor.playing.load());
    EXPECT_EQ (processor.previewSynth.currentPreset(), 6);
    // Slots count from 0, so -1 can stand for no slot in these three indices; the playhead below
    // uses -1.0 in the same way, as beats start at 0.
    EXPECT_EQ (processor.currentChordIndex.load(), -1);
    EXPECT_EQ (processor.queuedChordIndex.load(), -1);
    EXPECT_EQ (processor.auditionChordIndex.load(), -1);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), -1.0);
    EXPECT_EQ (processor.recordState.load(), recordIdle);
    EXPECT_DOUBLE_EQ (processor.sampleRate, 44100.0);
}

TEST (ProcessorCore, IdentityAndPrograms)
{
    VornAudioProcessor processor;

    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.5);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());

    // With a single program there is nothing to switch to, so the request must leave the index at
    // 0.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    EXPECT_EQ (processor.getBusCount (true), 0);
    // An ASSERT, because getBus returns null for an index that does not exist and the next lines
    // dereference it.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

TEST (ProcessorCore, PrepareWithZeroRateAndBlockFallsBack)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (0.0, 0);
    EXPECT_DOUBLE_EQ (processor.sampleRate, 44100.0);

    // Comparisons with NaN are false, so a guard written as rate <= 0 would let this one through
    // and spoil later timing arithmetic.
    processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_DOUBLE_EQ (processor.sampleRate, 44100.0);

    processor.prepareToPlay (48000.0, 256);
    EXPECT_DOUBLE_EQ (processor.sampleRate, 48000.0);
    processor.releaseResources();
}

TEST (ProcessorCore, PrepareWithZeroBlockMeasuresBlocksOfOne)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (0.0, 0);

    // With a block size of 1, one sample of work against one sample of real time is a full load.
    {
        // The timer reports when it goes out of scope, hence the inner braces. It claims one
        // sample, about 0.023 ms at 44100 Hz, while the sleep takes about 5 ms, some 220 times as
        // long, so the block must count as one overrun.
        juce::AudioProcessLoadMeasurer::ScopedTimer timer (processor.loadMeasurer, 1);
        juce::Thread::sleep (5);
    }
    EXPECT_GT (processor.loadMeasurer.getLoadAsProportion(), 0.0);
    EXPECT_EQ (processor.loadMeasurer.getXRunCount(), 1);
}

TEST (ProcessorCore, BusLayouts)
{
    VornAudioProcessor processor;

    struct Case { juce::AudioChannelSet output; bool supported; };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.output);
        // The input side is not examined.
        layout.inputBuses.add (juce::AudioChannelSet::create7point1());
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.output.getDescription();
    }

    EXPECT_FALSE (processor.isBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));
}

TEST (ProcessorCore, PlainSustainStyle)
{
    // The cases spell out the rule: playStyle and toplineMode must both be 0, and bassStyle 0 or
    // 1. Changing one of them beyond that is enough to answer false.
    struct Case { int playStyle, bassStyle, toplineMode; bool plain; };
    const Case cases[] = {
        { 0, 0, 0, true },
        { 0, 1, 0, true },
        { 0, 2, 0, false },
        { 0, 3, 0, false },
        { 0, 1, 1, false },
        { 1, 1, 0, false },
        { 5, 0, 0, false },
    };

    VornAudioProcessor processor;
    for (const auto& c : cases)
    {
        processor.playStyle = c.playStyle;
        processor.bassStyle = c.bassStyle;
        processor.toplineMode = c.toplineMode;
        EXPECT_EQ (processor.isPlainSustainStyle(), c.plain) << c.playStyle << c.bassStyle << c.toplineMode;
    }
}

TEST (ProcessorCore, FactoryCreatesAProcessor)
{
    // The factory hands over a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<VornAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getName(), "Vorn");
}
