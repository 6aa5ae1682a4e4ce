/*
 * Adds echo and then reverb to a block in place, both driven by one amount from 0 to 1. setAmount
 * only stores that amount; process reads it once, recomputes the reverb's parameters if it differs
 * from the one last applied, and scales the echo's feedback and level by it. The echo runs first,
 * so its repeats pass through the reverb as well. Until prepare has sized the delay lines, process
 * leaves the echo out.
 */
#include "SpaceEffect.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

// The softened echoes echoA and echoB keep their values here, so reset has to follow, as it does
// in SpaceEffect::prepare.
void PingPongEcho::prepare (double sampleRate)
{
    const int maximumDelay = static_cast<int> (1.2 * sampleRate);
    // The extra slot lets a tap of the full maximumDelay still reach an older sample instead of
    // the slot about to be written. At 48000 Hz a line has 57601 slots and the taps are 14880 and
    // 20160.
    delayA.assign (static_cast<size_t> (maximumDelay + 1), 0.0f);
    delayB.assign (static_cast<size_t> (maximumDelay + 1), 0.0f);
    writeIndex = 0;

    // At least one sample of delay even for a rate too low to hold the echo times.
    tapA = std::max (1, std::min (static_cast<int> (0.31 * sampleRate), maximumDelay));
    tapB = std::max (1, std::min (static_cast<int> (0.42 * sampleRate), maximumDelay));
}

void PingPongEcho::reset()
{
    std::fill (delayA.begin(), delayA.end(), 0.0f);
    std::fill (delayB.begin(), delayB.end(), 0.0f);
    echoA = 0.0f;
    echoB = 0.0f;
    writeIndex = 0;
}

void PingPongEcho::process (juce::AudioBuffer<float>& buffer, float feedback, float mix)
{
    // The index arithmetic divides by this length and channel 0 must exist, so the caller checks
    // isPrepared and the channel count first.
    const int length = lineLength();
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float inLeft = left[i];
        const float inRight = right != nullptr ? right[i] : inLeft;
        const int w = writeIndex;

        // Adding length before the modulo keeps the index from going negative: with 57601 slots, w
        // = 0 and tapA = 14880, it reads slot 42721.
        const float readA = delayA[static_cast<size_t> ((length + w - tapA) % length)];
        const float readB = delayB[static_cast<size_t> ((length + w - tapB) % length)];
        // A one-pole low-pass dulls each repeat: a lone 1.0 read from the line gives 0.35, then
        // 0.2275 on the next sample.
        echoA += (readA - echoA) * 0.35f;
        echoB += (readB - echoB) * 0.35f;

        // Both echoes are updated before either line is written, so the crossing is symmetric.
        // Feedback has to stay below 1 for the repeats to die away; SpaceEffect passes at most
        // 0.46.
        delayA[static_cast<size_t> (w)] = echoB * feedback + inLeft;
        delayB[static_cast<size_t> (w)] = echoA * feedback + inRight;

        left[i] = inLeft + mix * echoA;

        if (right != nullptr)
            right[i] = inRight + mix * echoB;

        writeIndex = (w + 1) % length;
    }
}

void SpaceEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    // Parameters first, so that the sample rate settles the reverb's smoothing on them.
    applyAmount (amount.load());
    reverb.setSampleRate (sampleRate);
    echo.prepare (sampleRate);
    reset();
}

void SpaceEffect::reset()
{
    reverb.reset();
    echo.reset();
}

void SpaceEffect::setAmount (float newAmount)
{
    const float a = juce::jlimit (0.0f, 1.0f, newAmount);

    // The gap is measured from the stored amount, so a run of tiny moves still registers once
    // together they exceed 0.001.
    if (std::abs (a - amount.load()) > 0.001f)
        amount.store (a);
}

void SpaceEffect::applyAmount (float a)
{
    // Remembering the amount lets process skip this work while the knob rests. An amount of 0.5
    // gives room size 0.65, damping 0.475, wet 0.22, dry 0.92 and width 0.875.
    appliedAmount = a;
    reverbParameters.roomSize = 0.38f + 0.54f * a;
    reverbParameters.damping = 0.55f - 0.15f * a;
    reverbParameters.wetLevel = 0.44f * a;
    reverbParameters.dryLevel = 1.0f - 0.16f * a;
    reverbParameters.width = 0.75f + 0.25f * a;
    reverbParameters.freezeMode = 0.0f;
    reverb.setParameters (reverbParameters);
}

void SpaceEffect::process (juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    if (channels == 0 || n == 0)
        return;

    // One read per block: the whole block runs on one amount, however often the knob moves meanwhile.
    const float a = amount.load();

    if (! juce::exactlyEqual (a, appliedAmount))
        applyAmount (a);

    // At an amount of 0.5 the echo runs with feedback 0.34 and mix 0.11.
    if (echo.isPrepared() && a > 0.01f)
        echo.process (buffer, 0.22f + 0.24f * a, 0.22f * a);

    if (channels == 1)
        reverb.processMono (buffer.getWritePointer (0), n);
    else if (channels == 2)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
}

} // namespace Vorn
