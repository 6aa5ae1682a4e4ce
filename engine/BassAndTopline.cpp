/*
 * Adds the bass and topline notes of one chord at a time to the render context. The bass follows
 * the context's style, and the walking style also looks at the next chord. The topline takes two
 * stages: buildToplineRhythm draws a 16-beat pattern of beats, lengths and contour without
 * pitches, then renderToplineNotes repeats it along the loop and fits it to the chord at hand.
 * Velocities go through the context's shared random generator, so the order of calls can change
 * the result.
 */
#include "BassAndTopline.h"

#include "PerformanceStyles.h"
#include "RenderOperations.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vorn
{

namespace
{
    constexpr double toplineCycleBeats = 16.0;

    void renderWalkingBass (RenderContext& context, const ChordContext& chord, const Chord& nextChord,
                            int pitch, int velocity)
    {
        const double L = chord.length;
        // An empty next chord counts as no movement, which leads to the single held note below.
        const int target = nextChord.notes.empty() ? pitch : nextChord.notes.front().pitch;

        if (L < 2.0 || target == pitch)
        {
            addPhraseNote (context, pitch, velocity, chord.start, L - 0.02, laneBass, chord.chordIndex);
            return;
        }

        // The approach note takes the last beat of a long, calm chord, otherwise the last half
        // beat. With L = 4 and low motion the first note lasts 2.98 beats and the approach starts
        // at beat 3.
        const double a = L >= 3.5 && context.motion < 0.6f ? 1.0 : 0.5;
        addPhraseNote (context, pitch, velocity, chord.start, L - a - 0.02, laneBass, chord.chordIndex);

        // One scale step short of the target, on the side the line comes from: below it when
        // rising, above it when falling.
        const int approachPitch = moveByScaleSteps (target, target > pitch ? -1 : 1, context.scale);
        const int approachVelocity = jitterVelocity (78, chord.gain, context.feel, context.rng);
        addPhraseNote (context, approachPitch, approachVelocity, swingTime (chord.start + L - a, context.feel),
                       a - 0.02, laneBass, chord.chordIndex);
    }

    void renderPulseBass (RenderContext& context, const ChordContext& chord, int pitch, int velocity)
    {
        constexpr std::array<double, 4> offsets { 0.0, 1.5, 2.5, 3.5 };
        const double L = chord.length;
        const size_t count = context.motion < 0.35f ? 2 : (context.motion >= 0.72f ? 4 : 3);

        for (size_t k = 0; k < count; ++k)
        {
            // Offsets ascend, so once one falls within the last quarter beat the later ones would
            // too.
            if (offsets[k] >= L - 0.25)
                break;

            // A pulse fills 85% of the gap to the next one, or to the chord's end when it is the
            // last. With L = 4 and three pulses the lengths are 1.275, 0.85 and 1.275.
            const double end = k + 1 < count && offsets[k + 1] < L ? offsets[k + 1] : L;
            const double length = std::max ((end - offsets[k]) * 0.85, 0.25);
            // The octave jump is dropped when it would pass 55, so a pitch of 44 stays put while
            // 43 rises.
            const bool lifted = (k == 1 || k == 3) && context.motion > 0.45f && pitch + 12 <= 55;
            const int pulseVelocity = k == 0 ? velocity : jitterVelocity (74, chord.gain, context.feel, context.rng);
            addPhraseNote (context, lifted ? pitch + 12 : pitch, pulseVelocity,
                           swingTime (chord.start + offsets[k], context.feel), length, laneBass, chord.chordIndex);
        }
    }

    // Moves the pitch by whole octaves into 71..82. Adding 11 rounds the division up: 60 gives 22
    // / 12 = 1 octave and becomes 72, while 83 comes down to 71.
    int intoAnchorRange (int pitch)
    {
        constexpr int lowest = 71;
        if (pitch < lowest)
            return pitch + 12 * ((lowest - pitch + 11) / 12);
        return pitch - 12 * ((pitch - lowest) / 12);
    }

    // The tone of the chord, placed in 69..86, nearest to the pitch; the pitch itself when none fits.
    int nearestChordTone (int pitch, const std::vector<int>& upper)
    {
        int choice = pitch;
        int bestDistance = 127;

        const auto consider = [&] (int candidate)
        {
            const int distance = std::abs (candidate - pitch);
            if (distance < bestDistance)
            {
                choice = candidate;
                bestDistance = distance;
            }
        };

        // The windows overlap, so one tone can offer two octaves: 60 offers both 72 and 84. On
        // equal distance the candidate considered first stays.
        for (const int m : upper)
        {
            if (m >= 81 && m <= 98) consider (m - 12);
            if (m >= 69 && m <= 86) consider (m);
            if (m >= 57 && m <= 74) consider (m + 12);
            if (m >= 45 && m <= 62) consider (m + 24);
        }
        return choice;
    }
}

void renderBassLine (RenderContext& context, const ChordContext& chord, const Chord& nextChord)
{
    const int velocity = jitterVelocity (92, chord.gain, context.feel, context.rng);

    int pitch = chord.bassPitch;
    if (context.bassStyle == bassPedalPoint)
    {
        const int tonic = context.scale[0];
        // The tonic sits at 45 or below: 9 becomes 45, but 10 would reach 46 and drops to 34.
        pitch = tonic + 36 <= 45 ? tonic + 36 : tonic + 24;
    }

    switch (context.bassStyle)
    {
        case bassAnchor:
        case bassPedalPoint:
            addPhraseNote (context, pitch, velocity, chord.start, chord.length - 0.02, laneBass, chord.chordIndex);
            break;
        case bassWalking:
            renderWalkingBass (context, chord, nextChord, pitch, velocity);
            break;
        case bassPulse:
            renderPulseBass (context, chord, pitch, velocity);
            break;
        default:
            break;
    }
}

// Walks the cycle from beat 0, choosing a note or a rest at each position. The number of random
// draws depends on the position and on earlier outcomes, so reordering the conditions changes the
// pattern a given seed yields. The result can be empty.
std::vector<ToplineStep> buildToplineRhythm (int toplineMode, float motion, EngineRandom& rng)
{
    double step = 1.0;
    double p = 0.56 + 0.24 * motion;
    switch (toplineMode)
    {
        case toplineSparse:  p = 0.28 + 0.16 * motion; break;
        case toplineMelodic: step = 0.5; p = 0.42 + 0.22 * motion; break;
        case toplineSpark:   step = 0.5; break;
        default:             break;
    }
    // Strong beats are likelier than weak ones, up to the cap. In the default mode at full motion
    // p is 0.8, giving 0.85 on strong beats and 0.576 on weak ones.
    const double strongP = std::min (p + 0.18, 0.85);
    const double weakP = 0.72 * p;

    std::vector<ToplineStep> rhythm;
    double pos = 0.0;
    int contour = 0;

    do
    {
        const double inBar = std::fmod (pos, 4.0);
        const bool strong = inBar < 0.01 || std::abs (inBar - 2.0) < 0.01;

        // Likely rests before beat 8 and at the end of the cycle split the line into two phrases.
        const bool breath = (pos >= 6.5 && pos < 8.0 && drawChance (rng, 0.55))
                         || (pos >= 14.5 && drawChance (rng, 0.65));

        if (! breath && drawChance (rng, strong ? strongP : weakP))
        {
            // The contour counts scale steps from an anchor chosen later. It wanders from its last
            // value, and rests leave it unchanged.
            contour = std::clamp (contour + static_cast<int> (drawChoice (rng, 5)) - 2, -3, 4);

            double length;
            if (toplineMode == toplineSparse)
                length = drawChance (rng, 0.5) ? 1.5 : 2.0;
            else if (toplineMode == toplineMelodic)
                length = drawChance (rng, 0.45) ? 1.0 : (drawChance (rng, 0.75) ? 0.5 : 1.5);
            else
                length = drawChance (rng, 0.6) ? 0.5 : 1.0;

            // Keeps the last note from running into the repeat: a one-beat note at 15.5 is cut to
            // 0.5.
            if (pos + length > toplineCycleBeats)
                length = toplineCycleBeats - pos;

            rhythm.push_back ({ pos, length, contour, strong });
            // The larger of the two keeps notes from overlapping while holding the mode's grid: a
            // half-beat note on a one-beat grid still moves on a whole beat.
            pos += std::max (length, step);
        }
        else
        {
            pos += step;
        }
    }
    while (pos < 15.75);

    return rhythm;
}

void renderToplineNotes (RenderContext& context, const ChordContext& chord, const std::vector<ToplineStep>& rhythm)
{
    const double firstCycle = std::floor (chord.start / toplineCycleBeats);
    // The 0.01 keeps a chord ending exactly at beat 16 out of the second cycle, while one from 14
    // to 18 covers both.
    const double lastCycle = std::floor (std::max (chord.end - 0.01, 0.0) / toplineCycleBeats);
    // Needs at least one upper tone, since back() on an empty vector is undefined.
    const int anchor = intoAnchorRange (chord.upper.back());

    for (double cycle = firstCycle; cycle <= lastCycle; cycle += 1.0)
    {
        for (const auto& step : rhythm)
        {
            double t = step.beat + toplineCycleBeats * cycle;
            // The choice uses the time before swing, so a step belongs to the chord on its
            // straight beat even if swing shifts it.
            if (t < chord.start - 0.001 || t >= chord.end - 0.05)
                continue;

            int steps = step.contour;
            // The third pass sits one scale step higher and the last four beats of the second one
            // step lower, which varies the repeats.
            if (cycle == 2.0)
                ++steps;
            else if (cycle == 1.0 && step.beat >= 12.0)
                --steps;

            int pitch = moveByScaleSteps (anchor, steps, context.scale);
            // Strong beats move to a chord tone after the shift, while weak ones may stay on other
            // scale tones.
            if (step.strong)
                pitch = nearestChordTone (pitch, chord.upper);

            t = swingTime (t, context.feel);
            // The gain is taken at the note's own swung time, so the energy arc can change within
            // a chord.
            const float gain = energyArcGain (context.energyArc, t / context.loopBeats, t);
            const int velocity = jitterVelocity (step.strong ? 94 : 82, gain, context.feel, context.rng);
            addPhraseNote (context, pitch, velocity, t, std::min (chord.end - t - 0.02, 0.92 * step.lengthBeats),
                           laneTopline, chord.chordIndex);
        }
    }
}

} // namespace Vorn
