/*
 * Turns a chord into an arpeggio in three stages: a sorted pool of tones, a list of timed events
 * that point into it by index, and the notes themselves. buildArpEvents picks a pattern, a tone
 * sequence and a rhythm, then steps through both together until the chord is nearly over; the
 * cascade pattern lays out its own events instead. renderArpeggio turns events into pitches,
 * lengths and velocities. Both draw from the same generator, and many draws happen only under a
 * condition, so a change to a condition or its order shifts the draws after it.
 */
#include "RenderPatterns.h"

#include "PerformanceStyles.h"
#include "RenderOperations.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vorn
{

namespace
{
    // Only the first size durations count. Any unused entries are 0, and reading one would leave
    // the step loop standing still.
    struct Rhythm
    {
        std::array<double, 6> durations;
        size_t size;
    };

    constexpr std::array<Rhythm, 5> generalRhythms {{
        { {{ 0.5, 0.5, 0.5, 0.5 }}, 4 },
        { {{ 0.75, 0.25, 0.5, 0.5 }}, 4 },
        { {{ 0.5, 0.25, 0.25, 1.0 }}, 4 },
        { {{ 1.0, 0.5, 0.25, 0.25 }}, 4 },
        { {{ 0.5, 0.5, 0.75, 0.25 }}, 4 },
    }};
    constexpr Rhythm fastRhythm { {{ 0.25, 0.25, 0.5, 0.25, 0.25, 0.5 }}, 6 };
    constexpr Rhythm slowRhythm { {{ 1.0, 0.5, 0.5 }}, 3 };

    int drawIndex (EngineRandom& rng, int n) { return static_cast<int> (drawChoice (rng, static_cast<std::uint32_t> (n))); }

    // A quick run through the tones, up or down, then slower single tones until the chord is
    // nearly over.
    std::vector<ArpEvent> buildCascade (int n, double L, float motion, float feel, EngineRandom& rng)
    {
        const int m = n - 1;
        const double limit = L - 0.12;
        const bool descending = drawChance (rng, 0.3);
        const double spacing = motion > 0.55f ? 0.16 : 0.22;

        std::vector<ArpEvent> events;
        for (int k = 0; k < n && k * spacing < limit; ++k)
            events.push_back ({ k * spacing, spacing, descending ? m - k : k, -1, false, false, k == 0 });

        const double runEnd = static_cast<double> (events.size()) * spacing;
        // The slow part waits for the next half beat, or for 0.35 beat after the run if that is
        // later: four tones 0.16 apart end at 0.64, so it starts at 1.0.
        double t = std::max (std::ceil (2.0 * runEnd) / 2.0, runEnd + 0.35);
        int tone = m;

        while (t < L - 0.2)
        {
            double duration;
            if (motion > 0.6f)
                duration = drawChance (rng, 0.5) ? 0.5 : 0.75;
            else
                duration = drawChance (rng, 0.55) ? 1.0 : 0.75;

            const bool octaveUp = motion > 0.45f && drawChance (rng, 0.28);
            const int second = n >= 3 && feel > 0.4f && drawChance (rng, 0.25) ? (tone + 1) % n : -1;

            events.push_back ({ t, duration, tone, second, octaveUp, false, false });
            t += duration;
            // Adding n - 1 modulo n goes down one tone and wraps to the top: with four tones 3, 2,
            // 1, 0, 3.
            tone = (tone + m) % n;
        }

        return events;
    }

    // Pairs the outer tones and works inwards, then adds the middle and top: four tones give 0 3 1
    // 2 2 3, or 3 0 2 1 2 3 with the top first.
    std::vector<int> insideOutSequence (int n, int position, EngineRandom& rng)
    {
        bool topFirst = false;
        // An odd position has two tries at the top first, 0.55 and then 0.35, or about 0.71 in
        // all.
        if (position % 2 != 0)
            topFirst = drawChance (rng, 0.55);
        if (! topFirst)
            topFirst = drawChance (rng, 0.35);

        std::vector<int> sequence;
        for (int low = 0, high = n - 1; low <= high; ++low, --high)
        {
            if (low == high)
            {
                sequence.push_back (low);
                break;
            }
            sequence.push_back (topFirst ? high : low);
            sequence.push_back (topFirst ? low : high);
        }

        if (n >= 3)
        {
            sequence.push_back (n / 2);
            sequence.push_back (n - 1);
        }
        return sequence;
    }

    std::vector<int> topPivotSequence (int n, EngineRandom& rng)
    {
        const int m = n - 1;
        const int pivot = drawChance (rng, 0.8) ? m : 0;
        // Skipping the pivot would leave a lone tone with an empty sequence, and the caller takes
        // its index modulo the sequence size.
        if (n == 1)
            return { 0 };

        std::vector<int> sequence;
        // The pivot follows each other tone: with four tones and the top as pivot, 0 3 1 3 2 3.
        for (int t = 0; t <= m; ++t)
        {
            if (t == pivot)
                continue;
            sequence.push_back (t);
            sequence.push_back (pivot);
        }
        return sequence;
    }

    std::vector<int> dyadRollSequence (int n, EngineRandom& rng)
    {
        const int m = n - 1;
        // The limits by m keep the indices inside a small pool: four tones give 0 1 3 2, two give
        // 0 1 1 1.
        std::vector<int> sequence { 0, std::min (m, 1), m, std::min (m, 2) };
        if (drawChance (rng, 0.4))
            std::swap (sequence[1], sequence[2]);
        return sequence;
    }

    std::vector<int> polyRhythmSequence (int n, EngineRandom& rng)
    {
        const int m = n - 1;
        std::vector<int> sequence;
        if (n >= 4 && drawChance (rng, 0.45))
            sequence = { 0, m, 1, m - 1, std::min (m, 2) };
        else
            sequence = { 0, std::min (m, 2), std::min (m, 1) };

        if (drawChance (rng, 0.45))
            std::reverse (sequence.begin(), sequence.end());
        return sequence;
    }

    std::vector<int> randomWalkSequence (int n, EngineRandom& rng)
    {
        std::vector<int> sequence;
        sequence.reserve (12);
        int t = drawIndex (rng, n);
        for (int step = 0; step < 12; ++step)
        {
            sequence.push_back (t);
            int v = drawIndex (rng, n);
            // A repeat is redrawn among the other tones: from 2 of 4 the offsets 1 to 3 lead to 3,
            // 0 or 1.
            if (n > 1 && v == t)
                v = (t + 1 + drawIndex (rng, n - 1)) % n;
            t = v;
        }
        return sequence;
    }

    Rhythm chooseRhythm (int pattern, float motion, int position, bool morphing, EngineRandom& rng)
    {
        if (pattern == arpPoly34)
        {
            const double h = motion > 0.68f ? 0.25 : 0.5;
            return { {{ h, h, h }}, 3 };
        }
        if (pattern == arpOrganicDrift)
            return generalRhythms[drawChoice (rng, 5)];
        if (morphing && motion > 0.75f)
            return fastRhythm;
        if (motion < 0.35f)
            return slowRhythm;

        // The position turns the choice, so the three rhythms within reach change from chord to
        // chord.
        return generalRhythms[(drawChoice (rng, 3) + static_cast<std::uint32_t> (position)) % 5];
    }

    double restChance (int pattern, float motion)
    {
        if (pattern == arpPoly34)
            return (1.0 - motion) * 0.12;
        if (pattern == arpOrganicDrift)
            return 0.3 - 0.18 * motion;
        return 0.22 - 0.15 * motion;
    }
}

std::vector<int> arpToneSequence (int pattern, int n, int position, EngineRandom& rng)
{
    switch (pattern)
    {
        case arpInsideOut: return insideOutSequence (n, position, rng);
        case arpTopPivot:  return topPivotSequence (n, rng);
        case arpDyadRoll:  return dyadRollSequence (n, rng);
        case arpPoly34:    return polyRhythmSequence (n, rng);
        default:           return randomWalkSequence (n, rng);
    }
}

std::vector<ArpEvent> buildArpEvents (int arpPattern, int arpVariant, int n, double L, float motion, float feel,
                                      int position, bool morphing, EngineRandom& rng)
{
    if (n <= 0 || L < 0.25)
        return {};

    int pattern = arpPattern;
    if (pattern == arpAutoEvolve)
    {
        pattern = arpVariant;
        // Later chords keep the render's variant with a chance of 0.62, or else draw any of 1 to
        // 6, which can be the variant again.
        if (position > 0 && ! drawChance (rng, 0.62))
            pattern = 1 + drawIndex (rng, 6);
    }

    if (pattern == arpCascade)
        return buildCascade (n, L, motion, feel, rng);

    auto sequence = arpToneSequence (pattern, n, position, rng);
    const size_t sequenceSize = sequence.size();

    if (arpPattern == arpAutoEvolve && sequenceSize >= 3 && position > 0 && drawChance (rng, 0.65))
    {
        const size_t j = drawChoice (rng, static_cast<std::uint32_t> (sequenceSize));
        std::swap (sequence[j], sequence[(j + 1) % sequenceSize]);
    }

    const Rhythm rhythm = chooseRhythm (pattern, motion, position, morphing, rng);
    const double rest = std::max (restChance (pattern, motion), 0.0);
    const double limit = L - 0.12;

    double secondChance = 0.0;
    if (pattern == arpDyadRoll)
        secondChance = 0.52;
    else if (! morphing && feel > 0.3f)
        secondChance = 0.14 + 0.16 * feel;

    std::vector<ArpEvent> events;
    double t = 0.0;
    // s counts rests too, so a rest uses up its tone and its duration, and the sequence and rhythm
    // run on independently when their sizes differ.
    for (size_t s = 0; t < limit; ++s)
    {
        const double duration = rhythm.durations[s % rhythm.size];

        // The first step is exempt, so the list always opens with an event at offset 0.
        if (s > 0 && drawChance (rng, rest))
        {
            t += duration;
            continue;
        }

        ArpEvent event;
        event.offsetBeats = t;
        event.lengthBeats = duration;
        event.toneIndex = sequence[s % sequenceSize];

        // With three tones or more the next one up always differs from the tone itself.
        if (n >= 3 && s > 0 && drawChance (rng, secondChance))
            event.secondToneIndex = (event.toneIndex + 1) % n;

        // The first n steps stay in their own octave.
        if (s >= static_cast<size_t> (n) && motion > 0.45f)
            event.octaveUp = drawChance (rng, pattern == arpOrganicDrift ? 0.28 : 0.18);

        if (s > 0 && event.secondToneIndex < 0 && feel > 0.35f && duration <= 0.5)
            event.neighbour = drawChance (rng, pattern == arpOrganicDrift ? 0.22 : 0.12 * feel);

        event.accent = s == 0 || (pattern == arpPoly34 && s % sequenceSize == 0);

        events.push_back (event);
        t += duration;
    }

    return events;
}

std::vector<int> buildArpTonePool (const ChordContext& chord, float motion, bool morphing)
{
    auto pool = chord.upper;
    if (morphing && motion > 0.52f && chord.gain > 0.8f && pool.front() + 12 <= 86)
        pool.push_back (pool.front() + 12);

    std::sort (pool.begin(), pool.end());
    return pool;
}

void renderArpeggio (RenderContext& context, const ChordContext& chord, bool morphing)
{
    const auto pool = buildArpTonePool (chord, context.motion, morphing);
    const int n = static_cast<int> (pool.size());
    const auto events = buildArpEvents (context.arpPattern, context.arpVariant, n, chord.length, context.motion,
                                        context.feel, chord.position, morphing, context.rng);

    for (const auto& event : events)
    {
        const double t = swingTime (chord.start + event.offsetBeats, context.feel);
        // A late event is skipped before its pitch and velocity draws, so it uses none of them.
        if (t >= chord.end - 0.04)
            continue;

        int p = pool[static_cast<size_t> (event.toneIndex % n)];
        if (event.octaveUp && p + 12 <= 88)
            p += 12;
        if (event.neighbour)
            p = moveByScaleSteps (p, drawChance (context.rng, 0.5) ? 1 : -1, context.scale);

        const double available = chord.end - t - 0.02;
        // Morphing notes last a little beyond their step, 0.675 beat for a 0.5 step at feel 0.5;
        // the others ring to the chord's end. Either way available stops the note 0.02 beat short
        // of it.
        const double length = morphing
                                  ? std::min (available, (1.15 + 0.4 * context.feel) * event.lengthBeats)
                                  : std::min (std::max (chord.length - event.offsetBeats, 2.8 * event.lengthBeats), available);

        const float gain = energyArcGain (context.energyArc, t / context.loopBeats, t);
        const int base = event.accent ? 86 : (event.neighbour ? 64 : 74);
        addPhraseNote (context, p, jitterVelocity (base, gain, context.feel, context.rng), t, length,
                       laneChords, chord.chordIndex);

        if (event.secondToneIndex >= 0)
        {
            const int q = pool[static_cast<size_t> (event.secondToneIndex % n)];
            // An octave jump can land the first tone on the second's pitch, and striking it twice
            // is avoided.
            if (q != p)
            {
                // The delay is 3.5 to 10 ms turned into beats: at 120 bpm and full feel, 10 x
                // 0.002 = 0.02 beat.
                const double delay = (3.5 + 6.5 * context.feel) * context.beatsPerMs;
                addPhraseNote (context, q, jitterVelocity (base - 6, gain, context.feel, context.rng), t + delay,
                               std::max (length - delay, 0.12), laneChords, chord.chordIndex);
            }
        }
    }
}

} // namespace Vorn
