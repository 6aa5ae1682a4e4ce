/*
 * Plays MIDI into PreviewSynth and judges the audio that comes back: its level, its silence after
 * release, its exact repeatability and its closeness to a reference. The helper chord builds timed
 * events, render feeds them to the synthesiser in blocks, and peak and allFinite measure the
 * result. A test that renders prepares the synthesiser first; sounding notes carry over from one
 * render call to the next, so a test can change the preset or cut the notes between two calls. The
 * second half computes one voice in plain double-precision formulas, passes it through a matching
 * output stage and compares it with the render sample by sample.
 */
#include "PreviewSynth.h"
#include "VoiceDsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace Vorn;

namespace
{
using Events = std::vector<std::pair<int, juce::MidiMessage>>;

constexpr int blockSize = 512;

// Drives the synthesiser the way processBlock does: cleared blocks, each with its own MIDI.
juce::AudioBuffer<float> render (PreviewSynth& synth, int channels, int total, const Events& events = {})
{
    // Denormals are flushed to zero until this function returns, so long decaying tails do not
    // slow the render down.
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> out (channels, total);
    juce::AudioBuffer<float> block (channels, blockSize);

    // The last block may be short: 30000 samples make 58 full blocks and one of 304.
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        // The one buffer serves the whole loop, so without this the previous block's audio would
        // still be in it.
        block.clear();
        juce::MidiBuffer midi;

        // The whole list is searched for every block, so events need not be in time order. The
        // half-open range puts an event in exactly one block: sample 20000 goes to the block at
        // 19968, with offset 32. An event at or after total is dropped.
        for (const auto& [sample, message] : events)
            if (sample >= start && sample < start + n)
                midi.addEvent (message, sample - start);

        synth.render (block, midi, 0, n);

        for (int channel = 0; channel < channels; ++channel)
            out.copyFrom (channel, start, block, channel, 0, n);
    }

    return out;
}

// Largest magnitude over all channels in [from, to); an empty range or a buffer without channels
// gives 0. A NaN loses the comparison in std::max and leaves the result as it was, so tests that
// must rule it out call allFinite as well.
float peak (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float result = 0.0f;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = from; i < to; ++i)
            result = std::max (result, std::abs (buffer.getSample (channel, i)));

    return result;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

// A negative offSample leaves the keys down. On and off events alternate note by note, so the list
// is not in time order; render copes with that.
Events chord (std::initializer_list<int> notes, int onSample, int offSample, juce::uint8 velocity = 100, int channel = 1)
{
    Events events;

    for (int note : notes)
    {
        events.emplace_back (onSample, juce::MidiMessage::noteOn (channel, note, velocity));

        if (offSample >= 0)
            events.emplace_back (offSample, juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
    }

    return events;
}

int samples (double seconds, double rate) { return static_cast<int> (seconds * rate); }

// Release times in seconds, indexed by preset number, from which the tests work out how long to
// render. They repeat the fourth amp value in each row of tones, so the two tables must change
// together.
constexpr float ampRelease[numPreviewPresets] = { 0.78f, 1.25f, 0.48f, 0.95f, 0.58f, 1.1f, 0.68f, 0.78f };
} // namespace

TEST (PreviewSynth, PresetNames)
{
    // The last three numbers have no name of their own and fall back to that of preset 0.
    const std::pair<int, const char*> cases[] = {
        { 0, "Felt Piano" },     { 1, "Analog Juno Pad" }, { 2, "Kalimba Pluck" }, { 3, "Glass Celeste" },
        { 4, "Tape Rhodes Mk1" }, { 5, "Bowed Strings" },  { 6, "Lo-Fi Cassette" }, { 7, "Nylon Harp" },
        { 8, "Felt Piano" },     { -1, "Felt Piano" },     { 1000, "Felt Piano" },
    };

    for (const auto& [preset, name] : cases)
        EXPECT_EQ (presetName (preset), juce::String (name)) << preset;
}

TEST (PreviewSynth, StartsOnLoFiCassetteAndTracksTheSelection)
{
    PreviewSynth synth;
    EXPECT_EQ (synth.currentPreset(), presetLoFiCassette);

    synth.selectPreset (presetNylonHarp);
    EXPECT_EQ (synth.currentPreset(), presetNylonHarp);

    // A number outside the table is kept and read back as given, not clamped.
    synth.selectPreset (12);
    EXPECT_EQ (synth.currentPreset(), 12);
}

class EveryPreset : public ::testing::TestWithParam<int>
{
};

TEST_P (EveryPreset, SoundsThenFallsSilentAfterItsRelease)
{
    constexpr double rate = 48000.0;
    const int preset = GetParam();
    PreviewSynth synth;
    synth.prepare (rate, blockSize);
    synth.selectPreset (preset);

    const int noteOff = samples (0.6, rate);
    // For preset 0 the note ends at 28800 and silence is expected from about 75840: 0.78 s of
    // release plus 0.2 s. The extra time lets the output stage's high-pass, with a time constant
    // of about 5 ms, settle below the limit.
    const int silentFrom = noteOff + samples (ampRelease[preset] + 0.2, rate);
    const auto out = render (synth, 2, silentFrom + samples (0.1, rate), chord ({ 48, 55, 64, 71 }, 0, noteOff));

    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (peak (out, 0, noteOff), 0.02f);
    // The output stage ends in a tanh scaled by 0.92, so no sum of voices can exceed this.
    EXPECT_LE (peak (out, 0, out.getNumSamples()), 0.92f);
    EXPECT_LT (peak (out, silentFrom, out.getNumSamples()), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (PreviewSynth, EveryPreset, ::testing::Range (0, numPreviewPresets));

TEST (PreviewSynth, TwentyFourLoudVoicesStayBelowTheClip)
{
    for (int preset = 0; preset < numPreviewPresets; ++preset)
    {
        PreviewSynth synth;
        synth.prepare (44100.0, blockSize);
        synth.selectPreset (preset);

        // Notes 36 to 59 at full velocity, all on the first sample. Half a second of audio
        // outlasts the slowest attack, 0.36 s, so the slow presets reach full level too.
        Events events;
        for (int note = 36; note < 60; ++note)
            events.emplace_back (0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 127));

        const auto out = render (synth, 2, 22050, events);
        EXPECT_TRUE (allFinite (out)) << preset;
        EXPECT_GT (peak (out, 0, 22050), 0.3f) << preset;
        EXPECT_LE (peak (out, 0, 22050), 0.92f) << preset;
    }
}

TEST (PreviewSynth, PresetChangeFadesSoundingVoicesWithin25Milliseconds)
{
    constexpr double rate = 44100.0;
    PreviewSynth synth;
    synth.prepare (rate, blockSize);
    synth.selectPreset (presetAnalogJunoPad);

    // The keys stay down: only the preset change ends the chord.
    const auto before = render (synth, 2, samples (0.5, rate), chord ({ 57, 60, 64 }, 0, -1));
    // Without this, a chord that had not sounded at all would pass the silence checks below.
    ASSERT_GT (peak (before, before.getNumSamples() - 2048, before.getNumSamples()), 0.05f);

    synth.selectPreset (presetGlassCeleste);
    const auto after = render (synth, 2, samples (0.3, rate));

    // The first 256 samples, about 6 ms, must still sound: the old voices fade and are not cut.
    EXPECT_GT (peak (after, 0, 256), 0.02f);
    EXPECT_LT (peak (after, 1200, 2400), 0.01f);    // only the high-pass settling after 1103 samples
    EXPECT_LT (peak (after, samples (0.1, rate), after.getNumSamples()), 1.0e-6f);
}

TEST (PreviewSynth, NotesTakeThePresetSelectedWhenTheyStart)
{
    constexpr double rate = 44100.0;
    PreviewSynth synth;
    synth.prepare (rate, blockSize);
    synth.selectPreset (presetFeltPiano);
    render (synth, 2, 8192, chord ({ 60, 64 }, 0, -1));

    // A stored preset outside the table plays silence; the old chord fades meanwhile.
    synth.selectPreset (9);
    // Lets the old chord's 25 ms fade and the high-pass tail run out, so that the next render
    // measures the new notes alone.
    render (synth, 2, samples (0.2, rate));
    const auto silent = render (synth, 2, samples (0.5, rate), chord ({ 62, 65 }, 0, -1));
    EXPECT_LT (peak (silent, 0, silent.getNumSamples()), 1.0e-9f);

    synth.selectPreset (presetFeltPiano);
    const auto sounding = render (synth, 2, samples (0.5, rate), chord ({ 67 }, 0, -1));
    EXPECT_GT (peak (sounding, 0, sounding.getNumSamples()), 0.05f);
}

TEST (PreviewSynth, VelocityBelowTheFloorPlaysAtTheFloor)
{
    const auto play = [] (juce::uint8 velocity)
    {
        // A fresh synthesiser for each velocity gives the three renders the same random start
        // phases, so any difference comes from velocity alone.
        PreviewSynth synth;
        synth.prepare (44100.0, blockSize);
        return render (synth, 2, 8192, chord ({ 60 }, 0, -1, velocity));
    };

    // Velocity 6 (0.047) and 19 (0.1496) both play as 0.15; 20 (0.157) does not.
    const auto quiet = play (6);
    const auto floor = play (19);
    const auto above = play (20);

    float differenceToFloor = 0.0f, differenceToAbove = 0.0f;
    for (int i = 0; i < quiet.getNumSamples(); ++i)
    {
        differenceToFloor = std::max (differenceToFloor, std::abs (quiet.getSample (0, i) - floor.getSample (0, i)));
        differenceToAbove = std::max (differenceToAbove, std::abs (quiet.getSample (0, i) - above.getSample (0, i)));
    }

    // Exact equality holds because both velocities are raised to the same 0.15 before they affect
    // the sound.
    EXPECT_EQ (differenceToFloor, 0.0f);
    EXPECT_GT (differenceToAbove, 1.0e-4f);
}

TEST (PreviewSynth, NotesOnAnyChannelSound)
{
    for (int channel : { 1, 2, 10, 16 })
    {
        PreviewSynth synth;
        synth.prepare (44100.0, blockSize);
        const auto out = render (synth, 2, 8192, chord ({ 60 }, 0, -1, 100, channel));
        EXPECT_GT (peak (out, 0, 8192), 0.02f) << channel;
    }
}

TEST (PreviewSynth, AllNotesOffCutsEveryVoice)
{
    PreviewSynth synth;
    synth.prepare (44100.0, blockSize);
    synth.selectPreset (presetBowedStrings);
    const auto held = render (synth, 2, 44100, chord ({ 48, 52, 55 }, 0, -1));
    ASSERT_GT (peak (held, 40000, 44100), 0.05f);

    synth.allNotesOff();
    const auto after = render (synth, 2, 22050);
    // This preset's own release lasts 1.1 s, so silence after 4410 samples, a tenth of a second,
    // shows a cut and not an ordinary note-off.
    EXPECT_LT (peak (after, 4410, 22050), 1.0e-6f);
}

TEST (PreviewSynth, PrepareWithRateZeroRunsAt44100)
{
    PreviewSynth atZero, at44100;
    // Both arguments are zero here, yet render still passes blocks of 512 samples; the output must
    // equal that of the normally prepared synthesiser exactly.
    atZero.prepare (0.0, 0);
    at44100.prepare (44100.0, blockSize);

    const auto events = chord ({ 60, 67 }, 100, 20000);
    const auto a = render (atZero, 2, 30000, events);
    const auto b = render (at44100, 2, 30000, events);

    for (int i = 0; i < 30000; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
}

// Each voice's first note takes its start phases from its random source's first draws: they spread over
// the unit range rather than all lying near 0.
TEST (PreviewSynth, VoicesStartFromSpreadPhases)
{
    std::vector<double> firstDraws;
    // Voices are numbered from 1 for seeding; referenceVoice relies on the same numbering.
    for (int voice = 1; voice <= PreviewSynth::numVoices; ++voice)
        firstDraws.push_back (juce::Random (VoiceDsp::voiceSeed (voice)).nextDouble());

    std::sort (firstDraws.begin(), firstDraws.end());
    EXPECT_LT (firstDraws.front(), 0.2);
    EXPECT_GT (firstDraws.back(), 0.8);
    // In a sorted list equal values are neighbours, so reaching the end means that no two voices
    // share a first draw.
    EXPECT_EQ (std::adjacent_find (firstDraws.begin(), firstDraws.end()), firstDraws.end());

    int aboveHalf = 0;
    for (const double draw : firstDraws)
        aboveHalf += draw > 0.5 ? 1 : 0;
    // The limits lie evenly around 12, the number expected above one half from 24 uniform draws.
    // The seeds are fixed, so the count does not vary between runs.
    EXPECT_GE (aboveHalf, 6);
    EXPECT_LE (aboveHalf, 18);
}

TEST (PreviewSynth, RendersRepeatFromOneSynthesiserToTheNext)
{
    Events chord;
    // One note for each voice, 7 samples apart, so that starts fall at many different offsets
    // within a block.
    for (int i = 0; i < PreviewSynth::numVoices; ++i)
        chord.push_back ({ i * 7, juce::MidiMessage::noteOn (1, 40 + i * 2, (juce::uint8) 100) });

    PreviewSynth first, second;
    first.prepare (44100.0, blockSize);
    second.prepare (44100.0, blockSize);
    const auto a = render (first, 2, 8192, chord);
    const auto b = render (second, 2, 8192, chord);

    // Compares bits, which is stricter than comparing values: 0.0 and -0.0 would differ.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), 8192 * sizeof (float)), 0);
}

TEST (PreviewSynth, EmptyRangesAndChannellessBuffersAreHarmless)
{
    PreviewSynth synth;
    synth.prepare (44100.0, blockSize);

    juce::AudioBuffer<float> none (0, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The note-on arrives with no channel to write to; this call passes if it returns normally.
    synth.render (none, midi, 0, 64);

    juce::AudioBuffer<float> stereo (2, 64);
    stereo.clear();
    synth.render (stereo, {}, 0, 0);
    EXPECT_EQ (peak (stereo, 0, 64), 0.0f);
}

// A plain double-precision version of the voice and output stage, written from the sound's rules, pins the
// rendered sound against the optimised voice: one note on the first voice, whose random source has voice 1's seed.
namespace
{
struct Tone
{
    // Attack, decay and release are in seconds, sustain is a level. The first envelope sets
    // loudness; the second shapes timbre through the filter cutoff and the strength of partials.
    juce::ADSR::Parameters amp, mod;
    double cutoffPerVelocity, cutoffOffset, keyTracking, resonance, lfo1Rate, lfo2Rate;
};

// Rows are indexed by preset number and must stay in the order of the cases in referenceVoice.
const Tone tones[numPreviewPresets] = {
    { { 0.007f, 2.8f, 0.24f, 0.78f }, { 0.002f, 0.5f, 0.04f, 0.28f }, 980, 540, 0.35, 0.62, 0.42, 1.15 },
    { { 0.28f, 1.4f, 0.84f, 1.25f }, { 0.55f, 1.8f, 0.55f, 1.2f }, 1150, 620, 0.45, 0.78, 0.42, 1.15 },
    { { 0.003f, 0.78f, 0.04f, 0.48f }, { 0.001f, 0.12f, 0.0f, 0.1f }, 2100, 680, 0.4, 0.92, 0.42, 1.15 },
    { { 0.005f, 1.95f, 0.08f, 0.95f }, { 0.001f, 0.52f, 0.0f, 0.45f }, 2400, 1200, 0.5, 0.7, 0.42, 1.15 },
    { { 0.004f, 1.75f, 0.24f, 0.58f }, { 0.001f, 0.42f, 0.06f, 0.28f }, 1900, 1100, 0.3, 0.66, 3.8, 1.15 },
    { { 0.36f, 0.9f, 0.88f, 1.1f }, { 0.5f, 1.1f, 0.72f, 0.95f }, 1250, 780, 0.45, 0.82, 4.8, 1.15 },
    { { 0.015f, 1.35f, 0.42f, 0.68f }, { 0.01f, 0.48f, 0.15f, 0.35f }, 820, 560, 0.25, 0.74, 0.65, 5.3 },
    { { 0.003f, 1.65f, 0.03f, 0.78f }, { 0.001f, 0.3f, 0.0f, 0.22f }, 2400, 750, 0.45, 0.8, 0.42, 1.15 },
};

constexpr double pi = juce::MathConstants<double>::pi;

// Phases are counted in turns, so one cycle runs from 0 to 1.
double S (double p) { return std::sin (2.0 * pi * p); }
double frac (double p) { return p - std::floor (p); }

// Rounds off the jump of a waveform where its phase wraps, given phase p and its increment d per
// sample. It is non-zero only within one increment of the wrap: it climbs from 0 to 1 just before
// and from -1 to 0 just after. With d = 0.01 and p = 0.002 it gives 0.4 - 0.04 - 1 = -0.64, which
// moves saw from -0.996 to -0.356.
double blep (double p, double d)
{
    if (p < d)
        return 2.0 * (p / d) - (p / d) * (p / d) - 1.0;
    if (p > 1.0 - d)
        return ((p - 1.0) / d) * ((p - 1.0) / d) + 2.0 * ((p - 1.0) / d) + 1.0;
    return 0.0;
}

double saw (double p, double d) { return (2.0 * p - 1.0) - blep (p, d); }
// The wave rises at the wrap and falls at p = w, so one correction is added and one subtracted.
// The second phase is shifted to make the fall land on 0.
double pulse (double p, double d, double w) { return (p < w ? 1.0 : -1.0) + blep (p, d) - blep (frac (p - w + 1.0), d); }

// Low-pass filter with two state values that carry over from sample to sample, so each independent
// signal needs its own instance: the stereo presets 1 and 5 use f1 for the left and f2 for the
// right.
struct Svf
{
    double ic1 = 0.0, ic2 = 0.0;

    double operator() (double x, double c, double resonance, double rate)
    {
        // At 48000 Hz the upper limit is 20160 Hz. Staying below half the sample rate keeps the
        // tangent finite and positive.
        const double fc = c < 80.0 ? 80.0 : std::min (c, 0.42 * rate);
        const double g = std::tan (pi * fc / rate);
        const double k = 1.0 / std::max (resonance, 0.5);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double u = x - ic2;
        const double band = a1 * ic1 + a1 * g * u;
        const double low = ic2 + a1 * g * ic1 + a1 * g * g * u;
        // Both states change only after band and low have been computed, since those need the old
        // values.
        ic1 = 2.0 * band - ic1;
        ic2 = 2.0 * low - ic2;
        return low;
    }
};

enum class Ending { noteOff, presetChange };

// Left and right of the one voice, envelope and velocity applied, before the output stage.
std::vector<std::array<double, 2>> referenceVoice (int preset, int note, juce::uint8 midiVelocity, int endAt, Ending ending,
                                                   int total, double rate)
{
    const auto& tone = tones[preset];
    juce::ADSR amp, mod;
    // The sample rate comes first because juce::ADSR works out its attack and decay rates when the
    // parameters are set.
    amp.setSampleRate (rate);
    mod.setSampleRate (rate);
    amp.setParameters (tone.amp);
    mod.setParameters (tone.mod);

    juce::Random random (VoiceDsp::voiceSeed (1));
    const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const double vel = std::max (0.15, (double) (midiVelocity / 127.0f));
    // Equal-power panning by pitch: the squares of the two gains add up to 1. Note 57 gives e =
    // -0.0625, with gains of about 0.741 left and 0.672 right. Notes 36 and below, and 84 and
    // above, sit at the limits.
    const double e = std::clamp ((note - 60) / 48.0, -0.48, 0.48);
    const double panL = std::cos ((e + 1.0) * pi / 4.0), panR = std::sin ((e + 1.0) * pi / 4.0);
    // The order of draws is part of the sound: three start phases, then lfo2Phase, then the noise.
    // Braces evaluate from left to right, so p[1] takes the first draw. An extra or moved draw
    // would shift everything after it.
    double p[4] = { 0.0, random.nextDouble() * 0.15, random.nextDouble() * 0.3, random.nextDouble() * 0.45 };
    double lfo1Phase = (note % 12) * 0.08, lfo2Phase = random.nextDouble();
    // In hertz. Preset 0 with note 57 (220 Hz) at velocity 100 gives 0.787 * 980 + 540 + 2.2 * 220
    // * 0.35, about 1481.
    const double cutoffBase = vel * tone.cutoffPerVelocity + tone.cutoffOffset + 2.2 * f * tone.keyTracking;
    const double q = tone.resonance;
    const double dt = 1.0 / rate;
    double elapsed = 0.0, noiseState = 0.0;
    // Multiplied once per sample, so their length depends on the sample rate. At 48000 Hz the fast
    // one halves in about 198 samples (4 ms), the slow one in about 2770 (58 ms).
    float decayFast = 1.0f, decaySlow = 1.0f;
    Svf f1, f2;
    amp.noteOn();
    mod.noteOn();

    std::vector<std::array<double, 2>> out ((size_t) total, { 0.0, 0.0 });

    for (int i = 0; i < total; ++i)
    {
        if (i == endAt)
        {
            // The short release must be set before noteOff, because juce::ADSR computes the
            // release rate there from the current level and release time.
            if (ending == Ending::presetChange)
                amp.setParameters ({ tone.amp.attack, tone.amp.decay, tone.amp.sustain, 0.025f });
            amp.noteOff();
            mod.noteOff();
        }

        const double a = amp.getNextSample(), m = mod.getNextSample();
        // Once the loudness envelope has finished, the rest of the output keeps its initial zeros.
        if (! amp.isActive())
            break;

        elapsed += dt;
        decayFast *= 0.9965f;
        decaySlow *= 0.99975f;
        lfo1Phase += tone.lfo1Rate * dt;
        lfo1Phase -= lfo1Phase >= 1.0 ? 1.0 : 0.0;
        lfo2Phase += tone.lfo2Rate * dt;
        lfo2Phase -= lfo2Phase >= 1.0 ? 1.0 : 0.0;
        const double lfo1 = S (lfo1Phase), lfo2 = S (lfo2Phase);
        const double df = decayFast, ds = decaySlow;
        // Advances the first oscillators, one for each increment given, and leaves the others
        // alone; at most four may be passed.
        const auto step = [&p] (std::initializer_list<double> increments)
        {
            int k = 0;
            for (double inc : increments)
                p[k] = frac (p[k] + inc), ++k;
        };
        // Every call takes a number from the voice's random source, so a case that uses noise must
        // call it exactly once per sample.
        const auto noise = [&random] { return 2.0 * random.nextFloat() - 1.0; };
        const double inc = f * dt;
        double L = 0.0, R = 0.0;

        switch (preset)
        {
            case 0:
            {
                // The upper partials lie slightly above whole multiples of the note, so they drift
                // against it instead of locking in phase.
                step ({ inc, 2.0012 * inc, 3.0038 * inc, 4.0075 * inc });
                noiseState += (noise() - noiseState) * 0.14;
                const double x = S (p[2]) * m * 0.16 + S (p[0]) * 0.72 + S (p[1]) * (ds * 0.34 + 0.1)
                                 + S (p[3]) * m * m * 0.07 + noiseState * df * df * (vel * 0.12 + 0.14);
                const double y = std::tanh (f1 (x, vel * 850 * m + cutoffBase, q, rate) * 1.15) * 0.25;
                L = y * panL, R = y * panR;
                break;
            }
            case 1:
            {
                // The two saws sit 0.42% above and below the note. Each side favours a different
                // one, 0.44 against 0.14, which makes the stereo width.
                const double fv = (lfo1 * 0.0016 + 1.0) * f;
                const double incA = fv * 1.0042 * dt, incB = fv * 0.9958 * dt, incC = fv * dt;
                step ({ incA, incB, incC, f * 0.5 * dt });
                const double sA = saw (p[0], incA), sB = saw (p[1], incB);
                const double pw = pulse (p[2], incC, lfo2 * 0.22 + 0.5) * 0.26;
                // A triangle an octave below, left out for notes under 48; the reference cases at
                // notes 57 and 45 cover both branches.
                const double sub = note >= 48 ? (std::abs (2.0 * p[3] - 1.0) * 2.0 - 1.0) * 0.28 : 0.0;
                const double cutoff = m * 920 + cutoffBase + lfo1 * 110;
                L = std::tanh (f1 (sA * 0.44 + sB * 0.14 + pw + sub, cutoff, q, rate) * 1.1) * 0.18;
                R = std::tanh (f2 (sB * 0.44 + sA * 0.14 + pw + sub, cutoff, q, rate) * 1.1) * 0.18;
                break;
            }
            case 2:
            {
                step ({ inc, 2.756 * inc, 2.0 * inc });
                const double tri = std::abs (2.0 * p[0] - 1.0);
                const double x = std::sin (S (p[1]) * df * 1.35 * m + 2.0 * pi * p[0]) * 0.72 + (2.0 * tri - 1.0) * 0.25
                                 + noise() * df * df * 0.09;
                // The second envelope scales the whole base cutoff here, and its sustain is 0, so
                // the filter closes down to 420 Hz.
                const double y = f1 (x, m * cutoffBase + 420, q, rate) * 0.26;
                L = y * panL, R = y * panR;
                break;
            }
            case 3:
            {
                step ({ inc, 2.0 * inc, 4.002 * inc });
                const double bell = std::sin (S (p[2]) * 0.9 * m * m + 2.0 * pi * p[1]) * (m * 0.48 + 0.08);
                const double y = f1 (S (p[0]) * 0.75 + bell, m * 1400 + cutoffBase, q, rate) * 0.23;
                // The unfiltered bell goes in with opposite signs left and right, so it cancels
                // when the channels are averaged to mono.
                L = y * panL + bell * 0.04, R = y * panR - bell * 0.04;
                break;
            }
            case 4:
            {
                step ({ inc, 2.0 * inc, 7.0 * inc });
                const double s = std::sin (S (p[1]) * (m * 0.75 + 0.14) + 2.0 * pi * p[0] + S (p[2]) * m * 0.55 * vel);
                const double sat = std::tanh ((s * 0.08 * s + s) * (vel * 1.15 + 0.25));
                const double y = f1 (sat, cutoffBase, q, rate);
                // lfo1 moves the sound from side to side in place of panning by pitch: at its peak
                // the left factor is 1.0 and the right 0.64.
                L = (0.82 + 0.18 * lfo1) * y * 0.24, R = (0.82 - 0.18 * lfo1) * y * 0.24;
                break;
            }
            case 5:
            {
                // Vibrato waits 0.25 s and reaches full depth at 0.9 s; at 0.575 s it is at one
                // half.
                const double depth = std::clamp ((elapsed - 0.25) / 0.65, 0.0, 1.0);
                const double fv = (depth * lfo1 * 0.0038 + 1.0) * f;
                const double inc0 = fv * dt, incA = fv * 1.0052 * dt, incB = fv * 0.9948 * dt;
                step ({ inc0, incA, incB });
                const double s0 = saw (p[0], inc0) * 0.36, sA = saw (p[1], incA), sB = saw (p[2], incB);
                const double cutoff = m * 760 + cutoffBase;
                L = std::tanh (f1 (sA * 0.42 + s0 + sB * 0.18, cutoff, q, rate) * 1.1) * 0.19;
                R = std::tanh (f2 (sB * 0.42 + s0 + sA * 0.18, cutoff, q, rate) * 1.1) * 0.19;
                break;
            }
            case 6:
            {
                const double fv = (lfo1 * 0.0038 + 1.0 + lfo2 * 0.0014) * f;
                // The pulse needs this sample's modulated increment, since its edge correction
                // spans exactly one increment.
                const double inc0 = fv * dt;
                step ({ inc0, 2.0 * inc0 });
                const double tri = std::abs (2.0 * p[0] - 1.0);
                const double x = pulse (p[0], inc0, 0.36) * 0.24 + (2.0 * tri - 1.0) * 0.52 + S (p[1]) * 0.18 * m + noise() * 0.008;
                const double y = std::tanh (f1 (x, m * 420 + cutoffBase, q, rate) * 1.45) * 0.21;
                L = y * panL, R = y * panR;
                break;
            }
            default:
            {
                step ({ inc, 2.0 * inc, 3.001 * inc, 5.004 * inc });
                noiseState += (noise() - noiseState) * 0.28;
                const double x = S (p[2]) * m * 0.26 + S (p[0]) * 0.68 + S (p[1]) * ds * 0.42 + S (p[3]) * m * m * 0.14
                                 + noiseState * df * df * 0.18;
                const double y = f1 (x, m * cutoffBase + 480, q, rate) * 0.25;
                L = y * panL, R = y * panR;
                break;
            }
        }

        // Envelope and velocity scale the signal after filter and saturation, so a fading note
        // does not change how hard the tanh is driven.
        out[(size_t) i] = { L * a * vel, R * a * vel };
    }

    return out;
}

// Subtracts a one-pole low-pass at 32 Hz, which leaves a high-pass, then saturates to at most
// 0.92. The state starts at zero on every call, so each channel is processed on its own.
std::vector<double> referenceOutputStage (std::vector<double> x, double rate)
{
    const double coefficient = 1.0 - std::exp (-2.0 * pi * 32.0 / rate);
    double state = 0.0;

    for (auto& sample : x)
    {
        state += (sample - state) * coefficient;
        sample = std::tanh ((sample - state) * 1.18) * 0.92;
    }

    return x;
}

struct ReferenceCase
{
    int preset;
    int note;
    int channels;
    Ending ending;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// ReferenceCase.
void PrintTo (const ReferenceCase& c, std::ostream* os)
{
    *os << "preset " << c.preset << ", note " << c.note << ", " << c.channels << " channel(s), "
        << (c.ending == Ending::noteOff ? "note-off" : "preset change");
}
} // namespace

class ReferenceSound : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P (ReferenceSound, MatchesThePlainFormulas)
{
    constexpr double rate = 48000.0;
    constexpr juce::uint8 velocity = 100;
    const auto c = GetParam();
    // Sample 12288, a block boundary. Rendering in two parts there leaves the block edges where a
    // single render would have them.
    const int endAt = 24 * blockSize;
    const int total = endAt + samples (ampRelease[c.preset] + 0.05, rate);

    PreviewSynth synth;
    synth.prepare (rate, blockSize);
    synth.selectPreset (c.preset);

    juce::AudioBuffer<float> out;

    if (c.ending == Ending::noteOff)
    {
        out = render (synth, c.channels, total, chord ({ c.note }, 0, endAt, velocity));
    }
    else
    {
        const auto head = render (synth, c.channels, endAt, chord ({ c.note }, 0, -1, velocity));
        // The preset is changed between two renders. The remainder wraps the last preset to 0, so
        // the new one always differs from the old.
        synth.selectPreset ((c.preset + 1) % numPreviewPresets);
        const auto tail = render (synth, c.channels, total - endAt);
        out.setSize (c.channels, total);
        for (int channel = 0; channel < c.channels; ++channel)
        {
            out.copyFrom (channel, 0, head, channel, 0, endAt);
            out.copyFrom (channel, endAt, tail, channel, 0, total - endAt);
        }
    }

    const auto voice = referenceVoice (c.preset, c.note, velocity, endAt, c.ending, total, rate);
    std::vector<std::vector<double>> channels ((size_t) c.channels, std::vector<double> ((size_t) total));

    for (size_t i = 0; i < voice.size(); ++i)
    {
        if (c.channels == 1)
        {
            // The average is taken before the output stage; its tanh is not linear, so averaging
            // afterwards would give another result.
            channels[0][i] = (voice[i][0] + voice[i][1]) * 0.5;
        }
        else
        {
            channels[0][i] = voice[i][0];
            channels[1][i] = voice[i][1];
        }
    }

    double largestError = 0.0;
    double largestValue = 0.0;

    for (int channel = 0; channel < c.channels; ++channel)
    {
        const auto expected = referenceOutputStage (channels[(size_t) channel], rate);

        for (int i = 0; i < total; ++i)
        {
            largestError = std::max (largestError, std::abs (expected[(size_t) i] - out.getSample (channel, i)));
            largestValue = std::max (largestValue, std::abs (expected[(size_t) i]));
        }
    }

    // Guards against a match between two near-silent signals, which would meet the error limit
    // without proving anything.
    EXPECT_GT (largestValue, 0.02);
    EXPECT_LT (largestError, 5.0e-6);
}

// Every preset gets a note-off case. Notes 36 and 84 reach the panning limits, and the one-channel
// cases test the mono average.
INSTANTIATE_TEST_SUITE_P (PreviewSynth, ReferenceSound,
                          ::testing::Values (ReferenceCase { 0, 57, 2, Ending::noteOff },
                                             ReferenceCase { 1, 57, 2, Ending::noteOff },
                                             ReferenceCase { 1, 45, 2, Ending::noteOff },
                                             ReferenceCase { 2, 72, 2, Ending::noteOff },
                                             ReferenceCase { 3, 84, 2, Ending::noteOff },
                                             ReferenceCase { 3, 84, 1, Ending::noteOff },
                                             ReferenceCase { 4, 50, 2, Ending::noteOff },
                                             ReferenceCase { 5, 62, 2, Ending::noteOff },
                                             ReferenceCase { 6, 60, 2, Ending::noteOff },
                                             ReferenceCase { 7, 36, 2, Ending::noteOff },
                                             ReferenceCase { 1, 64, 2, Ending::presetChange },
                                             ReferenceCase { 6, 60, 1, Ending::presetChange }));
