/*
 * Plays MIDI through a JUCE synthesiser whose voices compute one of eight presets, then filters
 * and soft-clips the mix. selectPreset() stores a number and raises a flag; the next render()
 * takes the flag, fades the sounding voices and lets new notes read the new number. A voice fixes
 * its preset when the note starts and renders in chunks of up to 64 samples: envelopes first, then
 * phases and noise, then the per-sample arithmetic, filter and stereo placement, and last the sum
 * into the shared buffer. Phases, filter states and decays live in the voice between chunks, so
 * each preset method copies them to locals and writes them back.
 */
#include "PreviewSynth.h"

#include "VoiceDsp.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{
namespace
{
// Stands in for a sample rate of zero or less, both in prepare() and in the voices, so that dt
// stays finite.
constexpr double fallbackSampleRate = 44100.0;
using namespace VoiceDsp;

// Attack, decay and release are seconds and sustain is a level from 0 to 1, in the order
// juce::ADSR::Parameters takes them.
struct Envelope
{
    float attack, decay, sustain, release;

    juce::ADSR::Parameters toParameters() const { return { attack, decay, sustain, release }; }
};

// The settings startNote() copies into a voice. The three cutoff values combine into cutoffBase in
// Hz, and the LFO rates are in Hz too; how strongly the LFOs and the mod envelope act is written
// in the preset methods.
struct PresetTone
{
    Envelope amp;
    Envelope mod;
    float cutoffPerVelocity, cutoffOffset, cutoffKeyTracking;
    float resonance;
    double lfo1Rate, lfo2Rate;
};

// The preset number is the row index, so the row order has to match the preset constants in
// renderNextBlock() and the names in presetName(). A missing row would compile and be filled with
// zeros.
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

// A voice renders in chunks: the recurrences (envelopes, phases, noise, filters) run as short serial loops
// that fill these arrays, and the arithmetic between them as independent loops over the chunk.
constexpr int chunkSize = 64;

// Scratch memory on the stack for one chunk. The arrays start uninitialised and just the first
// count entries are meaningful, so a preset has to write an array in the current chunk before
// reading it.
struct Chunk
{
    int count = 0;
    float amp[chunkSize], mod[chunkSize];
    double turns[3][chunkSize];        // oscillator phases after each sample's step
    double increments[3][chunkSize];   // their steps, where vibrato moves them
    float wave[4][chunkSize];
    float lfo1[chunkSize], lfo2[chunkSize];
    float decayFast[chunkSize], decaySlow[chunkSize];
    float noise[chunkSize];
    // A preset writes cutoff in Hz; lowPassCoefficients() clamps it in place and derives g and a1
    // from it.
    float cutoff[chunkSize], g[chunkSize], a1[chunkSize];
    // inLeft and inRight go into the filters, left and right come out and are what mixInto()
    // reads. Presets with a mono source fill inLeft alone and let pan() or their own last loop
    // produce right.
    float inLeft[chunkSize], inRight[chunkSize];
    float left[chunkSize], right[chunkSize];
};

// The pointers address the beginning of the channels; start is added in renderChunks(), together
// with the samples already done.
struct Output
{
    float* left;
    float* right;   // null for a mono buffer
    int start;
};

// The one sound of the synthesiser. It accepts all notes and channels, so the choice of timbre
// lies with the preset number and not with JUCE's sound matching.
struct PreviewSound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// One note of the preview. startNote() resets the state, the preset methods advance it block by
// block, and the voice frees itself with clearCurrentNote() once the amplitude envelope has run
// out, or at once when stopNote() allows no tail.
class BoutiqueVoice : public juce::SynthesiserVoice
{
public:
    // Keeps a reference to the preset number, not a copy, so startNote() sees the value current at
    // that moment. The atomic has to outlive the voice.
    BoutiqueVoice (const std::atomic<int>& synthPreset, juce::int64 seed)
        : presetSource (synthPreset), random (seed)
    {
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override
    {
        return dynamic_cast<PreviewSound*> (sound) != nullptr;
    }

    // Has to run before setParameters(), because juce::ADSR turns seconds into per-sample steps
    // there.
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
        // The floor keeps very soft notes audible: MIDI velocity 1 arrives as about 0.008 and
        // becomes 0.15.
        velocity = juce::jlimit (0.15f, 1.0f, noteVelocity);

        // Places low keys left and high keys right with equal power, since the squares of cosine
        // and sine add up to 1. Note 60 gives spread 0 and 0.707 on both sides; note 36 gives
        // -0.5, limited to -0.48, and so about 0.92 left and 0.40 right.
        const float spread = juce::jlimit (-0.48f, 0.48f, static_cast<float> (note - 60) / 48.0f);
        const float angle = (spread + 1.0f) * juce::MathConstants<float>::halfPi * 0.5f;
        panLeft = std::cos (angle);
        panRight = std::sin (angle);

        // Phases count in turns from 0 to 1. The first starts at zero, while the others get small
        // random offsets so that repeated notes do not sound identical.
        phase[0] = 0.0;
        phase[1] = random.nextDouble() * 0.15;
        phase[2] = random.nextDouble() * 0.3;
        phase[3] = random.nextDouble() * 0.45;
        // The largest value is 11 * 0.08 = 0.88, so the phase stays within one turn.
        lfo1Phase = (note % 12) * 0.08;
        lfo2Phase = random.nextDouble();

        // A voice is reused for many notes; without this reset the old filter ringing, noise and
        // decays would leak into the new attack.
        elapsed = 0.0;
        decayFast = 1.0f;
        decaySlow = 1.0f;
        filter1 = {};
        filter2 = {};
        noiseState = 0.0f;

        // Read once per note, so a sounding note keeps its preset when the selection changes.
        notePreset = presetSource.load();

        // A number outside the table must not index it. The voice then keeps its earlier envelope
        // settings, and silence() steps them until the note ends.
        if (notePreset >= 0 && notePreset < numPreviewPresets)
        {
            const auto& tone = presetTones[notePreset];
            ampEnv.setParameters (tone.amp.toParameters());
            modEnv.setParameters (tone.mod.toParameters());
            // Felt Piano at 440 Hz and velocity 0.8 gives 0.8 * 980 + 540 + 2.2 * 440 * 0.35,
            // about 1663 Hz.
            cutoffBase = velocity * tone.cutoffPerVelocity + tone.cutoffOffset
                         + (2.2f * static_cast<float> (frequency)) * tone.cutoffKeyTracking;
            resonance = tone.resonance;
            lfo1Rate = tone.lfo1Rate;
            lfo2Rate = tone.lfo2Rate;
        }

        // Damping is the inverse of resonance, and the floor of 0.5 limits it to 2. A resonance of
        // 0.62 gives about 1.61.
        dampingFactor = 1.0f / std::max (resonance, 0.5f);
        // No clamped cutoff can equal -1, so the first chunk computes fresh coefficients. That is
        // needed because dampingFactor may have changed while the cutoff did not.
        cachedCutoff = -1.0f;

        ampEnv.noteOn();
        modEnv.noteOn();
    }

    void stopNote (float, bool allowTailOff) override
    {
        if (allowTailOff)
        {
            // The voice stays active through the release; renderChunks() or silence() frees it
            // when the amplitude envelope ends.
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
        // juce::ADSR works out its release step in noteOff(), so the shorter time has to be set
        // first. The next startNote() with a preset from the table replaces these parameters.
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

        // Refreshed for each block, since the preset methods and advanceLfo() derive their steps
        // from dt.
        rate = playbackRate();
        dt = 1.0 / rate;

        const Output out { buffer.getWritePointer (0),
                           buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                           start };

        // The preset is chosen once per block, which keeps the branch out of the sample loops.
        switch (notePreset)
        {
            case presetFeltPiano:     feltPiano (out, n); break;
            case presetAnalogJunoPad: analogJunoPad (out, n); break;
            case presetKalimbaPluck:  kalimbaPluck (out, n); break;
            case presetGlassCeleste:  glassCeleste (out, n); break;
            case presetTapeRhodes:    tapeRhodes (out, n); break;
            case presetBowedStrings:  bowedStrings (out, n); break;
            case presetLoFiCassette:  loFiCassette (out, n); break;
            case presetNylonHarp:     nylonHarp (out, n); break;
            default:                  silence (n); break;
        }
    }

private:
    double playbackRate() const
    {
        const double current = getSampleRate();
        return current > 0.0 ? current : fallbackSampleRate;
    }

    // Runs the envelopes chunk by chunk, lets fill compute the chunk's left and right values and adds them
    // to the output. The note ends at the sample where the amplitude envelope runs out; that sample adds nothing.
    template <typename Fill>
    void renderChunks (Output out, int n, Fill&& fill)
    {
        Chunk chunk;

        // A block of 150 samples runs as 64, 64 and 22. The count is zero only when the envelope
        // has ended, and that case returns below, so the loop cannot stall.
        for (int done = 0; done < n; done += chunk.count)
        {
            const bool ended = readEnvelopes (chunk, std::min (chunkSize, n - done));

            if (chunk.count > 0)
            {
                fill (chunk);
                mixInto (out, out.start + done, chunk);
            }

            if (ended)
            {
                // Comes after the mix, so the samples before the end of the envelope are still
                // heard.
                clearCurrentNote();
                return;
            }
        }
    }

    // Steps both envelopes together and returns true when the amplitude envelope has run out. If
    // that happens at index 10, count becomes 10 and samples 0 to 9 remain to be played.
    bool readEnvelopes (Chunk& c, int wanted)
    {
        for (int i = 0; i < wanted; ++i)
        {
            const float a = ampEnv.getNextSample();
            const float m = modEnv.getNextSample();

            if (! ampEnv.isActive())
            {
                c.count = i;
                return true;
            }

            c.amp[i] = a;
            c.mod[i] = m;
        }

        c.count = wanted;
        return false;
    }

    // Adds to the buffer instead of overwriting it, because the voices share it. The gain is the
    // amplitude envelope times the note's velocity.
    void mixInto (Output out, int offset, const Chunk& c) const
    {
        const float noteVelocity = velocity;
        float* left = out.left + offset;

        if (out.right != nullptr)
        {
            float* right = out.right + offset;

            for (int i = 0; i < c.count; ++i)
            {
                const float gain = c.amp[i] * noteVelocity;
                left[i] += c.left[i] * gain;
                right[i] += c.right[i] * gain;
            }
        }
        else
        {
            for (int i = 0; i < c.count; ++i)
            {
                const float gain = c.amp[i] * noteVelocity;
                // A mono buffer gets the average of both sides, so parts that are opposite in left
                // and right cancel.
                left[i] += (c.left[i] * gain + c.right[i] * gain) * 0.5f;
            }
        }
    }

    // A preset outside the table (only reachable through a stored state) plays nothing until its envelope ends.
    void silence (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            ampEnv.getNextSample();
            modEnv.getNextSample();

            if (! ampEnv.isActive())
            {
                clearCurrentNote();
                return;
            }
        }
    }

    // Subtracting one turn once is enough because a step is far below a whole turn: the fastest
    // LFO, 5.3 Hz, moves about 0.00012 turns per sample at 44100 Hz.
    double advanceLfo (double lfoPhase, double lfoRate) const
    {
        lfoPhase += lfoRate * dt;
        return lfoPhase >= 1.0 ? lfoPhase - 1.0 : lfoPhase;
    }

    // Clamps the chunk's cutoffs and derives the coefficients. The tan is the costly part; while the envelope
    // holds the cutoff still, the last result is reused.
    void lowPassCoefficients (Chunk& c)
    {
        const auto sampleRate = static_cast<float> (rate);
        // At 44100 Hz the ceiling is 18522 Hz. It keeps the ratio given to tanHalfTurns at or
        // below 0.42, under half the sample rate.
        const float highest = 0.42f * sampleRate;
        const float cached = cachedCutoff;
        int changed = 0;

        // Every preset's cutoff stays far above the 80 Hz floor, so taking the floor before the ceiling changes
        // nothing even at rates where the ceiling drops below it.
        for (int i = 0; i < c.count; ++i)
        {
            const float fc = std::min (std::max (c.cutoff[i], 80.0f), highest);
            c.cutoff[i] = fc;
            // Collects differences without a branch; a single differing sample makes the whole
            // chunk recompute.
            changed |= juce::exactlyEqual (fc, cached) ? 0 : 1;
        }

        if (changed == 0)
        {
            // tapeRhodes() writes the same cutoff for all samples, so after a note's first chunk
            // it takes this path.
            std::fill (c.g, c.g + c.count, cachedG);
            std::fill (c.a1, c.a1 + c.count, cachedA1);
            return;
        }

        const float damping = dampingFactor;

        for (int i = 0; i < c.count; ++i)
        {
            const float g = tanHalfTurns (c.cutoff[i] / sampleRate);
            c.g[i] = g;
            // With g = 0.1 and damping 1.5 this is 1 / (1 + 0.1 * 1.6), about 0.862.
            c.a1[i] = 1.0f / (1.0f + g * (g + damping));
        }

        // Needs at least one sample, which holds because renderChunks() skips fill for an empty
        // chunk.
        const int last = c.count - 1;
        cachedCutoff = c.cutoff[last];
        cachedG = c.g[last];
        cachedA1 = c.a1[last];
    }

    // inLeft through filter1 into left.
    void filterLeft (Chunk& c)
    {
        lowPassCoefficients (c);
        // The filter runs on a local copy. Without the assignment after the loop, each chunk would
        // start again from the old state and click.
        auto f = filter1;

        for (int i = 0; i < c.count; ++i)
            c.left[i] = f.process (c.inLeft[i], c.g[i], c.a1[i]);

        filter1 = f;
    }

    // inLeft through filter1 into left and inRight through filter2 into right, in one loop.
    void filterBoth (Chunk& c)
    {
        lowPassCoefficients (c);
        // Both sides share the coefficients but need separate states, since their inputs differ.
        auto f1 = filter1;
        auto f2 = filter2;

        for (int i = 0; i < c.count; ++i)
        {
            c.left[i] = f1.process (c.inLeft[i], c.g[i], c.a1[i]);
            c.right[i] = f2.process (c.inRight[i], c.g[i], c.a1[i]);
        }

        filter1 = f1;
        filter2 = f2;
    }

    // Spreads the mono values held in left over both sides.
    void pan (Chunk& c) const
    {
        const float l = panLeft, r = panRight;

        for (int i = 0; i < c.count; ++i)
        {
            // Read before left is overwritten, as left is both source and target.
            const float y = c.left[i];
            c.left[i] = y * l;
            c.right[i] = y * r;
        }
    }

    // Felt Piano and Nylon Harp: four sine partials at fixed ratios and a decaying breath of smoothed noise.
    struct Partials
    {
        // Each partial is tracked twice: its SteppedSine delivers the values within a block, while
        // steps advance the phase member that seeds a new SteppedSine for the next block. The two
        // have to use the same step.
        double steps[4];
        SteppedSine sines[4];
    };

    Partials startPartials (double ratio1, double ratio2, double ratio3) const
    {
        // The step is in turns per sample, for example 440 / 44100, about 0.00998. A ratio
        // slightly off a whole number, such as 2.0012, puts the partial at 880.5 Hz instead of
        // 880, so it drifts slowly against the fundamental.
        const double inc = frequency * dt;
        return { { inc, ratio1 * inc, ratio2 * inc, ratio3 * inc },
                 { { phase[0], inc }, { phase[1], ratio1 * inc }, { phase[2], ratio2 * inc }, { phase[3], ratio3 * inc } } };
    }

    void stepPartials (Chunk& c, Partials& partials, float noiseSmoothing)
    {
        double p[4];
        std::copy (phase, phase + 4, p);
        float fast = decayFast, slow = decaySlow, breath = noiseState;
        NoiseDraws noise (random);

        for (int i = 0; i < c.count; ++i)
        {
            for (int k = 0; k < 4; ++k)
            {
                p[k] = wrapPhase (p[k] + partials.steps[k]);
                c.wave[k][i] = partials.sines[k].next();
            }

            // Both decays are counted in samples: the fast one halves after about 198 samples, the
            // slow one after about 2770.
            fast *= 0.9965f;
            slow *= 0.99975f;
            // A one-pole low-pass on the noise. A larger noiseSmoothing follows the raw noise more
            // closely and sounds brighter: 0.28 for the harp against 0.14 for the piano.
            breath += (noise.next() - breath) * noiseSmoothing;
            c.decayFast[i] = fast;
            c.decaySlow[i] = slow;
            c.noise[i] = breath;
        }

        std::copy (p, p + 4, phase);
        decayFast = fast;
        decaySlow = slow;
        noiseState = breath;
    }

    // A struck tone whose upper partials fade before the fundamental, because they are weighted by
    // the mod envelope and its square. Noise at the onset gives the hammer sound.
    void feltPiano (Output out, int n)
    {
        auto partials = startPartials (2.0012, 3.0038, 4.0075);
        // Runs from about 0.16 at the velocity floor to 0.26 at full velocity, so harder notes
        // have a louder onset on top of the overall gain.
        const float noiseLevel = velocity * 0.12f + 0.14f;
        const float cutoffDepth = velocity * 850.0f;
        const float base = cutoffBase;

        renderChunks (out, n, [&] (Chunk& c)
        {
            stepPartials (c, partials, 0.14f);

            for (int i = 0; i < c.count; ++i)
            {
                const float m = c.mod[i];
                c.inLeft[i] = c.wave[2][i] * m * 0.16f
                              + c.wave[0][i] * 0.72f
                              + c.wave[1][i] * (c.decaySlow[i] * 0.34f + 0.1f)
                              + c.wave[3][i] * m * m * 0.07f
                              + c.noise[i] * c.decayFast[i] * c.decayFast[i] * noiseLevel;
                // Velocity acts twice on brightness: here through the envelope depth, and in
                // cutoffBase through cutoffPerVelocity.
                c.cutoff[i] = cutoffDepth * m + base;
            }

            filterLeft (c);

            // The soft clip comes after the filter, so the harmonics it adds are not filtered
            // away; the factor then sets the level relative to the other presets.
            for (int i = 0; i < c.count; ++i)
                c.left[i] = tanhOf (c.left[i] * 1.15f) * 0.25f;

            pan (c);
        });
    }

    // Built like feltPiano(), but with a wider spread of partials, brighter noise and no
    // saturation.
    void nylonHarp (Output out, int n)
    {
        auto partials = startPartials (2.0, 3.001, 5.004);
        const float base = cutoffBase;

        renderChunks (out, n, [&] (Chunk& c)
        {
            stepPartials (c, partials, 0.28f);

            for (int i = 0; i < c.count; ++i)
            {
                const float m = c.mod[i];
                c.inLeft[i] = c.wave[2][i] * m * 0.26f
                              + c.wave[0][i] * 0.68f
                              + c.wave[1][i] * c.decaySlow[i] * 0.42f
                              + c.wave[3][i] * m * m * 0.14f
                              + c.noise[i] * c.decayFast[i] * c.decayFast[i] * 0.18f;
                // The envelope scales the whole base here. The preset's mod envelope sustains at
                // 0, so the cutoff falls to 480 Hz while the key is held.
                c.cutoff[i] = m * base + 480.0f;
            }

            filterLeft (c);

            for (int i = 0; i < c.count; ++i)
                c.left[i] *= 0.25f;

            pan (c);
        });
    }

    // Two detuned saws, a pulse and a sub-oscillator. The stereo image comes from the detuning, so
    // this preset does not call pan() and ignores the key's position.
    void analogJunoPad (Output out, int n)
    {
        SteppedSine lfo1 (lfo1Phase, lfo1Rate * dt), lfo2 (lfo2Phase, lfo2Rate * dt);
        // The sub-oscillator steps at a fixed half frequency and does not follow the vibrato.
        const double f = frequency, step = dt, subStep = frequency * 0.5 * dt;
        // Lower notes go without the sub. At note 48, about 131 Hz, it already sits near 65 Hz.
        const bool withSub = note >= 48;
        const float base = cutoffBase;

        renderChunks (out, n, [&] (Chunk& c)
        {
            double p0 = phase[0], p1 = phase[1], p2 = phase[2], p3 = phase[3];
            double l1 = lfo1Phase, l2 = lfo2Phase;
            // wave[3] has no other use in this preset.
            float* sub = c.wave[3];   // the sub-oscillator, an octave down

            for (int i = 0; i < c.count; ++i)
            {
                l1 = advanceLfo (l1, lfo1Rate);
                l2 = advanceLfo (l2, lfo2Rate);
                const float v1 = lfo1.next();
                c.lfo1[i] = v1;
                c.lfo2[i] = lfo2.next();

                // Vibrato of at most 0.16 percent, about 0.7 Hz at 440 Hz.
                const double fv = static_cast<double> (v1 * 0.0016f + 1.0f) * f;
                // The two saws sit about 7 cents above and below the centre, so they beat slowly
                // against each other.
                const double incA = fv * 1.0042 * step;
                const double incB = fv * 0.9958 * step;
                const double incC = fv * step;
                p0 = wrapPhase (p0 + incA);
                p1 = wrapPhase (p1 + incB);
                p2 = wrapPhase (p2 + incC);
                p3 = wrapPhase (p3 + subStep);
                c.turns[0][i] = p0;
                c.turns[1][i] = p1;
                c.turns[2][i] = p2;
                sub[i] = withSub ? (triangle (p3) * 2.0f - 1.0f) * 0.28f : 0.0f;
                // saw() and pulse() take the step along with the phase, and vibrato changes it
                // from sample to sample, so it is stored.
                c.increments[0][i] = incA;
                c.increments[1][i] = incB;
                c.increments[2][i] = incC;
            }

            phase[0] = p0;
            phase[1] = p1;
            phase[2] = p2;
            phase[3] = p3;
            lfo1Phase = l1;
            lfo2Phase = l2;

            for (int i = 0; i < c.count; ++i)
            {
                const float sA = saw (c.turns[0][i], c.increments[0][i]);
                const float sB = saw (c.turns[1][i], c.increments[1][i]);
                // The second LFO sweeps the pulse width between 0.28 and 0.72.
                const float pw = pulse (c.turns[2][i], c.increments[2][i], c.lfo2[i] * 0.22f + 0.5f) * 0.26f;
                // One saw leans left and the other right at 0.44 against 0.14; the pulse and the
                // sub stay in the middle.
                c.inLeft[i] = sA * 0.44f + sB * 0.14f + pw + sub[i];
                c.inRight[i] = sB * 0.44f + sA * 0.14f + pw + sub[i];
                c.cutoff[i] = c.mod[i] * 920.0f + base + c.lfo1[i] * 110.0f;
            }

            filterBoth (c);

            for (int i = 0; i < c.count; ++i)
            {
                c.left[i] = tanhOf (c.left[i] * 1.1f) * 0.18f;
                c.right[i] = tanhOf (c.right[i] * 1.1f) * 0.18f;
            }
        });
    }

    // A sine whose phase is pushed by an inharmonic partial at 2.756 times the note, plus a
    // triangle and a noise click. The pushing fades quickly, which leaves a plain tone after a
    // metallic attack.
    void kalimbaPluck (Output out, int n)
    {
        // The third partial of the table is never heard, so only two phases step.
        const double inc = frequency * dt, step1 = 2.756 * inc;
        SteppedSine partial (phase[1], step1);
        const float base = cutoffBase;

        renderChunks (out, n, [&] (Chunk& c)
        {
            double p0 = phase[0], p1 = phase[1];
            float fast = decayFast;
            NoiseDraws noise (random);

            for (int i = 0; i < c.count; ++i)
            {
                p0 = wrapPhase (p0 + inc);
                p1 = wrapPhase (p1 + step1);
                fast *= 0.9965f;
                c.turns[0][i] = p0;
                c.wave[1][i] = partial.next();
                c.decayFast[i] = fast;
                c.noise[i] = noise.next();
            }

            phase[0] = p0;
            phase[1] = p1;
            decayFast = fast;

            for (int i = 0; i < c.count; ++i)
            {
                const float m = c.mod[i];
                const float df = c.decayFast[i];
                const double carrier = c.turns[0][i];
                const float index = c.wave[1][i] * df * 1.35f * m;
                // The index is in radians while phases are in turns, hence inverseTwoPi: an index
                // of 1.35 shifts the phase by about 0.215 turns.
                const float tone = sineOfTurns (carrier + static_cast<double> (index) * inverseTwoPi);
                c.inLeft[i] = tone * 0.72f + (2.0f * triangle (carrier) - 1.0f) * 0.25f + c.noise[i] * df * df * 0.09f;
                // This preset's mod envelope sustains at 0, so the cutoff settles at 420 Hz.
                c.cutoff[i] = m * base + 420.0f;
            }

            filterLeft (c);

            for (int i = 0; i < c.count; ++i)
                c.left[i] *= 0.26f;

            pan (c);
        });
    }

    // A pure fundamental with a phase-modulated bell an octave above it, whose modulator runs at
    // about four times the note. Squaring the mod envelope makes the modulation die away faster
    // than the bell itself.
    void glassCeleste (Output out, int n)
    {
        const double inc = frequency * dt, step1 = 2.0 * inc, step2 = 4.002 * inc;
        SteppedSine fundamental (phase[0], inc), modulator (phase[2], step2);
        const float base = cutoffBase;
        const float l = panLeft, r = panRight;

        renderChunks (out, n, [&] (Chunk& c)
        {
            double p0 = phase[0], p1 = phase[1], p2 = phase[2];

            for (int i = 0; i < c.count; ++i)
            {
                p0 = wrapPhase (p0 + inc);
                p1 = wrapPhase (p1 + step1);
                p2 = wrapPhase (p2 + step2);
                c.turns[1][i] = p1;
                c.wave[0][i] = fundamental.next();
                c.wave[2][i] = modulator.next();
            }

            phase[0] = p0;
            phase[1] = p1;
            phase[2] = p2;
            // Shares wave[1], which is free here. The bell is kept because the last loop needs it
            // unfiltered after filterLeft() has run.
            float* bell = c.wave[1];

            for (int i = 0; i < c.count; ++i)
            {
                const float m = c.mod[i];
                const float index = c.wave[2][i] * 0.9f * m * m;
                bell[i] = sineOfTurns (c.turns[1][i] + static_cast<double> (index) * inverseTwoPi) * (m * 0.48f + 0.08f);
                c.inLeft[i] = c.wave[0][i] * 0.75f + bell[i];
                c.cutoff[i] = m * 1400.0f + base;
            }

            filterLeft (c);

            for (int i = 0; i < c.count; ++i)
            {
                const float y = c.left[i] * 0.23f;
                // The bell is added to one side and subtracted from the other, which widens it. In
                // a mono buffer the two parts cancel in mixInto() and the filtered signal remains.
                c.left[i] = y * l + bell[i] * 0.04f;
                c.right[i] = y * r - bell[i] * 0.04f;
            }
        });
    }

    // An electric piano tone: a sine modulated by its second and seventh multiples, then
    // saturated. Brightness follows the mod envelope through the modulation index, since the
    // cutoff stays fixed.
    void tapeRhodes (Output out, int n)
    {
        const double inc = frequency * dt, step1 = 2.0 * inc, step2 = 7.0 * inc;
        SteppedSine second (phase[1], step1), seventh (phase[2], step2), lfo (lfo1Phase, lfo1Rate * dt);
        const float noteVelocity = velocity;
        // Harder notes saturate more: the drive is 1.4 at full velocity and about 0.42 at the
        // floor.
        const float drive = velocity * 1.15f + 0.25f;
        const float base = cutoffBase;

        renderChunks (out, n, [&] (Chunk& c)
        {
            double p0 = phase[0], p1 = phase[1], p2 = phase[2], l1 = lfo1Phase;

            for (int i = 0; i < c.count; ++i)
            {
                p0 = wrapPhase (p0 + inc);
                p1 = wrapPhase (p1 + step1);
                p2 = wrapPhase (p2 + step2);
                l1 = advanceLfo (l1, lfo1Rate);
                c.turns[0][i] = p0;
                c.wave[1][i] = second.next();
                c.wave[2][i] = seventh.next();
                c.lfo1[i] = lfo.next();
            }

            phase[0] = p0;
            phase[1] = p1;
            phase[2] = p2;
            lfo1Phase = l1;

            for (int i = 0; i < c.count; ++i)
            {
                const float m = c.mod[i];
                const float index = c.wave[1][i] * (m * 0.75f + 0.14f) + c.wave[2][i] * m * 0.55f * noteVelocity;
                const float s = sineOfTurns (c.turns[0][i] + static_cast<double> (index) * inverseTwoPi);
                // The small squared term makes the wave asymmetric, which adds even harmonics that
                // tanh alone would not give.
                c.inLeft[i] = tanhOf ((s * 0.08f * s + s) * drive);
                c.cutoff[i] = base;
            }

            filterLeft (c);

            for (int i = 0; i < c.count; ++i)
            {
                const float y = c.left[i];
                const float v = c.lfo1[i];
                // The LFO moves the sides in opposite directions: at its peak the factors are 1.0
                // left and 0.64 right. Their sum stays 1.64, so the sound wanders without changing
                // its total, and pan() is not used.
                c.left[i] = (0.82f + 0.18f * v) * y * 0.24f;
                c.right[i] = (0.82f - 0.18f * v) * y * 0.24f;
            }
        });
    }

    // Three saws, one centred and two detuned by about 9 cents to either side, with vibrato that
    // arrives after the attack.
    void bowedStrings (Output out, int n)
    {
        SteppedSine lfo (lfo1Phase, lfo1Rate * dt);
        const double f = frequency, step = dt;
        const float base = cutoffBase;

        renderChunks (out, n, [&] (Chunk& c)
        {
            double p0 = phase[0], p1 = phase[1], p2 = phase[2], l1 = lfo1Phase, time = elapsed;

            for (int i = 0; i < c.count; ++i)
            {
                l1 = advanceLfo (l1, lfo1Rate);
                // Counts seconds since the note started and is carried across blocks in elapsed;
                // restarting it would make the vibrato fade in again.
                time += step;

                // Vibrato fades in from 0.25 s to 0.9 s after the note starts.
                const float depth = juce::jlimit (0.0f, 1.0f, static_cast<float> ((time - 0.25) / 0.65));
                // At 0.575 s the depth is 0.5. At full depth the pitch moves by at most 0.38
                // percent, about 1.7 Hz at 440 Hz. The LFO steps even while the depth is 0, so it
                // stays in line with lfo1Phase.
                const double fv = static_cast<double> (depth * lfo.next() * 0.0038f + 1.0f) * f;
                const double inc0 = fv * step;
                const double incA = fv * 1.0052 * step;
                const double incB = fv * 0.9948 * step;
                p0 = wrapPhase (p0 + inc0);
                p1 = wrapPhase (p1 + incA);
                p2 = wrapPhase (p2 + incB);
                c.turns[0][i] = p0;
                c.turns[1][i] = p1;
                c.turns[2][i] = p2;
                c.increments[0][i] = inc0;
                c.increments[1][i] = incA;
                c.increments[2][i] = incB;
            }

            phase[0] = p0;
            phase[1] = p1;
            phase[2] = p2;
            lfo1Phase = l1;
            elapsed = time;

            for (int i = 0; i < c.count; ++i)
            {
                const float s0 = saw (c.turns[0][i], c.increments[0][i]) * 0.36f;
                const float sA = saw (c.turns[1][i], c.increments[1][i]);
                const float sB = saw (c.turns[2][i], c.increments[2][i]);
                // The centred saw is equal on both sides, while the detuned pair is weighted in
                // mirror image.
                c.inLeft[i] = sA * 0.42f + s0 + sB * 0.18f;
                c.inRight[i] = sB * 0.42f + s0 + sA * 0.18f;
                c.cutoff[i] = c.mod[i] * 760.0f + base;
            }

            filterBoth (c);

            for (int i = 0; i < c.count; ++i)
            {
                c.left[i] = tanhOf (c.left[i] * 1.1f) * 0.19f;
                c.right[i] = tanhOf (c.right[i] * 1.1f) * 0.19f;
            }
        });
    }

    // A narrow pulse, a triangle and an octave sine with unsteady pitch and constant hiss. The
    // hiss has no decay of its own and ends with the amplitude envelope.
    void loFiCassette (Output out, int n)
    {
        // Slow wow from LFO1 at 0.65 Hz, flutter from LFO2 at 5.3 Hz.
        SteppedSine wow (lfo1Phase, lfo1Rate * dt), flutter (lfo2Phase, lfo2Rate * dt);
        const double f = frequency, step = dt;
        const float base = cutoffBase;

        renderChunks (out, n, [&] (Chunk& c)
        {
            double p0 = phase[0], p1 = phase[1], l1 = lfo1Phase, l2 = lfo2Phase;
            NoiseDraws noise (random);

            for (int i = 0; i < c.count; ++i)
            {
                l1 = advanceLfo (l1, lfo1Rate);
                l2 = advanceLfo (l2, lfo2Rate);
                const float v1 = wow.next();
                const float v2 = flutter.next();
                // Wow and flutter together move the pitch by at most 0.52 percent, about 2.3 Hz at
                // 440 Hz.
                const double fv = static_cast<double> (v1 * 0.0038f + 1.0f + v2 * 0.0014f) * f;
                const double inc0 = fv * step;
                p0 = wrapPhase (p0 + inc0);
                p1 = wrapPhase (p1 + 2.0 * inc0);
                c.turns[0][i] = p0;
                c.turns[1][i] = p1;
                c.increments[0][i] = inc0;
                c.noise[i] = noise.next();
            }

            phase[0] = p0;
            phase[1] = p1;
            lfo1Phase = l1;
            lfo2Phase = l2;

            // The octave is computed from its stored phases because its step changes with the
            // wobble, whereas a SteppedSine is built with one fixed step.
            for (int i = 0; i < c.count; ++i)
                c.wave[1][i] = sineOfTurns (c.turns[1][i]);

            for (int i = 0; i < c.count; ++i)
            {
                const float m = c.mod[i];
                const double p = c.turns[0][i];
                c.inLeft[i] = pulse (p, c.increments[0][i], 0.36f) * 0.24f
                              + (2.0f * triangle (p) - 1.0f) * 0.52f
                              + c.wave[1][i] * 0.18f * m
                              + c.noise[i] * 0.008f;
                c.cutoff[i] = m * 420.0f + base;
            }

            filterLeft (c);

            for (int i = 0; i < c.count; ++i)
                c.left[i] = tanhOf (c.left[i] * 1.45f) * 0.21f;

            pan (c);
        });
    }

    const std::atomic<int>& presetSource;
    // The preset fixed by startNote(), which may differ from presetSource while an old note fades.
    int notePreset = presetLoFiCassette;
    juce::ADSR ampEnv, modEnv;
    juce::Random random;
    int note = 60;
    double frequency = 440.0;
    float velocity = 0.8f;
    float panLeft = 0.7071f, panRight = 0.7071f;
    // In turns; which oscillator uses which entry depends on the preset.
    double phase[4] {};
    double lfo1Phase = 0.0, lfo2Phase = 0.0;
    double lfo1Rate = 0.42, lfo2Rate = 1.15;
    // Seconds since the note started, advanced by bowedStrings() alone.
    double elapsed = 0.0;
    float decayFast = 1.0f, decaySlow = 1.0f;
    float cutoffBase = 1200.0f;
    float resonance = 0.72f;
    StateVariableLowPass filter1, filter2;
    float noiseState = 0.0f;

    double rate = fallbackSampleRate;
    double dt = 1.0 / fallbackSampleRate;
    float dampingFactor = 1.0f / 0.72f;
    // The last clamped cutoff and the coefficients that belong to it; the three have to change
    // together.
    float cachedCutoff = -1.0f;
    float cachedG = 0.0f, cachedA1 = 1.0f;
};

// The cast is valid because the constructor adds no other type of voice. The index has to be below
// getNumVoices(), as getVoice() returns null beyond it.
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

    // Numbers outside the table read as the first name, although a voice plays silence for them.
    return names[preset >= 0 && preset < numPreviewPresets ? preset : 0];
}

PreviewSynth::PreviewSynth()
{
    // Voices take the synthesiser's rate when added; render stays valid before the first prepare.
    synth.setCurrentPlaybackSampleRate (fallbackSampleRate);
    synth.addSound (new PreviewSound());

    // The synthesiser takes ownership of the voices. They share the one preset number and get a
    // seed made from their index.
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new BoutiqueVoice (preset, voiceSeed (i + 1)));
}

// Has to be called while render() is not running, as it changes plain members that render() uses.
// The block size is ignored because voices work in fixed chunks.
void PreviewSynth::prepare (double sampleRate, int)
{
    const double rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    synth.setCurrentPlaybackSampleRate (rate);

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto& voice = voiceAt (synth, i);
        voice.setCurrentPlaybackSampleRate (rate);
        // The envelopes are members of the voice that JUCE does not know about, so they need the
        // rate separately.
        voice.setEnvelopeSampleRate (rate);
    }

    // 201.06194 is 2 * pi * 32. At 44100 Hz the coefficient is about 0.00455.
    highPassCoef = 1.0f - std::exp (-201.06194f / static_cast<float> (rate));
    highPassState[0] = 0.0f;
    highPassState[1] = 0.0f;
}

void PreviewSynth::selectPreset (int newPreset)
{
    // The number is stored before the flag. In the other order render() could take the flag, start
    // a note with the old preset and leave it without a fade. Selecting the current preset again
    // raises no flag.
    if (preset.exchange (newPreset) != newPreset)
        presetChanged.exchange (true);
}

int PreviewSynth::currentPreset() const
{
    return preset.load();
}

void PreviewSynth::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int n)
{
    // The exchange reads and clears the flag in one step. It comes before the synthesiser runs, so
    // old voices are already fading when this block's notes start with the new preset.
    if (presetChanged.exchange (false))
        releaseSoundingVoicesQuickly();

    synth.renderNextBlock (buffer, midi, start, n);

    // The stage processes whatever the range holds, including content that was there before the
    // voices added to it.
    if (buffer.getNumChannels() > 0 && n > 0)
        applyOutputStage (buffer, start, n);
}

void PreviewSynth::allNotesOff()
{
    // Passing false cuts the voices at once with no release, unlike the 25 ms fade after a preset
    // change.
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
    const float coefficient = highPassCoef;

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* data = buffer.getWritePointer (channel, start);
        // Carried over from the previous call, so the filter runs on smoothly across block
        // borders.
        float state = highPassState[channel];

        for (int i = 0; i < n; ++i)
        {
            const float x = data[i];
            // state follows the slow part of the signal and the subtraction leaves the rest. For a
            // constant input of 0.5 it approaches 0.5 and the output goes to 0.
            state += (x - state) * coefficient;
            data[i] = x - state;
        }

        highPassState[channel] = state;

        // Quiet signals gain slightly, 1.18 * 0.92 or about 1.09, while an input of 1.0 comes out
        // near 0.76.
        for (int i = 0; i < n; ++i)
            data[i] = tanhOf (data[i] * 1.18f) * 0.92f;
    }
}

} // namespace Vorn
