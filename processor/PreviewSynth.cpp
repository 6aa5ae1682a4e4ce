#include "PreviewSynth.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr double fallbackSampleRate = 44100.0;

float sine (double phase)
{
    return std::sin (twoPi * static_cast<float> (phase));
}

double wrapPhase (double phase)
{
    return phase - std::floor (phase);
}

// tan and tanh run for every voice and sample; these forms agree with the library functions to within
// float rounding at about a third of their cost.

// tan (pi x) for x in (0, 0.42]: the sine and cosine series, which converge fast on [0, 0.42 pi].
float tanHalfTurns (float x)
{
    const float t = juce::MathConstants<float>::pi * x;
    const float t2 = t * t;
    const float s = t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f + t2 * (-1.0f / 5040.0f
                     + t2 * (1.0f / 362880.0f + t2 * (-1.0f / 39916800.0f))))));
    const float c = 1.0f + t2 * (-0.5f + t2 * (1.0f / 24.0f + t2 * (-1.0f / 720.0f + t2 * (1.0f / 40320.0f
                     + t2 * (-1.0f / 3628800.0f + t2 * (1.0f / 479001600.0f))))));
    return s / c;
}

float softTanh (float x)
{
    const float e = std::exp (2.0f * juce::jlimit (-9.0f, 9.0f, x));
    return (e - 1.0f) / (e + 1.0f);
}

// Polynomial band-limited step: smooths the jump of a wrapping phase over one increment.
float blep (double phase, double increment)
{
    if (phase < increment)
    {
        const auto x = static_cast<float> (phase / increment);
        return 2.0f * x - x * x - 1.0f;
    }

    if (phase > 1.0 - increment)
    {
        const auto x = static_cast<float> ((phase - 1.0) / increment);
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

float saw (double phase, double increment)
{
    return static_cast<float> (2.0 * phase - 1.0) - blep (phase, increment);
}

float pulse (double phase, double increment, float width)
{
    const float naive = phase < width ? 1.0f : -1.0f;
    return naive + blep (phase, increment) - blep (wrapPhase (phase - width + 1.0), increment);
}

float triangle (double phase)
{
    return std::abs (static_cast<float> (2.0 * phase - 1.0));
}

struct LowPassCoefficients
{
    float g = 0.0f;
    float a1 = 1.0f;
};

// Trapezoidal (topology-preserving) state-variable low-pass.
struct StateVariableLowPass
{
    float ic1 = 0.0f;
    float ic2 = 0.0f;

    float process (float x, LowPassCoefficients c)
    {
        const float a2 = c.a1 * c.g;
        const float u = x - ic2;
        const float band = c.a1 * ic1 + a2 * u;
        const float low = ic2 + a2 * ic1 + a2 * c.g * u;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return low;
    }
};

struct StereoValue
{
    float left = 0.0f;
    float right = 0.0f;
};

struct Envelope
{
    float attack, decay, sustain, release;

    juce::ADSR::Parameters toParameters() const { return { attack, decay, sustain, release }; }
};

struct PresetTone
{
    Envelope amp;
    Envelope mod;
    float cutoffPerVelocity, cutoffOffset, cutoffKeyTracking;
    float resonance;
    double lfo1Rate, lfo2Rate;
};

constexpr PresetTone presetTones[numPreviewPresets] = {
    { { 0.007f, 2.8f, 0.24f, 0.78f }, { 0.002f, 0.5f, 0.04f, 0.28f }, 980.0f, 540.0f, 0.35f, 0.62f, 0.42, 1.15 },
    { { 0.28f, 1.4f, 0.84f, 1.25f }, { 0.55f, 1.8f, 0.55f, 1.2f }, 1150.0f, 620.0f, 0.45f, 0.78f, 0.42, 1.15 },
    { { 0.003f, 0.78f, 0.04f, 0.48f }, { 0.001f, 0.12f, 0.0f, 0.1f }, 2100.0f, 680.0f, 0.4f, 0.92f, 0.42, 1.15 },
    { { 0.005f, 1.95f, 0.08f, 0.95f }, { 0.001f, 0.52f, 0.0f, 0.45f }, 2400.0f, 1200.0f, 0.5f, 0.7f, 0.42, 1.15 },
    { { 0.004f, 1.75f, 0.24f, 0.58f }, { 0.001f, 0.42f, 0.06f, 0.28f }, 1900.0f, 1100.0f, 0.3f, 0.66f, 3.8, 1.15 },
    { { 0.36f, 0.9f, 0.88f, 1.1f }, { 0.5f, 1.1f, 0.72f, 0.95f }, 1250.0f, 780.0f, 0.45f, 0.82f, 4.8, 1.15 },
    { { 0.015f, 1.35f, 0.42f, 0.68f }, { 0.01f, 0.48f, 0.15f, 0.35f }, 820.0f, 560.0f, 0.25f, 0.74f, 0.65, 5.3 },
    { { 0.003f, 1.65f, 0.03f, 0.78f }, { 0.001f, 0.3f, 0.0f, 0.22f }, 2400.0f, 750.0f, 0.45f, 0.8f, 0.42, 1.15 },
};

struct PreviewSound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

class BoutiqueVoice : public juce::SynthesiserVoice
{
public:
    BoutiqueVoice (const std::atomic<int>& synthPreset, juce::int64 seed)
        : presetSource (synthPreset), random (seed)
    {
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override
    {
        return dynamic_cast<PreviewSound*> (sound) != nullptr;
    }

    void setEnvelopeSampleRate (double newRate)
    {
        ampEnv.setSampleRate (newRate);
        modEnv.setSampleRate (newRate);
    }

    void startNote (int midiNote, float noteVelocity, juce::SynthesiserSound*, int) override
    {
        setEnvelopeSampleRate (playbackRate());
        note = midiNote;
        frequency = juce::MidiMessage::getMidiNoteInHertz (midiNote, 440.0);
        velocity = juce::jlimit (0.15f, 1.0f, noteVelocity);

        const float spread = juce::jlimit (-0.48f, 0.48f, static_cast<float> (note - 60) / 48.0f);
        const float angle = (spread + 1.0f) * juce::MathConstants<float>::halfPi * 0.5f;
        panLeft = std::cos (angle);
        panRight = std::sin (angle);

        phase0 = 0.0;
        phase1 = random.nextDouble() * 0.15;
        phase2 = random.nextDouble() * 0.3;
        phase3 = random.nextDouble() * 0.45;
        lfo1Phase = (note % 12) * 0.08;
        lfo2Phase = random.nextDouble();

        elapsed = 0.0;
        decayFast = 1.0f;
        decaySlow = 1.0f;
        filter1 = {};
        filter2 = {};
        noiseState = 0.0f;

        notePreset = presetSource.load();

        if (notePreset >= 0 && notePreset < numPreviewPresets)
        {
            const auto& tone = presetTones[notePreset];
            ampEnv.setParameters (tone.amp.toParameters());
            modEnv.setParameters (tone.mod.toParameters());
            cutoffBase = velocity * tone.cutoffPerVelocity + tone.cutoffOffset
                         + (2.2f * static_cast<float> (frequency)) * tone.cutoffKeyTracking;
            resonance = tone.resonance;
            lfo1Rate = tone.lfo1Rate;
            lfo2Rate = tone.lfo2Rate;
        }

        dampingFactor = 1.0f / std::max (resonance, 0.5f);
        cachedCutoff = -1.0f;

        ampEnv.noteOn();
        modEnv.noteOn();
    }

    void stopNote (float, bool allowTailOff) override
    {
        if (allowTailOff)
        {
            ampEnv.noteOff();
            modEnv.noteOff();
            return;
        }

        clearCurrentNote();
        ampEnv.reset();
        modEnv.reset();
    }

    // The voice keeps its own sound while it fades out over 25 ms.
    void releaseQuickly()
    {
        auto parameters = ampEnv.getParameters();
        parameters.release = 0.025f;
        ampEnv.setParameters (parameters);
        ampEnv.noteOff();
        modEnv.noteOff();
    }

    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    using juce::SynthesiserVoice::renderNextBlock;

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int n) override
    {
        if (! isVoiceActive() || buffer.getNumChannels() == 0)
            return;

        rate = playbackRate();
        dt = 1.0 / rate;

        switch (notePreset)
        {
            case presetFeltPiano:     renderSamples<&BoutiqueVoice::feltPiano> (buffer, start, n); break;
            case presetAnalogJunoPad: renderSamples<&BoutiqueVoice::analogJunoPad> (buffer, start, n); break;
            case presetKalimbaPluck:  renderSamples<&BoutiqueVoice::kalimbaPluck> (buffer, start, n); break;
            case presetGlassCeleste:  renderSamples<&BoutiqueVoice::glassCeleste> (buffer, start, n); break;
            case presetTapeRhodes:    renderSamples<&BoutiqueVoice::tapeRhodes> (buffer, start, n); break;
            case presetBowedStrings:  renderSamples<&BoutiqueVoice::bowedStrings> (buffer, start, n); break;
            case presetLoFiCassette:  renderSamples<&BoutiqueVoice::loFiCassette> (buffer, start, n); break;
            case presetNylonHarp:     renderSamples<&BoutiqueVoice::nylonHarp> (buffer, start, n); break;
            default:                  renderSamples<&BoutiqueVoice::silence> (buffer, start, n); break;
        }
    }

private:
    using Formula = StereoValue (BoutiqueVoice::*) (float);

    double playbackRate() const
    {
        const double current = getSampleRate();
        return current > 0.0 ? current : fallbackSampleRate;
    }

    template <Formula formula>
    void renderSamples (juce::AudioBuffer<float>& buffer, int start, int n)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

        for (int i = start; i < start + n; ++i)
        {
            const float a = ampEnv.getNextSample();
            const float m = modEnv.getNextSample();

            if (! ampEnv.isActive())
            {
                clearCurrentNote();
                return;
            }

            elapsed += dt;
            decayFast *= 0.9965f;
            decaySlow *= 0.99975f;
            lfo1Phase = advanceLfo (lfo1Phase, lfo1Rate);
            lfo2Phase = advanceLfo (lfo2Phase, lfo2Rate);

            const auto value = (this->*formula) (m);
            const float gain = a * velocity;

            if (right != nullptr)
            {
                left[i] += value.left * gain;
                right[i] += value.right * gain;
            }
            else
            {
                left[i] += (value.left * gain + value.right * gain) * 0.5f;
            }
        }
    }

    double advanceLfo (double phase, double lfoRate) const
    {
        phase += lfoRate * dt;
        return phase >= 1.0 ? phase - 1.0 : phase;
    }

    float noise() { return 2.0f * random.nextFloat() - 1.0f; }

    StereoValue pan (float y) const { return { y * panLeft, y * panRight }; }

    // The tan is the costly part; a held envelope keeps the cutoff still, so the last result is reused.
    LowPassCoefficients lowPass (float cutoff)
    {
        const float sampleRate = static_cast<float> (rate);
        const float fc = cutoff < 80.0f ? 80.0f : std::min (cutoff, 0.42f * sampleRate);

        if (! juce::exactlyEqual (fc, cachedCutoff))
        {
            cachedCutoff = fc;
            const float g = tanHalfTurns (fc / sampleRate);
            cachedCoefficients = { g, 1.0f / (1.0f + g * (g + dampingFactor)) };
        }

        return cachedCoefficients;
    }

    StereoValue feltPiano (float m)
    {
        const double inc = frequency * dt;
        phase0 = wrapPhase (phase0 + inc);
        phase1 = wrapPhase (phase1 + 2.0012 * inc);
        phase2 = wrapPhase (phase2 + 3.0038 * inc);
        phase3 = wrapPhase (phase3 + 4.0075 * inc);
        noiseState += (noise() - noiseState) * 0.14f;

        const float x = sine (phase2) * m * 0.16f
                        + sine (phase0) * 0.72f
                        + sine (phase1) * (decaySlow * 0.34f + 0.1f)
                        + sine (phase3) * m * m * 0.07f
                        + noiseState * decayFast * decayFast * (velocity * 0.12f + 0.14f);
        const float y = softTanh (filter1.process (x, lowPass (velocity * 850.0f * m + cutoffBase)) * 1.15f) * 0.25f;
        return pan (y);
    }

    StereoValue analogJunoPad (float m)
    {
        const float lfo1 = sine (lfo1Phase);
        const float lfo2 = sine (lfo2Phase);
        const double fv = static_cast<double> (lfo1 * 0.0016f + 1.0f) * frequency;
        const double incA = fv * 1.0042 * dt;
        const double incB = fv * 0.9958 * dt;
        const double incC = fv * dt;
        phase0 = wrapPhase (phase0 + incA);
        phase1 = wrapPhase (phase1 + incB);
        phase2 = wrapPhase (phase2 + incC);
        phase3 = wrapPhase (phase3 + frequency * 0.5 * dt);

        const float sA = saw (phase0, incA);
        const float sB = saw (phase1, incB);
        const float pw = pulse (phase2, incC, lfo2 * 0.22f + 0.5f) * 0.26f;
        const float sub = note >= 48 ? (triangle (phase3) * 2.0f - 1.0f) * 0.28f : 0.0f;
        const auto coefficients = lowPass (m * 920.0f + cutoffBase + lfo1 * 110.0f);

        return { softTanh (filter1.process (sA * 0.44f + sB * 0.14f + pw + sub, coefficients) * 1.1f) * 0.18f,
                 softTanh (filter2.process (sB * 0.44f + sA * 0.14f + pw + sub, coefficients) * 1.1f) * 0.18f };
    }

    StereoValue kalimbaPluck (float m)
    {
        const double inc = frequency * dt;
        phase0 = wrapPhase (phase0 + inc);
        phase1 = wrapPhase (phase1 + 2.756 * inc);
        phase2 = wrapPhase (phase2 + 2.0 * inc);

        const float x = std::sin (sine (phase1) * decayFast * 1.35f * m + twoPi * static_cast<float> (phase0)) * 0.72f
                        + (2.0f * triangle (phase0) - 1.0f) * 0.25f
                        + noise() * decayFast * decayFast * 0.09f;
        return pan (filter1.process (x, lowPass (m * cutoffBase + 420.0f)) * 0.26f);
    }

    StereoValue glassCeleste (float m)
    {
        const double inc = frequency * dt;
        phase0 = wrapPhase (phase0 + inc);
        phase1 = wrapPhase (phase1 + 2.0 * inc);
        phase2 = wrapPhase (phase2 + 4.002 * inc);

        const float bell = std::sin (sine (phase2) * 0.9f * m * m + twoPi * static_cast<float> (phase1)) * (m * 0.48f + 0.08f);
        const float y = filter1.process (sine (phase0) * 0.75f + bell, lowPass (m * 1400.0f + cutoffBase)) * 0.23f;
        return { y * panLeft + bell * 0.04f, y * panRight - bell * 0.04f };
    }

    StereoValue tapeRhodes (float m)
    {
        const double inc = frequency * dt;
        phase0 = wrapPhase (phase0 + inc);
        phase1 = wrapPhase (phase1 + 2.0 * inc);
        phase2 = wrapPhase (phase2 + 7.0 * inc);

        const float lfo1 = sine (lfo1Phase);
        const float s = std::sin (sine (phase1) * (m * 0.75f + 0.14f) + twoPi * static_cast<float> (phase0)
                                  + sine (phase2) * m * 0.55f * velocity);
        const float sat = softTanh ((s * 0.08f * s + s) * (velocity * 1.15f + 0.25f));
        const float y = filter1.process (sat, lowPass (cutoffBase));
        return { (0.82f + 0.18f * lfo1) * y * 0.24f, (0.82f - 0.18f * lfo1) * y * 0.24f };
    }

    StereoValue bowedStrings (float m)
    {
        const float lfo1 = sine (lfo1Phase);
        const float depth = juce::jlimit (0.0f, 1.0f, static_cast<float> ((elapsed - 0.25) / 0.65));
        const double fv = static_cast<double> (depth * lfo1 * 0.0038f + 1.0f) * frequency;
        const double inc0 = fv * dt;
        const double incA = fv * 1.0052 * dt;
        const double incB = fv * 0.9948 * dt;
        phase0 = wrapPhase (phase0 + inc0);
        phase1 = wrapPhase (phase1 + incA);
        phase2 = wrapPhase (phase2 + incB);

        const float s0 = saw (phase0, inc0) * 0.36f;
        const float sA = saw (phase1, incA);
        const float sB = saw (phase2, incB);
        const auto coefficients = lowPass (m * 760.0f + cutoffBase);

        return { softTanh (filter1.process (sA * 0.42f + s0 + sB * 0.18f, coefficients) * 1.1f) * 0.19f,
                 softTanh (filter2.process (sB * 0.42f + s0 + sA * 0.18f, coefficients) * 1.1f) * 0.19f };
    }

    StereoValue loFiCassette (float m)
    {
        const float lfo1 = sine (lfo1Phase);
        const float lfo2 = sine (lfo2Phase);
        const double fv = static_cast<double> (lfo1 * 0.0038f + 1.0f + lfo2 * 0.0014f) * frequency;
        const double inc0 = fv * dt;
        phase0 = wrapPhase (phase0 + inc0);
        phase1 = wrapPhase (phase1 + 2.0 * inc0);

        const float x = pulse (phase0, inc0, 0.36f) * 0.24f
                        + (2.0f * triangle (phase0) - 1.0f) * 0.52f
                        + sine (phase1) * 0.18f * m
                        + noise() * 0.008f;
        return pan (softTanh (filter1.process (x, lowPass (m * 420.0f + cutoffBase)) * 1.45f) * 0.21f);
    }

    StereoValue nylonHarp (float m)
    {
        const double inc = frequency * dt;
        phase0 = wrapPhase (phase0 + inc);
        phase1 = wrapPhase (phase1 + 2.0 * inc);
        phase2 = wrapPhase (phase2 + 3.001 * inc);
        phase3 = wrapPhase (phase3 + 5.004 * inc);
        noiseState += (noise() - noiseState) * 0.28f;

        const float x = sine (phase2) * m * 0.26f
                        + sine (phase0) * 0.68f
                        + sine (phase1) * decaySlow * 0.42f
                        + sine (phase3) * m * m * 0.14f
                        + noiseState * decayFast * decayFast * 0.18f;
        return pan (filter1.process (x, lowPass (m * cutoffBase + 480.0f)) * 0.25f);
    }

    // A preset outside the table (only reachable through a stored state) plays nothing.
    StereoValue silence (float) { return {}; }

    const std::atomic<int>& presetSource;
    int notePreset = presetLoFiCassette;
    juce::ADSR ampEnv, modEnv;
    juce::Random random;
    int note = 60;
    double frequency = 440.0;
    float velocity = 0.8f;
    float panLeft = 0.7071f, panRight = 0.7071f;
    double phase0 = 0.0, phase1 = 0.0, phase2 = 0.0, phase3 = 0.0;
    double lfo1Phase = 0.0, lfo2Phase = 0.0;
    double lfo1Rate = 0.42, lfo2Rate = 1.15;
    double elapsed = 0.0;
    float decayFast = 1.0f, decaySlow = 1.0f;
    float cutoffBase = 1200.0f;
    float resonance = 0.72f;
    StateVariableLowPass filter1, filter2;
    float noiseState = 0.0f;

    double rate = fallbackSampleRate;
    double dt = 1.0 / fallbackSampleRate;
    float dampingFactor = 1.0f / 0.72f;
    float cachedCutoff = -1.0f;
    LowPassCoefficients cachedCoefficients;
};

BoutiqueVoice& voiceAt (const juce::Synthesiser& synth, int index)
{
    return *static_cast<BoutiqueVoice*> (synth.getVoice (index));
}

} // namespace

juce::String presetName (int preset)
{
    static const char* const names[numPreviewPresets] = {
        "Felt Piano", "Analog Juno Pad", "Kalimba Pluck", "Glass Celeste",
        "Tape Rhodes Mk1", "Bowed Strings", "Lo-Fi Cassette", "Nylon Harp"
    };

    return names[preset >= 0 && preset < numPreviewPresets ? preset : 0];
}

PreviewSynth::PreviewSynth()
{
    // Voices take the synthesiser's rate when added; render stays valid before the first prepare.
    synth.setCurrentPlaybackSampleRate (fallbackSampleRate);
    synth.addSound (new PreviewSound());

    // Fixed per-voice seeds keep a rendered passage reproducible.
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new BoutiqueVoice (preset, i + 1));
}

void PreviewSynth::prepare (double sampleRate, int)
{
    const double rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    synth.setCurrentPlaybackSampleRate (rate);

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto& voice = voiceAt (synth, i);
        voice.setCurrentPlaybackSampleRate (rate);
        voice.setEnvelopeSampleRate (rate);
    }

    highPassCoef = 1.0f - std::exp (-201.06194f / static_cast<float> (rate));
    highPassState[0] = 0.0f;
    highPassState[1] = 0.0f;
}

void PreviewSynth::selectPreset (int newPreset)
{
    if (preset.exchange (newPreset) != newPreset)
        presetChanged.exchange (true);
}

int PreviewSynth::currentPreset() const
{
    return preset.load();
}

void PreviewSynth::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int n)
{
    if (presetChanged.exchange (false))
        releaseSoundingVoicesQuickly();

    synth.renderNextBlock (buffer, midi, start, n);

    if (buffer.getNumChannels() > 0 && n > 0)
        applyOutputStage (buffer, start, n);
}

void PreviewSynth::allNotesOff()
{
    for (int channel = 1; channel <= 16; ++channel)
        synth.allNotesOff (channel, false);
}

void PreviewSynth::releaseSoundingVoicesQuickly()
{
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto& voice = voiceAt (synth, i);

        if (voice.isVoiceActive())
            voice.releaseQuickly();
    }
}

// A one-pole high-pass at 32 Hz takes out rumble and offset, then a soft clip keeps the peak below 0.92.
void PreviewSynth::applyOutputStage (juce::AudioBuffer<float>& buffer, int start, int n)
{
    const int channels = std::min (2, buffer.getNumChannels());

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* data = buffer.getWritePointer (channel, start);
        float state = highPassState[channel];

        for (int i = 0; i < n; ++i)
        {
            const float x = data[i];
            state += (x - state) * highPassCoef;
            data[i] = softTanh ((x - state) * 1.18f) * 0.92f;
        }

        highPassState[channel] = state;
    }
}

} // namespace Vorn
