#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace Vorn
{

// Two cross-fed delay lines: each line is fed by the other's softened echo, so repeats alternate sides.
class PingPongEcho
{
public:
    void prepare (double sampleRate);
    void reset();
    bool isPrepared() const { return ! delayA.empty(); }
    void process (juce::AudioBuffer<float>& buffer, float feedback, float mix);

    int lineLength() const { return static_cast<int> (delayA.size()); }
    int tapASamples() const { return tapA; }
    int tapBSamples() const { return tapB; }

private:
    std::vector<float> delayA, delayB;
    int writeIndex = 0;
    int tapA = 13230;
    int tapB = 17640;
    float echoA = 0.0f;
    float echoB = 0.0f;
};

// The SPACE knob's room: the ping-pong echo followed by JUCE's reverb.
// setAmount may be called from any thread; the audio thread picks the new amount up at its next block.
class SpaceEffect
{
public:
    void prepare (double newSampleRate, int maximumBlockSize);
    void reset();
    void setAmount (float newAmount);
    float getAmount() const { return amount.load(); }
    void process (juce::AudioBuffer<float>& buffer);

    // The parameters last handed to the reverb; read them on the audio thread or while audio is stopped.
    const juce::Reverb::Parameters& getReverbParameters() const { return reverbParameters; }
    const PingPongEcho& getEcho() const { return echo; }

private:
    void applyAmount (float a);

    double sampleRate = 44100.0;
    std::atomic<float> amount { 0.35f };
    float appliedAmount = 0.35f;
    juce::Reverb reverb;
    juce::Reverb::Parameters reverbParameters;
    PingPongEcho echo;
};

} // namespace Vorn
