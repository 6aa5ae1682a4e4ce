/*
 * Turns a chord's upper notes into phrase notes on the chord lane as held, strummed or stabbed
 * chords, and chooses a style for chords that breathe. The renderers delay successive voices by
 * milliseconds converted to beats, and give the jitter a base velocity that feel and gain then act
 * on. Held chords use the chord's own gain, while strums and stabs read the energy arc at the
 * swung time of each stroke. All draws come from the context's generator, so skipping a voice or
 * stroke also shifts the random values of later ones.
 */
#include "ChordLaneStyles.h"

#include "PerformanceStyles.h"
#include "RenderOperations.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vorn
{

namespace
{
    // Offsets are beats from the chord's start and must ascend, because the renderer stops at the
    // first one that falls too late. The level scales a base velocity of 84.
    struct Stroke
    {
        double offset;
        bool down;
        double level;
    };

    struct StrokePattern
    {
        std::array<Stroke, 6> strokes;
        // Shorter patterns leave zeroed entries at the end of the array, so loops must stop at
        // size.
        size_t size;
    };

    constexpr std::array<StrokePattern, 3> strokePatterns {{
        { {{ { 0.0, true, 1.0 }, { 1.0, false, 0.7 }, { 1.5, true, 0.85 },
             { 2.5, false, 0.76 }, { 3.0, true, 0.88 }, { 3.5, false, 0.68 } }}, 6 },
        { {{ { 0.0, true, 1.0 }, { 0.75, false, 0.64 }, { 1.5, true, 0.84 },
             { 2.25, false, 0.72 }, { 3.5, true, 0.8 } }}, 5 },
        { {{ { 0.0, true, 1.0 }, { 1.5, false, 0.78 }, { 2.0, true, 0.88 },
             { 3.25, false, 0.66 }, { 3.75, true, 0.72 } }}, 5 },
    }};

    struct Hit
    {
        double offset;
        double length;
        double level;
    };

    struct HitPattern
    {
        std::array<Hit, 5> hits;
        size_t size;
    };

    constexpr std::array<HitPattern, 3> hitPatterns {{
        { {{ { 0.0, 0.75, 1.0 }, { 1.5, 0.5, 0.85 }, { 2.5, 0.4, 0.68 }, { 3.0, 0.55, 0.9 }, { 3.75, 0.22, 0.62 } }}, 5 },
        { {{ { 0.0, 0.9, 1.0 }, { 1.25, 0.35, 0.66 }, { 1.75, 0.65, 0.88 }, { 3.0, 0.7, 0.84 } }}, 4 },
        { {{ { 0.0, 0.55, 1.0 }, { 0.75, 0.45, 0.76 }, { 1.5, 0.6, 0.9 }, { 2.75, 0.45, 0.74 }, { 3.5, 0.4, 0.8 } }}, 5 },
    }};

    int scaledVelocity (int velocity, double level)
    {
        return static_cast<int> (std::lround (velocity * level));
    }

    // Comparing with zero also works for negative positions, where the remainder is -1.
    bool isOdd (int position) { return position % 2 != 0; }
}

void renderSustained (RenderContext& context, const ChordContext& chord)
{
    const auto& upper = chord.upper;
    const int n = static_cast<int> (upper.size());
    const float feel = context.feel;
    const bool reversed = feel > 0.55f && isOdd (chord.position);
    const double spacingMs = 12.0 * feel;

    // The chance grows from about 0.15 just above feel 0.6 to 0.55 at feel 1. The draw comes last,
    // so chords that fail the other tests consume none.
    if (feel > 0.6f && ! chord.approach && chord.length >= 1.5 && drawChance (context.rng, feel - 0.45f))
    {
        const int velocity = jitterVelocity (56, chord.gain, feel, context.rng);
        // The grace note is timed to end n * spacingMs after the chord's start, but it may not
        // begin before the chord does.
        const double start = std::max (chord.start, chord.start + n * spacingMs * context.beatsPerMs - context.graceBeats);
        addPhraseNote (context, moveByScaleSteps (upper.back(), -1, context.scale), velocity,
                       start, context.graceBeats, laneChords, chord.chordIndex);
    }

    for (int k = 0; k < n; ++k)
    {
        const int pos = reversed ? n - 1 - k : k;
        // At feel 1, four voices enter after 12, 24, 28 and 28 ms. The lower limit of 3 ms keeps a
        // slight roll at low feel, while feel up to 0.02 is exactly together.
        const double offset = feel <= 0.02f ? 0.0 : std::clamp ((pos + 1) * spacingMs, 3.0, 28.0) * context.beatsPerMs;
        const int velocity = jitterVelocity (k == n - 1 ? 88 : 74, chord.gain, feel, context.rng);
        // Taking the offset off the length makes all voices release together, 0.02 beat before the
        // chord ends.
        addPhraseNote (context, upper[static_cast<size_t> (k)], velocity, chord.start + offset,
                       chord.length - offset - 0.02, laneChords, chord.chordIndex);
    }
}

void renderGuitarStrum (RenderContext& context, const ChordContext& chord)
{
    const auto& upper = chord.upper;
    const int n = static_cast<int> (upper.size());
    const double L = chord.length;

    // About a third of the odd chords move on to the next pattern for variety; even ones cost no
    // draw.
    const int bump = isOdd (chord.position) && drawChance (context.rng, 0.35) ? 1 : 0;
    const auto& pattern = strokePatterns[static_cast<size_t> ((context.strumBase + bump) % 3)];
    // Delays are multiplied out in the order the rule states them, so that any implementation of the rule
    // gives the same beats to the last bit.
    const double stringDelayMs = 6.0 + 12.0 * context.feel;

    for (size_t k = 0; k < pattern.size; ++k)
    {
        const auto& stroke = pattern.strokes[k];
        if (stroke.offset >= L - 0.2)
            break;
        // Low motion thins the pattern, but never its first stroke. At 0.2 the first pattern keeps
        // only offsets 0 and 1.5.
        if (k > 0 && ((context.motion < 0.25f && k % 2 == 1) || (k >= 4 && context.motion < 0.5f)))
            continue;

        // This looks at the pattern and not at what is played, so a stroke stops where the
        // following one would start even if that one is thinned out.
        const bool hasFollowing = k + 1 < pattern.size && pattern.strokes[k + 1].offset < L;
        const double next = hasFollowing ? pattern.strokes[k + 1].offset : L;
        const double strokeStart = swingTime (chord.start + stroke.offset, context.feel);
        const float gain = energyArcGain (context.energyArc, strokeStart / context.loopBeats, strokeStart);
        const int base = scaledVelocity (84, stroke.level);

        for (int s = 0; s < n; ++s)
        {
            const int order = stroke.down ? s : n - 1 - s;
            // The delay counts from the first string struck, which is the last voice on an up
            // stroke. It is also taken off the length, down to a minimum of 0.25 beat.
            const double delay = order * stringDelayMs * context.beatsPerMs;
            const int velocity = jitterVelocity (base, gain, context.feel, context.rng);
            addPhraseNote (context, upper[static_cast<size_t> (s)], velocity, strokeStart + delay,
                           std::max (next - stroke.offset - delay - 0.03, 0.25), laneChords, chord.chordIndex);
        }
    }
}

void renderRhythmicStabs (RenderContext& context, const ChordContext& chord)
{
    const auto& upper = chord.upper;
    const int n = static_cast<int> (upper.size());
    // Unlike strumBase, stabBase is not wrapped and has to be 0, 1 or 2.
    const auto& pattern = hitPatterns[static_cast<size_t> (context.stabBase)];

    // The minimum matters if a pattern has fewer than four hits; now it only trims those with
    // five.
    size_t used = pattern.size;
    if (context.motion < 0.3f)
        used = 2;
    else if (context.motion < 0.65f)
        used = std::min (used, size_t { 4 });

    for (size_t h = 0; h < used; ++h)
    {
        const auto& hit = pattern.hits[h];
        if (hit.offset >= chord.length - 0.2)
            break;

        const double hitStart = swingTime (chord.start + hit.offset, context.feel);
        const float gain = energyArcGain (context.energyArc, hitStart / context.loopBeats, hitStart);
        // Cuts the hit so that it does not ring past the chord's end.
        const double length = std::min (chord.end - hitStart - 0.02, hit.length);

        for (int k = 0; k < n; ++k)
        {
            const int base = scaledVelocity (k == n - 1 ? 90 : 76, hit.level);
            const int velocity = jitterVelocity (base, gain, context.feel, context.rng);
            const double delay = k * 6.0 * context.feel * context.beatsPerMs; // in the rule's order too
            addPhraseNote (context, upper[static_cast<size_t> (k)], velocity, hitStart + delay,
                           length, laneChords, chord.chordIndex);
        }
    }
}

int breathingStyle (const ChordContext& chord, float motion)
{
    if (chord.approach)
        return playSustained;

    const int quietStyle = motion > 0.5f ? playBrokenRoll : playSustained;
    if (chord.gain < 0.78f)
        return quietStyle;

    // Finds the bar within a four-bar cycle: beat 22 lies in bar 5, which becomes 1. fmod keeps
    // the sign, so a start of -1 gives -1 and the correction turns it into 3.
    double bar = std::fmod (std::floor (chord.start / 4.0), 4.0);
    if (bar < 0.0)
        bar += 4.0;

    // The middle bars move most, the fourth is the strummed peak when motion allows, and the first
    // stays quiet.
    switch (static_cast<int> (bar))
    {
        case 1:
        case 2:  return motion > 0.55f ? playMorphingArp : playBrokenRoll;
        case 3:  return motion > 0.45f ? playGuitarStrum : playBrokenRoll;
        default: return quietStyle;
    }
}

} // namespace Vorn
