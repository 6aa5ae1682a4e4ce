/*
 * Checks the chord lane of rendered phrases in the sustained, strummed, stabbed and breathing play
 * styles: which notes sound, when, for how long and how loud. Most tests build chords, adjust the
 * plain settings, render a phrase and keep just the chord-lane notes. Output depends on the seed,
 * so tests ask openingDraws which pattern a seed picks, or step a matching generator through the
 * renderer's draws in the same order. Expected times are worked out here in beats or milliseconds
 * and compared closely or exactly. Two breathing tests call breathingStyle directly and render
 * nothing.
 */
#include "ChordLaneStyles.h"
#include "PerformanceStyles.h"
#include "PhraseRenderer.h"
#include "PhraseRendererTestSupport.h"
#include "RenderOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace Vorn;

namespace
{
    // The first pitch, 36, is the bass and does not reach the chord lane, which leaves the three
    // voices 60, 64 and 67. The expected counts of three notes per chord, stroke or hit rest on
    // this.
    const std::vector<int> cMajorTriad { 36, 60, 64, 67 };

    // Renders with a new PhraseRenderer on each call, so nothing carries over from one seed or
    // setting to the next, and drops the notes of the other lanes.
    std::vector<PhraseNote> renderChordLane (const std::vector<Chord>& chords, const PhraseSettings& settings)
    {
        return VornTest::notesInLane (PhraseRenderer().renderPhrase (chords, settings), laneChords);
    }

    // Strokes and hits sit on a quarter-beat grid; the per-string delays stay well below a quarter.
    std::set<double> gridStarts (const std::vector<PhraseNote>& notes)
    {
        // Rounding down to a quarter beat strips swing and string delay: 1.5 swung to 1.555 gives
        // floor (6.22) / 4 = 1.5. The 1.0e-9 stops a start a rounding error below a grid line from
        // falling to the quarter before. Being a set, it holds one entry for the voices of a
        // stroke.
        std::set<double> starts;
        for (const auto& note : notes)
            starts.insert (std::floor (note.startBeat * 4.0 + 1.0e-9) / 4.0);
        return starts;
    }
}

TEST (Sustained, WithoutFeelTheChordStartsTogether)
{
    const auto notes = renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) }, VornTest::plainSettings());
    ASSERT_EQ (notes.size(), 3u);
    for (const auto& note : notes)
    {
        EXPECT_EQ (note.startBeat, 0.0);
        // The chord lasts 4 beats and its notes are held for 3.98, which leaves a gap of 0.02
        // before the next chord could start.
        EXPECT_DOUBLE_EQ (note.lengthBeats, 3.98);
        // 74 x 0.96 = 71.04 and 88 x 0.96 = 84.48, one step either side at most.
        if (note.pitch == 67)
            EXPECT_TRUE (note.velocity >= 83 && note.velocity <= 85) << note.velocity;
        else
            EXPECT_TRUE (note.velocity >= 70 && note.velocity <= 72) << note.velocity;
    }
}

TEST (Sustained, FeelRollsTheChordAndOddChordsRollDown)
{
    // Approach chords take no grace note, which keeps the lane to the three chord tones.
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 4.0, cMajorTriad, true),
                                      VornTest::makeChord (1, 4.0, 4.0, cMajorTriad, true) };
    // Two bars give a loop of 8 beats, so the second chord, from beat 4 to 8, fits whole.
    auto settings = VornTest::plainSettings (2);
    settings.feel = 0.7f;
    const double beatsPerMs = 120.0 / 60000.0;
    // The 0.7f is widened to double as it stands. Writing 0.7 instead would shift the results by
    // more than the 1.0e-12 tolerance below.
    const double spacingMs = 12.0 * 0.7f;

    for (std::uint32_t seed = 1; seed <= 10; ++seed)
    {
        settings.seed = seed;
        const auto notes = renderChordLane (chords, settings);
        ASSERT_EQ (notes.size(), 6u);
        for (const auto& note : notes)
        {
            const double chordStart = note.chordIndex * 4.0;
            const int voice = note.pitch == 60 ? 0 : (note.pitch == 64 ? 1 : 2);
            // Chord 0 rolls up and chord 1 rolls down, so the top voice comes last in the first
            // chord and first in the second. The first note to sound is already one spacing late:
            // 8.4 ms x 0.002 = 0.0168 beats after the chord start, and the third is 25.2 ms late,
            // still under the 28 ms limit.
            const int place = note.chordIndex == 0 ? voice : 2 - voice;
            EXPECT_NEAR (note.startBeat, chordStart + (place + 1) * spacingMs * beatsPerMs, 1.0e-12) << note.pitch;
            // The top voice is the loud one, whichever way the chord rolls.
            if (voice == 2)
                EXPECT_GE (note.velocity, 78);
            else
                EXPECT_LE (note.velocity, 77);
        }
    }
}

TEST (Sustained, RollOffsetsStayWithin3To28Milliseconds)
{
    // Five voices above the bass make the roll long enough to hit both limits. As an approach
    // chord it gets no grace note, which would change the indexes used below.
    const auto chord = VornTest::makeChord (0, 0.0, 4.0, { 36, 55, 60, 64, 67, 72 }, true);
    const double beatsPerMs = 120.0 / 60000.0;

    auto settings = VornTest::plainSettings();
    settings.feel = 0.1f; // 1.2 ms spacing
    auto notes = renderChordLane ({ chord }, settings);
    ASSERT_EQ (notes.size(), 5u);
    // With 1.2 ms spacing the places fall at 1.2, 2.4, 3.6, 4.8 and 6.0 ms. The first two are
    // raised to 3 ms and so start together, while the third keeps its 3.6.
    EXPECT_NEAR (notes[0].startBeat, 3.0 * beatsPerMs, 1.0e-12);
    EXPECT_NEAR (notes[1].startBeat, 3.0 * beatsPerMs, 1.0e-12);
    // The tolerance is wider here because 0.1f is not exactly 0.1, and this offset is not replaced
    // by a limit.
    EXPECT_NEAR (notes[2].startBeat, 3.6 * beatsPerMs, 1.0e-6);

    settings.feel = 1.0f; // 12 ms spacing
    notes = renderChordLane ({ chord }, settings);
    ASSERT_EQ (notes.size(), 5u);
    // With 12 ms spacing the places would be 12, 24, 36, 48 and 60 ms, so from the third voice on
    // they all stop at 28.
    EXPECT_NEAR (notes[0].startBeat, 12.0 * beatsPerMs, 1.0e-12);
    EXPECT_NEAR (notes[2].startBeat, 28.0 * beatsPerMs, 1.0e-12);
    EXPECT_NEAR (notes[4].startBeat, 28.0 * beatsPerMs, 1.0e-12);
}

TEST (Sustained, GraceNoteAScaleStepBelowTheTopVoice)
{
    int graceNotes = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        auto settings = VornTest::plainSettings (1, seed);
        settings.feel = 1.0f;

        // Opening draws, the bass velocity, then the grace note's chance of 1 - 0.45.
        auto probe = VornTest::generatorAfterOpeningDraws (seed);
        // The probe must make the renderer's draws in the same order. One draw more or fewer
        // before the grace note's chance, and expectGrace no longer matches the rendered phrase.
        probe.discard (1);
        const bool expectGrace = drawChance (probe, 0.55);

        const auto notes = renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) }, settings);
        ASSERT_EQ (notes.size(), expectGrace ? 4u : 3u) << seed;
        if (expectGrace)
        {
            ++graceNotes;
            // One step below the top voice 67 in the scale is 65. No chord tone has that pitch, so
            // finding it identifies the grace note.
            const auto grace = std::find_if (notes.begin(), notes.end(), [] (const PhraseNote& n) { return n.pitch == 65; });
            ASSERT_NE (grace, notes.end());
            const double beatsPerMs = 120.0 / 60000.0;
            // The top voice is third in the roll and starts at 3 x 12 = 36 ms. The grace note
            // starts 35 ms earlier, at 1 ms, and lasts 35 ms, so it ends just as the top voice
            // begins.
            EXPECT_NEAR (grace->startBeat, 3 * 12.0 * beatsPerMs - 35.0 * beatsPerMs, 1.0e-12);
            EXPECT_NEAR (grace->lengthBeats, 35.0 * beatsPerMs, 1.0e-12);
        }

        // Never on an approach chord, a short chord or with feel 0.6 and below.
        EXPECT_EQ (renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad, true) }, settings).size(), 3u);
        EXPECT_EQ (renderChordLane ({ VornTest::makeChord (0, 0.0, 1.4, cMajorTriad) }, settings).size(), 3u);
        settings.feel = 0.6f;
        EXPECT_EQ (renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) }, settings).size(), 3u);
    }
    // Both outcomes have to turn up among the 40 seeds, otherwise one side of the check above
    // would pass without having been tried.
    EXPECT_GT (graceNotes, 0);
    EXPECT_LT (graceNotes, 40);
}

TEST (GuitarStrum, StrokesCoverTheFirstFourBeatsAndTheLastRingsOn)
{
    // Stroke starts in beats, indexed by the strumBase that the seed draws. With a single chord at
    // the start of the phrase that index picks the pattern directly.
    const std::vector<std::set<double>> patterns { { 0.0, 1.0, 1.5, 2.5, 3.0, 3.5 },
                                                   { 0.0, 0.75, 1.5, 2.25, 3.5 },
                                                   { 0.0, 1.5, 2.0, 3.25, 3.75 } };
    std::set<int> patternsSeen;
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        auto settings = VornTest::plainSettings (2, seed);
        settings.playStyle = playGuitarStrum;
        settings.motion = 1.0f;
        const int pattern = VornTest::openingDraws (seed).strumBase;
        patternsSeen.insert (pattern);

        // The chord is 8 beats long but strokes are expected only in the first four, so the second
        // half shows whether the last stroke rings on.
        const auto notes = renderChordLane ({ VornTest::makeChord (0, 0.0, 8.0, cMajorTriad) }, settings);
        EXPECT_EQ (gridStarts (notes), patterns[static_cast<size_t> (pattern)]) << seed;

        double lastEnd = 0.0;
        for (const auto& note : notes)
        {
            EXPECT_LT (note.startBeat, 4.0);
            EXPECT_GE (note.lengthBeats, 0.25);
            lastEnd = std::max (lastEnd, note.startBeat + note.lengthBeats);
        }
        // The last stroke is held until 0.03 before the chord ends, at 7.97. Taking the latest end
        // over the whole lane finds it without knowing which stroke was last.
        EXPECT_NEAR (lastEnd, 8.0 - 0.03, 1.0e-9);
    }
    // Thirty seeds must reach each of the three patterns, or part of the table would go unchecked.
    EXPECT_EQ (patternsSeen.size(), 3u);
}

TEST (GuitarStrum, LowMotionThinsTheStrokes)
{
    // Below 0.25 the odd strokes go, below 0.5 everything from the fifth stroke on.
    const std::vector<std::vector<std::set<double>>> byMotion {
        { { 0.0, 1.5 }, { 0.0, 1.5 }, { 0.0, 2.0 } },
        { { 0.0, 1.0, 1.5, 2.5 }, { 0.0, 0.75, 1.5, 2.25 }, { 0.0, 1.5, 2.0, 3.25 } },
    };
    const float motions[] = { 0.2f, 0.4f };
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
        for (size_t m = 0; m < 2; ++m)
        {
            auto settings = VornTest::plainSettings (1, seed);
            settings.playStyle = playGuitarStrum;
            settings.motion = motions[m];
            const auto notes = renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) }, settings);
            EXPECT_EQ (gridStarts (notes), byMotion[m][static_cast<size_t> (VornTest::openingDraws (seed).strumBase)]);
        }
}

TEST (GuitarStrum, StringsFollowTheStrokeDirection)
{
    auto settings = VornTest::plainSettings (1, 3);
    settings.playStyle = playGuitarStrum;
    settings.motion = 1.0f;
    settings.feel = 0.5f;
    // At feel 0.5 each string waits 12 ms more than the one before, 0.024 beats at 120 bpm. The
    // third string is 0.048 late and swing adds at most 0.0275, so rounding down to a quarter
    // still finds the stroke.
    const double stringDelay = (6.0 + 12.0 * 0.5) * 120.0 / 60000.0;

    // These are the strokes at even positions in each pattern, counting from zero. The others are
    // up strokes.
    const std::vector<std::set<double>> downStrokes { { 0.0, 1.5, 3.0 }, { 0.0, 1.5, 3.5 }, { 0.0, 2.0, 3.75 } };
    const auto& down = downStrokes[static_cast<size_t> (VornTest::openingDraws (3).strumBase)];

    const auto notes = renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) }, settings);
    // The shorter patterns have five strokes of three voices each, which makes 15 notes the least
    // to expect.
    ASSERT_GE (notes.size(), 15u);
    for (const auto& note : notes)
    {
        const double strokeStart = std::floor (note.startBeat * 4.0) / 4.0;
        const bool isDown = down.count (strokeStart) == 1;
        const int voice = note.pitch == 60 ? 0 : (note.pitch == 64 ? 1 : 2);
        const double swung = swingTime (strokeStart, 0.5f);
        // A down stroke sounds 60 first and 67 last; an up stroke reverses that, so 67 has no
        // delay and 60 has two.
        EXPECT_NEAR (note.startBeat, swung + (isDown ? voice : 2 - voice) * stringDelay, 1.0e-12) << strokeStart;
    }
}

// The delays multiply out in the order the rule states them, (order x ms) x beatsPerMs, so that any
// implementation of the rule gives the same beats to the last bit; the other grouping differs in the last
// bit for some of these feels and tempos once a fourth voice is delayed three steps.
namespace
{
    const std::vector<int> cMajorSeventh { 36, 60, 64, 67, 71 };

    // Pitches other than 60, 64 and 67 count as voice 3, so this only suits chords whose fourth
    // voice is the one left over, as with 71 here.
    int voiceOf (int pitch) { return pitch == 60 ? 0 : (pitch == 64 ? 1 : (pitch == 67 ? 2 : 3)); }
}

TEST (GuitarStrum, StringDelaysAreExactToTheLastBit)
{
    const std::vector<std::set<double>> downStrokes { { 0.0, 1.5, 3.0 }, { 0.0, 1.5, 3.5 }, { 0.0, 2.0, 3.75 } };
    const auto& down = downStrokes[static_cast<size_t> (VornTest::openingDraws (3).strumBase)];

    // Even the slowest case stays on its own quarter: at feel 0.93 and 171 bpm the fourth string
    // is 3 x 17.16 ms, about 0.147 beats late, and swing adds about 0.051, together under 0.25.
    for (const float feel : { 0.1f, 0.23f, 0.37f, 0.45f, 0.61f, 0.77f, 0.93f })
        for (const double bpm : { 61.0, 92.0, 117.0, 133.0, 171.0 })
        {
            auto settings = VornTest::plainSettings (1, 3);
            settings.playStyle = playGuitarStrum;
            settings.motion = 1.0f;
            settings.feel = feel;
            settings.bpm = bpm;
            const double beatsPerMs = bpm / 60000.0;

            for (const auto& note : renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorSeventh) }, settings))
            {
                const double strokeStart = std::floor (note.startBeat * 4.0) / 4.0;
                const int voice = voiceOf (note.pitch);
                const int order = down.count (strokeStart) == 1 ? voice : 3 - voice;
                // This evaluates from left to right, which gives the grouping the rule asks for.
                // Moving beatsPerMs forward or adding brackets can change the last bit and fail
                // the exact comparison.
                const double delay = order * (6.0 + 12.0 * static_cast<double> (feel)) * beatsPerMs;
                EXPECT_EQ (note.startBeat, swingTime (strokeStart, feel) + delay)
                    << "feel " << feel << " bpm " << bpm << " stroke " << strokeStart << " order " << order;
            }
        }
}

TEST (RhythmicStabs, NoteDelaysAreExactToTheLastBit)
{
    for (const float feel : { 0.1f, 0.23f, 0.37f, 0.45f, 0.61f, 0.77f, 0.93f })
        for (const double bpm : { 61.0, 92.0, 117.0, 133.0, 171.0 })
        {
            auto settings = VornTest::plainSettings (1, 3);
            settings.playStyle = playRhythmicStabs;
            settings.motion = 1.0f;
            settings.feel = feel;
            settings.bpm = bpm;
            const double beatsPerMs = bpm / 60000.0;

            for (const auto& note : renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorSeventh) }, settings))
            {
                const double hitOffset = std::floor (note.startBeat * 4.0) / 4.0;
                const int k = voiceOf (note.pitch);
                // Stabs have no fixed delay, unlike the 6 ms of a strum, so without feel the
                // voices sound together. The order is upwards on each hit, with no reversal.
                const double delay = k * 6.0 * static_cast<double> (feel) * beatsPerMs;
                EXPECT_EQ (note.startBeat, swingTime (hitOffset, feel) + delay)
                    << "feel " << feel << " bpm " << bpm << " hit " << hitOffset << " note " << k;
            }
        }
}

TEST (RhythmicStabs, HitsCoverTheFirstFourBeatsOnly)
{
    const std::vector<std::vector<double>> offsets { { 0.0, 1.5, 2.5, 3.0, 3.75 },
                                                     { 0.0, 1.25, 1.75, 3.0 },
                                                     { 0.0, 0.75, 1.5, 2.75, 3.5 } };
    const std::vector<std::vector<double>> lengths { { 0.75, 0.5, 0.4, 0.55, 0.22 },
                                                     { 0.9, 0.35, 0.65, 0.7 },
                                                     { 0.55, 0.45, 0.6, 0.45, 0.4 } };
    const float motions[] = { 0.2f, 0.5f, 0.9f };
    // How many hits each motion allows. Pattern 1 has only four, so at motion 0.9 the minimum
    // below gives 4 rather than 5, and 12 notes in place of 15.
    const size_t hitsUsed[] = { 2, 4, 5 };

    for (std::uint32_t seed = 1; seed <= 20; ++seed)
        for (size_t m = 0; m < 3; ++m)
        {
            auto settings = VornTest::plainSettings (2, seed);
            settings.playStyle = playRhythmicStabs;
            settings.motion = motions[m];
            settings.feel = 1.0f; // delays the upper notes but never shortens them
            const auto pattern = static_cast<size_t> (VornTest::openingDraws (seed).stabBase);

            const auto notes = renderChordLane ({ VornTest::makeChord (0, 0.0, 8.0, cMajorTriad) }, settings);
            const size_t used = std::min (hitsUsed[m], offsets[pattern].size());
            ASSERT_EQ (notes.size(), 3 * used) << seed;

            std::set<double> expectedStarts;
            for (size_t h = 0; h < used; ++h)
                expectedStarts.insert (offsets[pattern][h]);
            EXPECT_EQ (gridStarts (notes), expectedStarts);

            for (const auto& note : notes)
            {
                EXPECT_LT (note.startBeat, 4.0);
                const double hitOffset = std::floor (note.startBeat * 4.0) / 4.0;
                // The hit is found again from its start, since the notes carry no hit number. The
                // assertion after it stops an unmatched start from indexing past the end of
                // lengths.
                const auto h = static_cast<size_t> (std::find (offsets[pattern].begin(), offsets[pattern].end(), hitOffset)
                                                    - offsets[pattern].begin());
                ASSERT_LT (h, offsets[pattern].size());
                EXPECT_NEAR (note.lengthBeats, lengths[pattern][h], 1.0e-12);
            }
        }
}

TEST (RhythmicStabs, LevelsRoundHalvesAwayFromZero)
{
    // Pattern 0's second hit has level 0.85: the top voice's base is 90 x 0.85 = 76.5, played as 77,
    // so with gain 0.96 and no feel it lands in 73..75 (76 would give 72..74).
    std::set<int> seen;
    for (std::uint32_t seed = 1; seed <= 300; ++seed)
    {
        // Pattern 2 also has a hit at 1.5, so selecting by time alone would mix in another
        // pattern's notes.
        if (VornTest::openingDraws (seed).stabBase != 0)
            continue;
        auto settings = VornTest::plainSettings (1, seed);
        settings.playStyle = playRhythmicStabs;
        for (const auto& note : renderChordLane ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) }, settings))
            if (note.startBeat == 1.5 && note.pitch == 67)
                seen.insert (note.velocity);
    }
    // The set must hold something before its first and last values can be read.
    ASSERT_FALSE (seen.empty());
    // 77 x 0.96 = 73.92, and one step either way rounds to 73..75. Checking that both ends occur,
    // and not just the range, is what tells 77 from 76.
    EXPECT_EQ (*seen.begin(), 73);
    EXPECT_EQ (*seen.rbegin(), 75);
}

TEST (Breathing, ChoosesTheStyleByApproachGainAndBar)
{
    struct Case { bool approach; float gain; double start; float motion; int style; };
    // An approach chord is sustained whatever its gain. Gain below 0.78 means a quiet chord, where
    // motion alone decides; the last case sits on 0.78 and already follows the bar. Otherwise the
    // bar within a group of four counts: start 20 is bar 5, which acts as bar 1.
    const Case cases[] = {
        { true, 1.1f, 4.0, 0.9f, playSustained },
        { false, 0.7f, 4.0, 0.9f, playBrokenRoll },  // quiet chord, busy motion
        { false, 0.7f, 12.0, 0.5f, playSustained },  // quiet chord, calm motion
        { false, 0.96f, 0.0, 0.9f, playBrokenRoll }, // bar 0 plays the quiet style
        { false, 0.96f, 2.0, 0.3f, playSustained },
        { false, 0.96f, 4.0, 0.56f, playMorphingArp },
        { false, 0.96f, 8.0, 0.55f, playBrokenRoll },
        { false, 0.96f, 12.0, 0.46f, playGuitarStrum },
        { false, 0.96f, 15.0, 0.45f, playBrokenRoll },
        { false, 0.96f, 16.0, 0.9f, playBrokenRoll }, // bar 4 is bar 0 again
        { false, 0.96f, 20.0, 0.9f, playMorphingArp },
        { false, 0.78f, 28.0, 0.9f, playGuitarStrum },
    };
    for (const auto& c : cases)
    {
        ChordContext chord;
        chord.approach = c.approach;
        chord.gain = c.gain;
        chord.start = c.start;
        EXPECT_EQ (breathingStyle (chord, c.motion), c.style) << c.start << " " << c.gain << " " << c.motion;
    }
}

TEST (Breathing, QuietChordsNeverStrumOrPlayTheShortArp)
{
    // Covers 16 bars, four rounds of the four-bar cycle, in half-beat steps. The gain 0.7799 lies
    // just under the limit for quiet chords, and motions 0.5 and 0.51 lie either side of the
    // switch to the broken roll.
    for (double start = 0.0; start < 64.0; start += 0.5)
        for (const float motion : { 0.0f, 0.3f, 0.5f, 0.51f, 0.8f, 1.0f })
            for (const float gain : { 0.62f, 0.7f, 0.7799f })
            {
                ChordContext chord;
                chord.gain = gain;
                chord.start = start;
                const int style = breathingStyle (chord, motion);
                EXPECT_TRUE (style == playSustained || style == playBrokenRoll);
            }
}

TEST (ChordLane, UnknownPlayStylesPlayNoChordNotes)
{
    for (const int style : { 6, 99, -1 })
    {
        auto settings = VornTest::plainSettings();
        settings.playStyle = style;
        // The phrase is rendered here without the helper because the bass lane is needed too: an
        // unknown style silences the chords and must leave the bass note in place.
        const auto notes = PhraseRenderer().renderPhrase ({ VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) }, settings);
        EXPECT_TRUE (VornTest::notesInLane (notes, laneChords).empty());
        EXPECT_EQ (VornTest::notesInLane (notes, laneBass).size(), 1u);
    }
}
