/*
 * Checks a space effect that runs a two-line ping-pong echo and then JUCE's reverb, both driven by
 * one amount. The tests feed clicks or noise through the effect in blocks, or through the echo
 * alone, and compare sample positions and levels with values worked out by hand or with a
 * reference chain. The echo needs prepare before it can run, and it holds its contents while the
 * amount is very low. The amount may be set before or after prepare.
 */
#include "AllocationCounter.h"
#include "SpaceEffect.h"

#include <gtest/gtest.h>

using namespace Vorn;

namespace
{
// Delay of line A in samples: 0.31 s at 44100 Hz is 13671. Line B's 18522 is 0.42 s.
constexpr int tapA44100 = 13671;
constexpr int tapB44100 = 18522;

juce::AudioBuffer<float> impulse (int channels, int length, int channel = 0)
{
    juce::AudioBuffer<float> buffer (channels, length);
    // A new AudioBuffer of this kind has undefined contents, so it must be cleared before the
    // click is set.
    buffer.clear();
    buffer.setSample (channel, 0, 1.0f);
    return buffer;
}

// Each block points into the caller's buffer, so the effect works in place and nothing is copied.
// The last block may be shorter: 40000 samples make 78 blocks of 512 and one of 64.
void processInBlocks (SpaceEffect& effect, juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    juce::ScopedNoDenormals noDenormals;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        std::min (blockSize, buffer.getNumSamples() - start));
        effect.process (block);
    }
}

// Returns -1 when no sample exceeds the threshold, which cannot be mistaken for a position.
int firstSampleAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

// The amount-to-reverb mapping, restated for the reference chain. At 0.5 it gives room size 0.38 +
// 0.27 = 0.65 and dry level 1 - 0.08 = 0.92, as in the middle row of the table below.
juce::Reverb::Parameters mappedParameters (float a)
{
    juce::Reverb::Parameters p;
    p.roomSize = 0.38f + 0.54f * a;
    p.damping = 0.55f - 0.15f * a;
    p.wetLevel = 0.44f * a;
    p.dryLevel = 1.0f - 0.16f * a;
    p.width = 0.75f + 0.25f * a;
    p.freezeMode = 0.0f;
    return p;
}
} // namespace

TEST (SpaceEffect, ReverbParametersAtTheEdges)
{
    struct Case { float amount, roomSize, damping, wet, dry, width; };
    const Case cases[] = {
        { 0.0f, 0.38f, 0.55f, 0.0f, 1.0f, 0.75f },
        { 1.0f, 0.92f, 0.40f, 0.44f, 0.84f, 1.0f },
        { 0.5f, 0.65f, 0.475f, 0.22f, 0.92f, 0.875f },
    };

    for (const auto& c : cases)
    {
        SpaceEffect effect;
        effect.prepare (44100.0, 512);
        effect.setAmount (c.amount);

        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        // A silent block runs before the parameters are read, so they are the ones in force after
        // processing.
        effect.process (block);

        const auto& p = effect.getReverbParameters();
        EXPECT_FLOAT_EQ (p.roomSize, c.roomSize) << c.amount;
        EXPECT_FLOAT_EQ (p.damping, c.damping) << c.amount;
        EXPECT_FLOAT_EQ (p.wetLevel, c.wet) << c.amount;
        EXPECT_FLOAT_EQ (p.dryLevel, c.dry) << c.amount;
        EXPECT_FLOAT_EQ (p.width, c.width) << c.amount;
        EXPECT_EQ (p.freezeMode, 0.0f) << c.amount;
    }
}

// A step of 0.0005 is dropped and one of 0.002 is taken, so the threshold lies between them.
// Values outside 0..1 clamp to the nearer end, and NaN leaves the previous amount in place.
TEST (SpaceEffect, AmountIsClampedAndIgnoresTinyChanges)
{
    SpaceEffect effect;
    EXPECT_FLOAT_EQ (effect.getAmount(), 0.35f);

    effect.setAmount (0.5f);
    EXPECT_FLOAT_EQ (effect.getAmount(), 0.5f);
    effect.setAmount (0.5005f);
    EXPECT_FLOAT_EQ (effect.getAmount(), 0.5f);
    effect.setAmount (0.502f);
    EXPECT_FLOAT_EQ (effect.getAmount(), 0.502f);
    effect.setAmount (-3.0f);
    EXPECT_FLOAT_EQ (effect.getAmount(), 0.0f);
    effect.setAmount (7.0f);
    EXPECT_FLOAT_EQ (effect.getAmount(), 1.0f);
    effect.setAmount (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (effect.getAmount(), 1.0f);
}

TEST (SpaceEffect, SpaceZeroIsDryWithoutEcho)
{
    SpaceEffect effect;
    effect.setAmount (0.0f);
    effect.prepare (44100.0, 512);

    auto buffer = impulse (2, 40000);
    processInBlocks (effect, buffer);

    // Dry level 1 is JUCE's reverb gain of 2; wet 0 adds no tail, and no echo returns.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 2.0f);
    // Removes the dry click, so what remains must be exactly zero. The 40000 samples reach past
    // both taps and past their sum of 32193.
    buffer.setSample (0, 0, 0.0f);
    EXPECT_EQ (buffer.getMagnitude (0, 40000), 0.0f);
}

// The line length is 1.2 s plus one sample: 52920 + 1 at 44100 Hz and 57600 + 1 at 48000 Hz. A
// second prepare replaces the sizes of the first.
TEST (PingPongEcho, LinesAndTapsAt44100)
{
    PingPongEcho echo;
    EXPECT_FALSE (echo.isPrepared());

    echo.prepare (44100.0);
    EXPECT_EQ (echo.lineLength(), 52921);
    EXPECT_EQ (echo.tapASamples(), tapA44100);
    EXPECT_EQ (echo.tapBSamples(), tapB44100);

    echo.prepare (48000.0);
    EXPECT_EQ (echo.lineLength(), 57601);
    EXPECT_EQ (echo.tapASamples(), 14880);
    EXPECT_EQ (echo.tapBSamples(), 20160);
}

TEST (SpaceEffect, PrepareWithRateZeroRunsAt44100)
{
    SpaceEffect effect;
    effect.prepare (0.0, 0);
    EXPECT_EQ (effect.getEcho().lineLength(), 52921);
    EXPECT_EQ (effect.getEcho().tapASamples(), tapA44100);
    EXPECT_EQ (effect.getEcho().tapBSamples(), tapB44100);
}

// The click leaves line A on the left after 13671 samples, feeds line B and appears on the right
// at 32193, then on the left at 45864 and on the right at 64386. Each repeat is scaled by 0.35 *
// 0.46 = 0.161, so the first samples before the mix are 0.35, 0.05635, 0.00907 and 0.00146.
TEST (PingPongEcho, AClickOnTheLeftBouncesBetweenTheSides)
{
    PingPongEcho echo;
    echo.prepare (44100.0);

    // SPACE 1: feedback 0.46, echo mix 0.22.
    auto buffer = impulse (2, 70000);
    echo.process (buffer, 0.46f, 0.22f);

    const int first = tapA44100, second = tapA44100 + tapB44100, third = second + tapA44100, fourth = third + tapB44100;
    const float echoOfFirst = 0.35f;                                      // one-pole read of the click
    const float echoOfSecond = 0.35f * (echoOfFirst * 0.46f);            // the right line holds echoA x feedback
    const float echoOfThird = 0.35f * (echoOfSecond * 0.46f);
    const float echoOfFourth = 0.35f * (echoOfThird * 0.46f);

    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_EQ (buffer.getMagnitude (0, 1, first - 1), 0.0f);
    EXPECT_NEAR (buffer.getSample (0, first), 0.22f * echoOfFirst, 1.0e-7f);
    // The read filter keeps 0.65 of its previous output, so the sample after the echo is 0.65
    // times as loud.
    EXPECT_NEAR (buffer.getSample (0, first + 1), 0.22f * echoOfFirst * 0.65f, 1.0e-7f);

    EXPECT_EQ (buffer.getMagnitude (1, 0, second), 0.0f);
    EXPECT_NEAR (buffer.getSample (1, second), 0.22f * echoOfSecond, 1.0e-7f);

    // Compared with a small bound and not with zero, since the filter tail of the first echo may
    // still be fading.
    EXPECT_LT (std::abs (buffer.getSample (0, third - 1)), 1.0e-9f);
    EXPECT_NEAR (buffer.getSample (0, third), 0.22f * echoOfThird, 1.0e-7f);

    // The fourth repeat reads across the end of the lines.
    ASSERT_GT (fourth, echo.lineLength());
    EXPECT_LT (std::abs (buffer.getSample (1, fourth - 1)), 1.0e-9f);
    EXPECT_NEAR (buffer.getSample (1, fourth), 0.22f * echoOfFourth, 1.0e-8f);
}

TEST (PingPongEcho, MonoHearsLineAOnly)
{
    PingPongEcho echo;
    echo.prepare (44100.0);

    auto buffer = impulse (1, 40000);
    echo.process (buffer, 0.46f, 0.22f);

    // Line B gets the click too, but only comes back through line A a tapA later.
    EXPECT_NEAR (buffer.getSample (0, tapA44100), 0.22f * 0.35f, 1.0e-7f);
    EXPECT_LT (std::abs (buffer.getSample (0, tapB44100)), 1.0e-9f);
    EXPECT_NEAR (buffer.getSample (0, tapA44100 + tapB44100), 0.22f * 0.35f * (0.35f * 0.46f), 1.0e-7f);
}

// Builds the same chain by hand and expects matching samples. The reference runs over the whole
// length at once and the effect in blocks of 512, so the result must not depend on block size.
// Noise fills only the first 2000 samples, which leaves the echoes from 13671 on clear of the
// input.
TEST (SpaceEffect, EchoThenReverbInOrder)
{
    for (int channels : { 1, 2 })
    {
        constexpr float amount = 1.0f;
        SpaceEffect effect;
        effect.setAmount (amount);
        effect.prepare (44100.0, 512);

        juce::AudioBuffer<float> input (channels, 30000);
        juce::Random random (7);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < 2000; ++i)
                input.setSample (channel, i, random.nextFloat() - 0.5f);
        for (int channel = 0; channel < channels; ++channel)
            input.clear (channel, 2000, 28000);

        PingPongEcho echo;
        echo.prepare (44100.0);
        juce::Reverb reverb;
        // Parameters go in before the sample rate, because setting the rate makes JUCE's smoothed
        // gains jump to their targets. The other way round they would ramp at the start.
        reverb.setParameters (mappedParameters (amount));
        reverb.setSampleRate (44100.0);
        reverb.reset();

        juce::AudioBuffer<float> expected (input);
        echo.process (expected, 0.22f + 0.24f * amount, 0.22f * amount);
        if (channels == 1)
            reverb.processMono (expected.getWritePointer (0), 30000);
        else
            reverb.processStereo (expected.getWritePointer (0), expected.getWritePointer (1), 30000);

        juce::AudioBuffer<float> actual (input);
        processInBlocks (effect, actual);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < 30000; ++i)
                ASSERT_FLOAT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << channels << " " << i;
    }
}

TEST (SpaceEffect, LowSpaceFreezesTheEchoLinesUntilRaised)
{
    SpaceEffect effect;
    effect.setAmount (1.0f);
    effect.prepare (44100.0, 512);

    auto click = impulse (2, 5000);
    processInBlocks (effect, click);

    // At 0.01 the echo stage is off: the lines hold the click and the write position stands still.
    effect.setAmount (0.01f);
    // The silence is far longer than the 52921-sample line, so a write position that kept moving
    // would have overwritten the click.
    juce::AudioBuffer<float> silence (2, 200000);
    silence.clear();
    processInBlocks (effect, silence);
    EXPECT_LT (silence.getMagnitude (0, 100000, 100000), 1.0e-6f);

    effect.setAmount (1.0f);
    juce::AudioBuffer<float> after (2, 20000);
    after.clear();
    processInBlocks (effect, after);
    // The click had aged 5000 samples before the freeze, so it returns after the remaining 13671 -
    // 5000 = 8671. The threshold skips any faint reverb remainder.
    EXPECT_EQ (firstSampleAbove (after, 0, 1.0e-3f), tapA44100 - 5000);
}

TEST (SpaceEffect, ResetClearsTheEchoLines)
{
    SpaceEffect effect;
    effect.setAmount (1.0f);
    effect.prepare (44100.0, 512);

    auto click = impulse (2, 5000);
    processInBlocks (effect, click);
    effect.reset();

    juce::AudioBuffer<float> after (2, 40000);
    after.clear();
    processInBlocks (effect, after);
    // An exact zero on both channels means the reverb's tail is gone too, not just the echo, which
    // would have returned at sample 8671.
    EXPECT_EQ (after.getMagnitude (0, 40000), 0.0f);
}

TEST (SpaceEffect, BeforePrepareOnlyTheReverbRuns)
{
    SpaceEffect effect;
    effect.setAmount (1.0f);
    EXPECT_FALSE (effect.getEcho().isPrepared());

    auto buffer = impulse (2, 2048);
    processInBlocks (effect, buffer);
    for (int i = 0; i < 2048; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

TEST (SpaceEffect, LeavesUnusualLayoutsAlone)
{
    SpaceEffect effect;
    effect.setAmount (1.0f);
    effect.prepare (44100.0, 512);

    juce::AudioBuffer<float> none (0, 64);
    effect.process (none);
    juce::AudioBuffer<float> empty (2, 0);
    effect.process (empty);

    // Three channels: the echo works on the first two, the reverb is skipped, the third is untouched.
    auto buffer = impulse (3, 20000);
    buffer.setSample (2, 0, 1.0f);
    processInBlocks (effect, buffer);
    // The click stays at 1, where the reverb would have scaled it to 0.84 * 2 = 1.68, so this
    // shows the reverb was skipped.
    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_NEAR (buffer.getSample (0, tapA44100), 0.22f * 0.35f, 1.0e-7f);
    EXPECT_EQ (buffer.getSample (2, 0), 1.0f);
    EXPECT_EQ (buffer.getMagnitude (2, 1, 19999), 0.0f);
}

TEST (SpaceEffect, ProcessAllocatesNothing)
{
    SpaceEffect effect;
    effect.prepare (48000.0, 512);
    juce::AudioBuffer<float> stereo (2, 512), mono (1, 512);
    stereo.clear();
    mono.clear();
    stereo.setSample (0, 0, 1.0f);

    // Counting starts here, after prepare and after the buffers exist, so their allocations are
    // not included.
    const VornTest::CountAllocations allocations;
    for (int block = 0; block < 200; ++block)
    {
        // Jumping between 0.8 and 0 changes the reverb parameters and switches the echo on and off
        // from block to block, so those paths are counted too.
        effect.setAmount (block % 2 == 0 ? 0.8f : 0.0f);
        effect.process (stereo);
        effect.process (mono);
    }

    EXPECT_EQ (allocations.count(), 0);
}
