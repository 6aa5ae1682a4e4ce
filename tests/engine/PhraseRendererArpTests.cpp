/*
 * Tests the arpeggio code at three levels: the tone order from arpToneSequence, the timed events
 * from buildArpEvents, and the chord-lane notes of a whole rendered phrase. Many tests seed two
 * generators alike, pass one to the code under test and use the other to repeat the expected draws
 * by hand, which tells them which variant must come out. Where the two generators are compared
 * afterwards, the number of draws is pinned as well, so an extra or missing draw fails even if the
 * tones are right. Seeds are swept to reach the random branches, and several tests check that both
 * outcomes really occurred.
 */
#include "PerformanceStyles.h"
#include "PhraseRenderer.h"
#include "PhraseRendererTestSupport.h"
#include "RenderOperations.h"
#include "RenderPatterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Vorn;

namespace
{
    using Sequence = std::vector<int>;

    // Beats are compared exactly, with no tolerance, because both lists are expected to come from
    // the same arithmetic. The size check leaves the helper early, so b is not indexed past its
    // end.
    void expectSameEvents (const std::vector<ArpEvent>& a, const std::vector<ArpEvent>& b)
    {
        ASSERT_EQ (a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k)
        {
            EXPECT_EQ (a[k].offsetBeats, b[k].offsetBeats) << k;
            EXPECT_EQ (a[k].lengthBeats, b[k].lengthBeats) << k;
            EXPECT_EQ (a[k].toneIndex, b[k].toneIndex) << k;
            EXPECT_EQ (a[k].secondToneIndex, b[k].secondToneIndex) << k;
            EXPECT_EQ (a[k].octaveUp, b[k].octaveUp) << k;
            EXPECT_EQ (a[k].neighbour, b[k].neighbour) << k;
            EXPECT_EQ (a[k].accent, b[k].accent) << k;
        }
    }

    // Needs at least one upper voice, since the bass is derived from the first one: 60 gives a
    // bass of 48. The voices keep the order given, which the tone pool test relies on.
    ChordContext chordOf (std::vector<int> upper, double start = 0.0, double length = 4.0, float gain = 0.96f)
    {
        ChordContext chord;
        chord.start = start;
        chord.length = length;
        chord.end = start + length;
        chord.gain = gain;
        // Must come before the next line, which moves the voices out of upper.
        chord.bassPitch = upper.front() - 12;
        chord.upper = std::move (upper);
        return chord;
    }
}

TEST (ArpToneSequence, InsideOutAlternatesTheEndsInward)
{
    struct Case { int n; Sequence bottomFirst, topFirst; };
    // After the ends have met, figures of three or more tones add the middle tone n / 2 and then
    // the top one: for n = 5 the tail is 2, 4. The tail is the same whichever end starts.
    const Case cases[] = {
        { 4, { 0, 3, 1, 2, 2, 3 }, { 3, 0, 2, 1, 2, 3 } },
        { 2, { 0, 1 }, { 1, 0 } },
        { 3, { 0, 2, 1, 1, 2 }, { 2, 0, 1, 1, 2 } },
        { 5, { 0, 4, 1, 3, 2, 2, 4 }, { 4, 0, 3, 1, 2, 2, 4 } },
        { 1, { 0 }, { 0 } },
    };

    for (const auto& c : cases)
    {
        // Collected per tone count, so each row must meet both starts. For n = 1 both rows read {
        // 0 }, yet the draws must still be made.
        std::set<bool> branchesSeen;
        for (std::uint32_t seed = 1; seed <= 40; ++seed)
        {
            // 1 and 7 are the odd positions, which get the additional 0.55 try.
            for (const int position : { 0, 1, 2, 7 })
            {
                EngineRandom rng (seed), probe (seed);
                // Odd chords try 0.55 first; a failed try, and every even chord, then tries 0.35.
                bool topFirst = position % 2 != 0 && drawChance (probe, 0.55);
                // A successful first try skips this draw, so an odd position uses one try or two.
                // Drawing both every time would put the probe out of step.
                if (! topFirst)
                    topFirst = drawChance (probe, 0.35);

                EXPECT_EQ (arpToneSequence (arpInsideOut, c.n, position, rng), topFirst ? c.topFirst : c.bottomFirst)
                    << "n " << c.n << " seed " << seed << " position " << position;
                EXPECT_EQ (rng, probe);
                branchesSeen.insert (topFirst);
            }
        }
        EXPECT_EQ (branchesSeen.size(), 2u);
    }
}

// Every second tone is the pivot: the top tone 3 with chance 0.8, otherwise the bottom tone 0. The
// remaining tones pass by in ascending order.
TEST (ArpToneSequence, TopPivotReturnsToThePivot)
{
    int topPivots = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        EngineRandom rng (seed), probe (seed);
        const bool top = drawChance (probe, 0.8);
        topPivots += top ? 1 : 0;
        const Sequence expected = top ? Sequence { 0, 3, 1, 3, 2, 3 } : Sequence { 1, 0, 2, 0, 3, 0 };
        EXPECT_EQ (arpToneSequence (arpTopPivot, 4, 0, rng), expected);
    }
    // Both bounds are strict, so the 40 seeds must include each pivot at least once.
    EXPECT_GT (topPivots, 0);
    EXPECT_LT (topPivots, 40);

    // A single tone has nothing to alternate with, so the figure shrinks to one entry.
    EngineRandom rng (3u);
    EXPECT_EQ (arpToneSequence (arpTopPivot, 1, 0, rng), Sequence { 0 });
}

TEST (ArpToneSequence, DyadRollAndPolyRhythm)
{
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        EngineRandom rng (seed), probe (seed);
        const bool swapped = drawChance (probe, 0.4);
        const Sequence dyads = swapped ? Sequence { 0, 3, 1, 2 } : Sequence { 0, 1, 3, 2 };
        EXPECT_EQ (arpToneSequence (arpDyadRoll, 4, 0, rng), dyads);

        EngineRandom polyRng (seed), polyProbe (seed);
        const bool five = drawChance (polyProbe, 0.45);
        // The length is drawn first and the direction second, and the probe has to keep that
        // order. With the short figure, a successful second draw turns 0, 2, 1 into 1, 2, 0.
        Sequence expected = five ? Sequence { 0, 3, 1, 2, 2 } : Sequence { 0, 2, 1 };
        if (drawChance (polyProbe, 0.45))
            std::reverse (expected.begin(), expected.end());
        EXPECT_EQ (arpToneSequence (arpPoly34, 4, 0, polyRng), expected) << seed;
        EXPECT_EQ (polyRng, polyProbe);

        // Below four tones the long figure is never drawn for.
        EngineRandom smallRng (seed), smallProbe (seed);
        // With three tones the first draw already decides the direction, so this probe makes one
        // draw where the four-tone case makes two.
        const Sequence small = drawChance (smallProbe, 0.45) ? Sequence { 1, 2, 0 } : Sequence { 0, 2, 1 };
        EXPECT_EQ (arpToneSequence (arpPoly34, 3, 0, smallRng), small);
    }

    EngineRandom rng (2u);
    // The roll keeps its four entries even with one tone. The extra parentheses stop the macro
    // from splitting its arguments at the commas inside the braces.
    EXPECT_EQ (arpToneSequence (arpDyadRoll, 1, 0, rng), (Sequence { 0, 0, 0, 0 }));
}

TEST (ArpToneSequence, RandomWalkNeverRepeatsATone)
{
    // 7 and -3 stand for pattern numbers without a figure of their own; they must give a walk with
    // the same properties as Organic Drift.
    for (const int pattern : { static_cast<int> (arpOrganicDrift), 7, -3 })
    {
        for (std::uint32_t seed = 1; seed <= 30; ++seed)
        {
            // One tone is left out here because it can only repeat; it is checked separately
            // below.
            for (const int n : { 2, 3, 5 })
            {
                EngineRandom rng (seed);
                const auto walk = arpToneSequence (pattern, n, 0, rng);
                ASSERT_EQ (walk.size(), 12u);
                for (size_t k = 0; k < walk.size(); ++k)
                {
                    EXPECT_GE (walk[k], 0);
                    EXPECT_LT (walk[k], n);
                    if (k > 0)
                    {
                        EXPECT_NE (walk[k], walk[k - 1]);
                    }
                }
            }
        }
    }

    // One tone: a start and twelve steps, no redraws.
    EngineRandom rng (4u), reference (4u);
    // Round brackets matter: Sequence (12, 0) is twelve zeros, while braces would make the two
    // entries 12 and 0.
    EXPECT_EQ (arpToneSequence (arpOrganicDrift, 1, 0, rng), Sequence (12, 0));
    reference.discard (13);
    EXPECT_EQ (rng, reference);
}

TEST (BuildArpEvents, CascadeRunsThenStepsDownFromTheTop)
{
    int descendingRuns = 0;
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        EngineRandom rng (seed), probe (seed);
        const bool descending = drawChance (probe, 0.3);
        descendingRuns += descending ? 1 : 0;

        const auto events = buildArpEvents (arpCascade, 1, 4, 4.0, 0.3f, 0.3f, 0, false, rng);
        // Four run notes plus at least three more: with one-beat steps from 1.23 the starts are
        // 1.23, 2.23 and 3.23, and 4.23 is past the 3.8 limit.
        ASSERT_GE (events.size(), 7u);
        for (int k = 0; k < 4; ++k)
        {
            const auto& e = events[static_cast<size_t> (k)];
            EXPECT_NEAR (e.offsetBeats, 0.22 * k, 1.0e-12);
            EXPECT_EQ (e.lengthBeats, 0.22);
            EXPECT_EQ (e.toneIndex, descending ? 3 - k : k);
            EXPECT_EQ (e.accent, k == 0);
            EXPECT_EQ (e.secondToneIndex, -1);
        }

        // Continues from max(1.0, 0.88 + 0.35), the top tone stepping down and wrapping.
        double t = 1.23;
        // The descent begins on the top tone whichever way the opening run went.
        int tone = 3;
        for (size_t k = 4; k < events.size(); ++k)
        {
            const auto& e = events[k];
            EXPECT_NEAR (e.offsetBeats, t, 1.0e-12);
            EXPECT_TRUE (e.lengthBeats == 1.0 || e.lengthBeats == 0.75);
            EXPECT_EQ (e.toneIndex, tone);
            EXPECT_FALSE (e.octaveUp || e.neighbour || e.accent);
            EXPECT_EQ (e.secondToneIndex, -1);
            t += e.lengthBeats;
            // Adding 3 modulo 4 is one step down without going negative: 3, 2, 1, 0, then 3 again.
            tone = (tone + 3) % 4;
        }
        // Here t is the end of the last event. Together the two checks say that events continue
        // until 3.8 is reached and that none starts at or after it.
        EXPECT_GE (t, 3.8);
        EXPECT_LT (events.back().offsetBeats, 3.8);
    }
    EXPECT_GT (descendingRuns, 0);
    EXPECT_LT (descendingRuns, 30);
}

TEST (BuildArpEvents, ShortChords)
{
    for (int pattern = 0; pattern <= 7; ++pattern)
    {
        EngineRandom rng (11u), untouched (11u);
        // Too short a chord or an empty tone pool must return before any draw, or everything drawn
        // later in the phrase would change.
        EXPECT_TRUE (buildArpEvents (pattern, 2, 4, 0.24, 0.5f, 0.5f, 1, false, rng).empty());
        EXPECT_TRUE (buildArpEvents (pattern, 2, 0, 4.0, 0.5f, 0.5f, 1, false, rng).empty());
        EXPECT_EQ (rng, untouched);

        // At 0.3 beat there is room for one event, so the minimum length lies above 0.24 and no
        // higher than 0.3.
        const auto events = buildArpEvents (pattern, 2, 4, 0.3, 0.5f, 0.5f, 1, pattern % 2 == 0, rng);
        EXPECT_EQ (events.size(), 1u) << pattern;
    }
}

TEST (BuildArpEvents, FirstEventSoundsPlainAndAccented)
{
    for (int pattern = 0; pattern <= 8; ++pattern)
        for (std::uint32_t seed = 1; seed <= 20; ++seed)
            for (const int position : { 0, 1, 4 })
                for (const bool morphing : { false, true })
                {
                    EngineRandom rng (seed);
                    // The variant runs through 1 to 5 as the seed rises: seed 4 gives 5 and seed 5
                    // gives 1.
                    const auto events = buildArpEvents (pattern, 1 + static_cast<int> (seed % 5), 4, 8.0, 1.0f, 1.0f,
                                                        position, morphing, rng);
                    ASSERT_FALSE (events.empty());
                    const auto& first = events.front();
                    EXPECT_EQ (first.offsetBeats, 0.0);
                    EXPECT_TRUE (first.accent);
                    // Ornaments must stay off the first event even with both float settings at
                    // 1.0.
                    EXPECT_EQ (first.secondToneIndex, -1);
                    EXPECT_FALSE (first.octaveUp);
                    EXPECT_FALSE (first.neighbour);

                    // Starts rise strictly, so no two events coincide, and none falls in the last
                    // 0.12 beat, here from 7.88 on.
                    for (size_t k = 1; k < events.size(); ++k)
                    {
                        EXPECT_GT (events[k].offsetBeats, events[k - 1].offsetBeats);
                        EXPECT_LT (events[k].offsetBeats, 8.0 - 0.12);
                        EXPECT_GE (events[k].toneIndex, 0);
                        EXPECT_LT (events[k].toneIndex, 4);
                    }
                }
}

TEST (BuildArpEvents, PolyRhythmAccentsEverySequenceLength)
{
    std::set<int> lengthsSeen;
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        EngineRandom rng (seed);
        // Full motion: steps of a quarter beat and no rests.
        const auto events = buildArpEvents (arpPoly34, 1, 4, 8.0, 1.0f, 0.0f, 0, true, rng);
        // 8 beats in steps of 0.25 give 32 events; a rest would lower the count and break the
        // index arithmetic below.
        ASSERT_EQ (events.size(), 32u);

        int sequenceLength = 0;
        // The first accent after event 0 reveals the figure's length, since the accent returns
        // each time the figure restarts: at 3, 6, 9 or at 5, 10, 15.
        for (size_t s = 1; s < events.size() && sequenceLength == 0; ++s)
            if (events[s].accent)
                sequenceLength = static_cast<int> (s);
        ASSERT_TRUE (sequenceLength == 3 || sequenceLength == 5) << sequenceLength;
        lengthsSeen.insert (sequenceLength);

        for (size_t s = 0; s < events.size(); ++s)
        {
            // Exact comparison works because multiples of a quarter are represented exactly in
            // binary.
            EXPECT_EQ (events[s].offsetBeats, 0.25 * static_cast<double> (s));
            EXPECT_EQ (events[s].accent, static_cast<int> (s) % sequenceLength == 0) << s;
        }
    }
    EXPECT_EQ (lengthsSeen.size(), 2u);
}

TEST (BuildArpEvents, AutoEvolveStartsOnTheRenderVariant)
{
    for (int variant = 1; variant <= 5; ++variant)
        for (std::uint32_t seed = 1; seed <= 10; ++seed)
        {
            EngineRandom a (seed), b (seed);
            // The order in which the two arguments are evaluated is open, which does no harm
            // because each call has its own generator.
            expectSameEvents (buildArpEvents (arpAutoEvolve, variant, 4, 6.0, 0.6f, 0.5f, 0, false, a),
                              buildArpEvents (variant, variant, 4, 6.0, 0.6f, 0.5f, 0, false, b));
            EXPECT_EQ (a, b);
        }
}

TEST (BuildArpEvents, PatternsAboveTheTableUseTheGeneralRhythm)
{
    // Motion 0.2 picks the slow rhythm 1.0 0.5 0.5 for every pattern but Poly 3:4 and Organic Drift.
    const std::set<double> slowOffsets { 0.0, 1.0, 1.5, 2.0, 3.0, 3.5, 4.0, 5.0, 5.5 };
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        EngineRandom rng (seed);
        // Only membership is tested, so skipped steps pass. The set repeats the two-beat rhythm:
        // 0, 1, 1.5, then 2, 3, 3.5 and so on.
        for (const auto& e : buildArpEvents (9, 1, 4, 6.0, 0.2f, 0.5f, 2, false, rng))
            EXPECT_EQ (slowOffsets.count (e.offsetBeats), 1u) << e.offsetBeats;
    }
}

TEST (ArpTonePool, MorphingAddsTheLowestToneAnOctaveUp)
{
    EXPECT_EQ (buildArpTonePool (chordOf ({ 60, 64, 67 }), 0.6f, true), (std::vector<int> { 60, 64, 67, 72 }));
    // The first voice as voiced is the one doubled; the pool comes out ascending.
    EXPECT_EQ (buildArpTonePool (chordOf ({ 64, 60, 67 }), 0.6f, true), (std::vector<int> { 60, 64, 67, 76 }));
    EXPECT_EQ (buildArpTonePool (chordOf ({ 64, 60, 67 }), 0.6f, false), (std::vector<int> { 60, 64, 67 }));
    // The doubled tone also depends on the second argument, where 0.5 is not enough and 0.6 is,
    // and on the chord's gain, where 0.78 in the next case suppresses it.
    EXPECT_EQ (buildArpTonePool (chordOf ({ 60, 64, 67 }), 0.5f, true), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (buildArpTonePool (chordOf ({ 60, 64, 67 }, 0.0, 4.0, 0.78f), 0.9f, true),
               (std::vector<int> { 60, 64, 67 }));
    // The doubled tone may reach 86 (74 + 12) but not 87 (75 + 12), where the pool stays as it
    // was.
    EXPECT_EQ (buildArpTonePool (chordOf ({ 74, 79, 83 }), 0.9f, true), (std::vector<int> { 74, 79, 83, 86 }));
    EXPECT_EQ (buildArpTonePool (chordOf ({ 75, 79, 83 }), 0.9f, true), (std::vector<int> { 75, 79, 83 }));
}

TEST (ArpRendering, BrokenRollRingsToTheChordEndAndMorphingStaysShort)
{
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 6.0, { 36, 60, 64, 67 }),
                                      VornTest::makeChord (1, 6.0, 2.0, { 43, 59, 62, 67 }) };
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        auto settings = VornTest::plainSettings (2, seed);
        settings.arpPattern = arpInsideOut;
        settings.motion = 0.6f;

        settings.playStyle = playBrokenRoll;
        const auto rolled = VornTest::notesInLane (PhraseRenderer().renderPhrase (chords, settings), laneChords);
        ASSERT_FALSE (rolled.empty());
        for (const auto& note : rolled)
        {
            // Works because each chord's index equals its place in the list.
            const auto& chord = chords[static_cast<size_t> (note.chordIndex)];
            EXPECT_GE (note.startBeat, chord.startBeat);
            // Starting more than 0.04 before the chord end and ringing until 0.02 before it leaves
            // each note longer than 0.02 beat.
            EXPECT_LT (note.startBeat, chord.endBeat() - 0.04);
            EXPECT_NEAR (note.startBeat + note.lengthBeats, chord.endBeat() - 0.02, 1.0e-9);
        }

        settings.playStyle = playMorphingArp;
        const auto morphing = VornTest::notesInLane (PhraseRenderer().renderPhrase (chords, settings), laneChords);
        ASSERT_FALSE (morphing.empty());
        for (const auto& note : morphing)
        {
            // Morphing notes may overlap the next step a little: up to 1.15 times a one-beat step,
            // and still cut 0.02 before the chord end.
            EXPECT_LE (note.lengthBeats, 1.15 * 1.0 + 1.0e-9);
            EXPECT_LE (note.startBeat + note.lengthBeats, chords[static_cast<size_t> (note.chordIndex)].endBeat() - 0.02 + 1.0e-9);
        }
    }
}
