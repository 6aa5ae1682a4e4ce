/*
 * Tests the two stages of PhraseGenerator: layoutPhrase divides a loop into chord slots around the
 * locked ones, and humanizeChords gives the notes velocities and strum offsets. Expected values
 * come from a standard Mersenne Twister, worked out for one seed or replayed with the layout's own
 * seed mix, so the order and number of draws matter as much as the probabilities. Positions are in
 * beats, four to a bar; patterns cover blocks of four bars, with a shorter block for what remains.
 * Tests over many seeds check rules that hold whatever was drawn.
 */
#include "PhraseGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Vorn;

namespace
{
    // An expected slot. The flags default to false, so a table row names them only for a pushed or
    // approach slot, the latter as false, true.
    struct Slot
    {
        double start, length;
        bool offBeat = false, approach = false;
    };

    GenerationSettings layoutSettings (int phrasing, int bars, float spice, std::uint32_t seed)
    {
        GenerationSettings settings;
        settings.phrasing = phrasing;
        settings.lengthBars = bars;
        settings.spice = spice;
        settings.seed = seed;
        return settings;
    }

    // With no current chords there is nothing locked to keep, so the result shows the patterns and
    // draws alone.
    std::vector<Chord> freshLayout (int phrasing, int bars, float spice, std::uint32_t seed)
    {
        return PhraseGenerator::layoutPhrase ({}, layoutSettings (phrasing, bars, spice, seed));
    }

    void expectSlots (const std::vector<Chord>& chords, const std::vector<Slot>& expected)
    {
        // The loop indexes both vectors by the expected size, so a mismatch has to stop here. A
        // failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_EQ (chords.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE ("slot " + std::to_string (i));
            EXPECT_EQ (chords[i].index, static_cast<int> (i));
            EXPECT_DOUBLE_EQ (chords[i].startBeat, expected[i].start);
            EXPECT_DOUBLE_EQ (chords[i].lengthBeats, expected[i].length);
            EXPECT_EQ (chords[i].offBeat, expected[i].offBeat);
            EXPECT_EQ (chords[i].approach, expected[i].approach);
            EXPECT_FALSE (chords[i].locked);
            // A fresh slot carries timing and flags only; its chord and notes are still at their
            // defaults.
            EXPECT_EQ (chords[i].spec, ChordSpec {});
            EXPECT_TRUE (chords[i].notes.empty());
        }
    }

    // The layout generator of a call: the seed mixed with the layout's constant.
    std::mt19937 layoutDraws (std::uint32_t seed) { return std::mt19937 (seed ^ 0x9e3779b9u); }

    // Dropping the low 8 bits leaves 24, which a float holds exactly, so dividing by 2^24 gives a
    // value from 0 up to but not including 1. Shifting less could round up to 1.
    float unitFloat (std::mt19937& rng) { return static_cast<float> (rng() >> 8) / 16777216.0f; }

    Chord lockedSlot (double start, double length, int root)
    {
        Chord chord;
        // Not a real position, so a result with the right index must have been renumbered. Chord
        // and notes are set away from their defaults and vary with root, which makes a lost or
        // swapped slot visible.
        chord.index = 99;
        chord.startBeat = start;
        chord.lengthBeats = length;
        chord.locked = true;
        chord.spec.root = root;
        chord.spec.bass = root;
        chord.spec.quality = 8;
        chord.spec.degree = -1;
        chord.notes = { { 40 + root, 90, 0.0, true }, { 60 + root, 75, 0.01, false } };
        return chord;
    }

    // Slots sorted, numbered and tiling [0, loopEnd]; a gap below 0.24 beat is allowed only next to a locked slot.
    void expectTiling (const std::vector<Chord>& chords, double loopEnd)
    {
        ASSERT_FALSE (chords.empty());
        double cursor = 0.0;
        // Starts as true so that a short gap before the first slot is accepted in the same way as
        // one beside a locked slot.
        bool previousLocked = true;

        for (std::size_t i = 0; i < chords.size(); ++i)
        {
            const auto& c = chords[i];
            ASSERT_EQ (c.index, static_cast<int> (i));
            ASSERT_GT (c.lengthBeats, 0.0);
            const double gap = c.startBeat - cursor;
            // Allows 0.01 beat for rounding. Locked slots that overlap each other would fail here,
            // so the test for those checks its slots one by one.
            ASSERT_GT (gap, -0.01) << "overlap at slot " << i;
            if (gap > 0.01)
            {
                ASSERT_TRUE (gap < 0.24 && (previousLocked || c.locked)) << "gap " << gap << " at slot " << i;
            }
            cursor = c.endBeat();
            previousLocked = c.locked;
        }

        // The stretch after the last slot follows the same rule as the gaps between slots, with
        // only the left neighbour to look at.
        const double tail = loopEnd - cursor;
        ASSERT_GT (tail, -0.01);
        if (tail > 0.01)
        {
            ASSERT_TRUE (tail < 0.24 && previousLocked);
        }
    }
} // namespace

TEST (PhraseLayout, SimpleGivesOneBarSlotsWhateverTheSeed)
{
    std::vector<Slot> expected;
    for (int bar = 0; bar < 8; ++bar)
        expected.push_back ({ 4.0 * bar, 4.0 });

    // Spice is at its maximum and the seed varies, yet neither may change this phrasing.
    for (const std::uint32_t seed : { 1u, 2u, 77u })
        expectSlots (freshLayout (0, 8, 1.0f, seed), expected);
}

TEST (PhraseLayout, ShortBlockPatterns)
{
    struct Case
    {
        int phrasing, bars;
        std::vector<Slot> slots;
    };

    // Cinematic at SPICE 0.45 and unknown phrasings draw nothing in blocks shorter than four bars.
    const Case cases[] = {
        { 1, 1, { { 0, 2.5 }, { 2.5, 1.5, true } } },
        { 2, 1, { { 0, 2 }, { 2, 2 } } },
        { 3, 1, { { 0, 2.5 }, { 2.5, 1.5, true } } },
        { 2, 2, { { 0, 6 }, { 6, 2 } } },
        { 2, 3, { { 0, 4 }, { 4, 4 }, { 8, 2 }, { 10, 2 } } },
        { 7, 1, { { 0, 2 }, { 2, 2 } } },
        { 7, 2, { { 0, 4 }, { 4, 2 }, { 6, 2 } } },
        { -1, 3, { { 0, 4 }, { 4, 4 }, { 8, 2 }, { 10, 2 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("phrasing " + std::to_string (c.phrasing) + ", bars " + std::to_string (c.bars));
        // The rows for phrasings 1 and 3 use one bar only, because from two bars on those
        // phrasings draw for pushes and would depend on the seed.
        expectSlots (freshLayout (c.phrasing, c.bars, 0.45f, 5u), c.slots);
    }
}

TEST (PhraseLayout, GrooveFiveBarsEndsWithAOneBarBlock)
{
    const auto chords = freshLayout (3, 5, 0.45f, 9u);
    // Guards the subtraction below: size() is unsigned, so size() - 2 would wrap to a huge index
    // for a shorter result.
    ASSERT_GE (chords.size(), 2u);
    const auto& last = chords[chords.size() - 1];
    const auto& beforeLast = chords[chords.size() - 2];

    // Five bars split into a block of four, beats 0 to 16, and one of a single bar. The first
    // block depends on its draws, so only the two slots of the second are checked.
    EXPECT_DOUBLE_EQ (beforeLast.startBeat, 16.0);
    EXPECT_DOUBLE_EQ (beforeLast.lengthBeats, 2.5);
    EXPECT_FALSE (beforeLast.offBeat);
    EXPECT_DOUBLE_EQ (last.startBeat, 18.5);
    EXPECT_DOUBLE_EQ (last.lengthBeats, 1.5);
    EXPECT_TRUE (last.offBeat);
}

// Blocks under four bars make no pattern draw. Seed 1 unit draws: 0.444, 0.170.
TEST (PhraseLayout, ShortSyncopatedAndGrooveBlocksPushFromTheFirstDraw)
{
    // Groove: bar 2 pushed (0.444 < 0.5) by a quarter beat (0.170 < 0.4).
    expectSlots (freshLayout (3, 2, 0.45f, 1u), { { 0, 3.75 }, { 3.75, 2.25, true }, { 6, 2 } });
    // Syncopated: bars 2 and 3 both pushed (0.444, 0.170 < 0.6).
    expectSlots (freshLayout (1, 3, 0.45f, 1u), { { 0, 3.5 }, { 3.5, 4, true }, { 7.5, 2.5, true }, { 10, 2 } });
}

// Seed 1: x mod 3 = 2, then unit draws 0.170, 0.044 (both pushes), 0.259 (approach, probability 0),
// second block x mod 3 = 2, then 0.351 (push), 0.868 (no push), 0.828 (approach).
TEST (PhraseLayout, SyncopatedAtZeroSpiceStillDrawsForTheApproach)
{
    // A push moves a boundary half a beat earlier, shortening one slot and lengthening the next.
    // Beat 8 becomes 7.5 and beat 12 becomes 11.5, so the slot between them keeps its 4 beats
    // while the one before drops to 3.5.
    expectSlots (freshLayout (1, 8, 0.0f, 1u),
                 { { 0, 2.5 }, { 2.5, 1.5, true }, { 4, 3.5 }, { 7.5, 4, true }, { 11.5, 4.5, true },
                   { 16, 2.5 }, { 18.5, 1.5, true }, { 20, 3.5 }, { 23.5, 4.5, true }, { 28, 4 } });
}

// Seed 20: x mod 3 = 0, pushes at bars 2 and 3 fail (0.807, 0.667), bar 4 fails (0.910) but is forced,
// then 0.141 is below the approach probability 0.48 x 0.12 / 0.82 + 0.14.
TEST (PhraseLayout, SyncopatedForcesAPushOnTheLastEligibleSlot)
{
    // The probability works out to about 0.210. The forced push moves beat 12 to 11.5, and the
    // approach then takes the last beat of the block, leaving 15 - 11.5 = 3.5 for the slot before
    // it.
    expectSlots (freshLayout (1, 4, 0.3f, 20u),
                 { { 0, 4 }, { 4, 4 }, { 8, 2 }, { 10, 1.5 }, { 11.5, 3.5, true }, { 15, 1, false, true } });
}

// Seed 2: x odd; push at bar 2 (0.387) by half a beat (0.723 >= 0.4); bar 3 not pushed (0.589);
// approach 0.713 below 0.55 + 0.18.
TEST (PhraseLayout, GrooveOddPatternWithHalfBeatPushAndApproach)
{
    // The slot at 11.5 belongs to the odd pattern itself and costs no push draw. Only the boundary
    // at beat 4 is moved, to 3.5.
    expectSlots (freshLayout (3, 4, 1.0f, 2u),
                 { { 0, 3.5 }, { 3.5, 2.5, true }, { 6, 2 }, { 8, 3.5 }, { 11.5, 3.5, true }, { 15, 1, false, true } });
}

// Seed 5: x even; bar 3 pushed (0.187) by a quarter beat (0.300 < 0.4); bar 4 pushed (0.224) by half
// a beat (0.501); at SPICE 0.18 the approach probability is 0.18 and 0.104 is below it.
TEST (PhraseLayout, GrooveEvenPatternWithQuarterBeatPush)
{
    // In the even pattern the slot at 3.5 is built in. The quarter-beat push takes beat 8 to 7.75,
    // so the slot before it lasts 4.25 and the one after it 2.25.
    expectSlots (freshLayout (3, 4, 0.18f, 5u),
                 { { 0, 3.5 }, { 3.5, 4.25, true }, { 7.75, 2.25, true }, { 10, 1.5 }, { 11.5, 3.5, true },
                   { 15, 1, false, true } });
}

// Seed 1: x mod 3 = 2. Above SPICE 0.45 the off-beat pass pushes bar 2 (0.170) and bar 4 (0.044);
// at 0.45 there is no pass and 0.170 is below the approach probability 0.32 x 0.27 / 0.82 + 0.08.
TEST (PhraseLayout, CinematicPushesOnlyAboveSpiceHalf)
{
    // The second draw, 0.170, decides a push in the first call but the approach in the second,
    // where the probability is about 0.185.
    expectSlots (freshLayout (2, 4, 0.5f, 1u), { { 0, 3.5 }, { 3.5, 6.5, true }, { 10, 1.5 }, { 11.5, 4.5, true } });
    expectSlots (freshLayout (2, 4, 0.45f, 1u), { { 0, 4 }, { 4, 6 }, { 10, 2 }, { 12, 3 }, { 15, 1, false, true } });
}

TEST (PhraseLayout, CinematicFourBarPatternAndApproachFollowTheDraws)
{
    // The order matters, as the first output modulo 3 is the index. The three patterns share their
    // last slot, beats 12 to 16, which lets the approach be added in the same way to each.
    const std::vector<Slot> patterns[] = {
        { { 0, 8 }, { 8, 2 }, { 10, 2 }, { 12, 4 } },
        { { 0, 6 }, { 6, 2 }, { 8, 4 }, { 12, 4 } },
        { { 0, 4 }, { 4, 6 }, { 10, 2 }, { 12, 4 } },
    };
    // Comes to about 0.127 at spice 0.3, so roughly 38 of the 300 seeds should get an approach.
    const float probability = 0.32f * ((0.3f - 0.18f) / 0.82f) + 0.08f;
    int approaches = 0;

    for (std::uint32_t seed = 1; seed <= 300; ++seed)
    {
        auto draws = layoutDraws (seed);
        // The pattern takes the first output and the approach the second; reading them the other
        // way round would predict a different layout.
        auto expected = patterns[draws() % 3];
        if (unitFloat (draws) < probability)
        {
            expected.back().length = 3;
            expected.push_back ({ 15, 1, false, true });
            ++approaches;
        }

        SCOPED_TRACE ("seed " + std::to_string (seed));
        expectSlots (freshLayout (2, 4, 0.3f, seed), expected);
    }

    // Makes sure the approach branch above was exercised and not just skipped for every seed.
    EXPECT_GT (approaches, 0);
}

TEST (PhraseLayout, UnknownPhrasingUsesGroovePatternsWithoutPushOrApproach)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        auto draws = layoutDraws (seed);
        const bool odd = draws() % 2 == 1;
        // Four bars of the plain groove patterns. Spice is at its maximum, so a push or approach
        // wrongly allowed for this phrasing would be likely to show up within 20 seeds.
        const auto expected = odd ? std::vector<Slot> { { 0, 4 }, { 4, 2 }, { 6, 2 }, { 8, 3.5 }, { 11.5, 4.5, true } }
                                  : std::vector<Slot> { { 0, 3.5 }, { 3.5, 4.5, true }, { 8, 2 }, { 10, 2 }, { 12, 4 } };
        expectSlots (freshLayout (4, 4, 1.0f, seed), expected);
    }
}

TEST (PhraseLayout, ApproachDrawIsMadeEvenAtZeroProbability)
{
    // Cinematic at SPICE 0: each block spends its pattern draw and one approach draw,
    // so the second block's pattern comes from the third output.
    const double secondBlockFirstLength[] = { 8, 6, 4 };

    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        auto draws = layoutDraws (seed);
        // Skips what the first block used, its pattern draw and its approach draw. If the
        // generator left out the useless approach draw, the second block would read the output
        // skipped here.
        draws.discard (2);
        const auto chords = freshLayout (2, 8, 0.0f, seed);
        // Beat 16 starts the second four-bar block. The exact comparison works because the starts
        // are sums of values a double holds exactly.
        const auto second = std::find_if (chords.begin(), chords.end(), [] (const Chord& c) { return c.startBeat == 16.0; });
        ASSERT_NE (second, chords.end());
        EXPECT_EQ (second->lengthBeats, secondBlockFirstLength[draws() % 3]) << "seed " << seed;
    }
}

TEST (PhraseLayout, FreshLayoutsTileTheLoop)
{
    // Includes 0.45 and 0.46 to take in both sides of the limit above which Cinematic makes its
    // off-beat pass.
    const float spices[] = { 0.0f, 0.2f, 0.45f, 0.46f, 0.8f, 1.0f };

    for (int phrasing = -1; phrasing <= 4; ++phrasing)
    {
        for (int bars = 0; bars <= 17; ++bars)
        {
            for (std::uint32_t seed = 1; seed <= 40; ++seed)
            {
                const float spice = spices[seed % 6];
                const auto chords = freshLayout (phrasing, bars, spice, seed * 7919u);
                // Lengths of 0 and 17 bars are laid out as 1 and 16, so the loop end has to come
                // from the clamped value.
                const int clampedBars = std::clamp (bars, 1, 16);
                SCOPED_TRACE ("phrasing " + std::to_string (phrasing) + ", bars " + std::to_string (bars));
                expectTiling (chords, 4.0 * clampedBars);

                for (const auto& c : chords)
                {
                    ASSERT_FALSE (c.locked);
                    ASSERT_TRUE (c.notes.empty());
                    ASSERT_EQ (c.spec, ChordSpec {});

                    if (c.approach)
                    {
                        // Only before the end of a four-bar block, in the phrasings that have approaches.
                        ASSERT_TRUE (phrasing >= 1 && phrasing <= 3);
                        ASSERT_EQ (c.lengthBeats, 1.0);
                        // Approaches end on a multiple of 16 beats, so a shorter block at the end
                        // of the loop never gets one.
                        ASSERT_EQ (std::fmod (c.endBeat(), 16.0), 0.0);
                        ASSERT_FALSE (c.offBeat);
                    }

                    if (c.offBeat)
                    {
                        ASSERT_NE (phrasing, 0);
                        const double beatFraction = c.startBeat - std::floor (c.startBeat);
                        // A start can be half a beat or a quarter beat before the next whole beat,
                        // which leaves just these two fractions.
                        ASSERT_TRUE (beatFraction == 0.5 || beatFraction == 0.75);
                    }
                }
            }
        }
    }
}

TEST (PhraseLayout, SyncopatedFourBarBlocksAlwaysHaveAnOffBeat)
{
    for (std::uint32_t seed = 1; seed <= 500; ++seed)
    {
        const auto chords = freshLayout (1, 4, 0.45f, seed);
        // Independent push draws could all fail; it is the forced push on the last eligible slot
        // that makes this hold for each seed.
        EXPECT_TRUE (std::any_of (chords.begin(), chords.end(), [] (const Chord& c) { return c.offBeat; })) << "seed " << seed;
    }
}

TEST (PhraseLayout, FullyLockedProgressionComesBackUnchanged)
{
    std::vector<Chord> current { lockedSlot (0, 6, 2), lockedSlot (6, 10, 4) };
    // The locked slots fill the four bars exactly, so there is nothing to lay out and even these
    // odd indices come back. Once fresh slots are needed, as in the next test, the result is
    // renumbered.
    current[0].index = 5; // left unnumbered
    current[1].index = 3;

    const auto result = PhraseGenerator::layoutPhrase (current, layoutSettings (3, 4, 0.45f, 1u));
    EXPECT_EQ (result, current);
}

TEST (PhraseLayout, GrownLengthFillsTheNewBarsAfterLockedSlots)
{
    std::vector<Chord> current;
    for (int bar = 0; bar < 4; ++bar)
        current.push_back (lockedSlot (4.0 * bar, 4.0, bar));

    const auto result = PhraseGenerator::layoutPhrase (current, layoutSettings (0, 6, 0.45f, 1u));
    ASSERT_EQ (result.size(), 6u);

    for (int i = 0; i < 4; ++i)
    {
        // The index is the one field that may change; a copy of the input with the new index
        // therefore checks timing, chord and notes together.
        auto expected = current[static_cast<std::size_t> (i)];
        expected.index = i;
        EXPECT_EQ (result[static_cast<std::size_t> (i)], expected);
    }

    EXPECT_FALSE (result[4].locked);
    EXPECT_DOUBLE_EQ (result[4].startBeat, 16.0);
    EXPECT_DOUBLE_EQ (result[5].startBeat, 20.0);
    EXPECT_DOUBLE_EQ (result[5].endBeat(), 24.0);
    EXPECT_EQ (result[5].index, 5);
}

TEST (PhraseLayout, LockedSlotIsKeptAndFreshSlotsFillAroundIt)
{
    struct Case
    {
        double lockedStart;
        std::vector<Slot> before;
    };

    // Fresh pieces overlapping the gap by less than half a beat are dropped; the rest stretch to its ends.
    const Case cases[] = {
        { 4.0, { { 0, 4 } } },
        { 4.25, { { 0, 4.25 } } },
        { 4.75, { { 0, 4 }, { 4, 0.75 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("locked start " + std::to_string (c.lockedStart));
        // The locked slot ends at beat 8. Starting at 4.25 it leaves 0.25 beat of the second fresh
        // bar, too little, so the first bar stretches to 4.25; starting at 4.75 it leaves 0.75,
        // which becomes a slot of its own.
        const Chord kept = lockedSlot (c.lockedStart, 8.0 - c.lockedStart, 7);
        const auto result = PhraseGenerator::layoutPhrase ({ kept }, layoutSettings (0, 8, 0.45f, 3u));
        // The slots before it, the locked slot itself and the six untouched bars from beat 8 to
        // 32.
        ASSERT_EQ (result.size(), c.before.size() + 1 + 6);

        for (std::size_t i = 0; i < c.before.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (result[i].startBeat, c.before[i].start);
            EXPECT_DOUBLE_EQ (result[i].lengthBeats, c.before[i].length);
            EXPECT_FALSE (result[i].locked);
        }

        auto expectedKept = kept;
        expectedKept.index = static_cast<int> (c.before.size());
        EXPECT_EQ (result[c.before.size()], expectedKept);

        for (std::size_t i = c.before.size() + 1; i < result.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (result[i].startBeat, 8.0 + 4.0 * static_cast<double> (i - c.before.size() - 1));
            EXPECT_DOUBLE_EQ (result[i].lengthBeats, 4.0);
        }
    }
}

TEST (PhraseLayout, LockedSlotsPastTheNewEndAreDroppedOrShortened)
{
    // With four bars the loop ends at beat 16: the first slot, 12 to 20, is cut to 4 beats, and
    // the second starts beyond the end and goes.
    const std::vector<Chord> current { lockedSlot (12, 8, 1), lockedSlot (28, 4, 2) };
    const auto result = PhraseGenerator::layoutPhrase (current, layoutSettings (0, 4, 0.45f, 1u));

    expectTiling (result, 16.0);
    ASSERT_EQ (result.size(), 4u);
    EXPECT_TRUE (result[3].locked);
    EXPECT_EQ (result[3].spec, current[0].spec);
    EXPECT_EQ (result[3].notes, current[0].notes);
    EXPECT_DOUBLE_EQ (result[3].startBeat, 12.0);
    EXPECT_DOUBLE_EQ (result[3].lengthBeats, 4.0);
}

TEST (PhraseLayout, ShortGapsNextToLockedSlotsStayUnfilled)
{
    // 3.9..4 is too short to fill; 7.7..8 is filled by a plain slot, since the fresh 4..8 overlaps it by only 0.3.
    const std::vector<Chord> current { lockedSlot (0, 3.9, 1), lockedSlot (4, 3.7, 2), lockedSlot (8, 8, 3) };
    const auto result = PhraseGenerator::layoutPhrase (current, layoutSettings (0, 5, 0.45f, 1u));

    // Three locked slots, the filler at 7.7 and one fresh bar at 16. The 0.1 beat gap adds none,
    // while the 0.3 beat gap is above the 0.24 limit and has to be filled.
    ASSERT_EQ (result.size(), 5u);
    EXPECT_DOUBLE_EQ (result[1].startBeat, 4.0);
    EXPECT_TRUE (result[1].locked);
    EXPECT_FALSE (result[2].locked);
    EXPECT_DOUBLE_EQ (result[2].startBeat, 7.7);
    EXPECT_DOUBLE_EQ (result[2].endBeat(), 8.0);
    EXPECT_TRUE (result[3].locked);
    EXPECT_DOUBLE_EQ (result[4].startBeat, 16.0);
    EXPECT_DOUBLE_EQ (result[4].lengthBeats, 4.0);
    expectTiling (result, 20.0);
}

TEST (PhraseLayout, OverlappingLockedSlotsAreKeptUntrimmedAndNotFilledOver)
{
    // The second slot lies inside the first. Filling must go on from the furthest end reached,
    // beat 8, and not from the end of the last slot, beat 4, or fresh slots would land on the
    // first one.
    const std::vector<Chord> current { lockedSlot (0, 8, 1), lockedSlot (2, 2, 2) };
    const auto result = PhraseGenerator::layoutPhrase (current, layoutSettings (0, 4, 0.45f, 1u));

    ASSERT_EQ (result.size(), 4u);
    EXPECT_DOUBLE_EQ (result[0].lengthBeats, 8.0);
    EXPECT_DOUBLE_EQ (result[1].startBeat, 2.0);
    EXPECT_DOUBLE_EQ (result[1].lengthBeats, 2.0);
    EXPECT_DOUBLE_EQ (result[2].startBeat, 8.0);
    EXPECT_DOUBLE_EQ (result[3].startBeat, 12.0);
    EXPECT_DOUBLE_EQ (result[3].endBeat(), 16.0);
}

TEST (PhraseLayout, ApproachPieceKeepsItsFlagOnlyWhileItStillEndsAPhrase)
{
    // Seed 1, Cinematic 4 bars at SPICE 0.45: ... 12+3, 15+1 approach (worked out above).
    const auto fresh = freshLayout (2, 4, 0.45f, 1u);
    ASSERT_TRUE (fresh.back().approach);

    const auto endsAtPhrase = PhraseGenerator::layoutPhrase ({ lockedSlot (0, 10, 1) }, layoutSettings (2, 4, 0.45f, 1u));
    ASSERT_EQ (endsAtPhrase.size(), 4u);
    EXPECT_TRUE (endsAtPhrase[3].approach);
    EXPECT_DOUBLE_EQ (endsAtPhrase[3].startBeat, 15.0);

    // An unlocked slot in the input is thrown away and its span laid out afresh: 10 to 15.5
    // becomes slots at 10, 12 and 15.
    Chord unlocked;
    unlocked.startBeat = 10.0;
    unlocked.lengthBeats = 5.5;
    const auto cutShort = PhraseGenerator::layoutPhrase ({ lockedSlot (0, 10, 1), unlocked, lockedSlot (15.5, 0.5, 2) },
                                                         layoutSettings (2, 4, 0.45f, 1u));
    ASSERT_EQ (cutShort.size(), 5u);
    EXPECT_DOUBLE_EQ (cutShort[3].startBeat, 15.0);
    // Exactly half a beat of the approach remains, just enough to be kept. It now ends at 15.5 and
    // not at the phrase end, so it loses the flag.
    EXPECT_DOUBLE_EQ (cutShort[3].lengthBeats, 0.5);
    EXPECT_FALSE (cutShort[3].approach);
    EXPECT_TRUE (cutShort[4].locked);
}

TEST (PhraseLayout, LayoutsAroundLockedSlotsKeepThemExactlyAndTile)
{
    // A generator for the test's own choices, separate from the layout seeds; its fixed seed makes
    // a failing round repeatable.
    std::mt19937 pick (99u);

    for (int round = 0; round < 600; ++round)
    {
        const int oldBars = 1 + static_cast<int> (pick() % 16);
        // Starting from a real layout gives locked slots with pushed and uneven boundaries, which
        // whole bars would not. The offset keeps the seed away from 0, which varies from run to
        // run.
        auto current = freshLayout (static_cast<int> (pick() % 4), oldBars, 0.9f, 1000u + static_cast<std::uint32_t> (round));
        for (auto& c : current)
        {
            c.spec.root = static_cast<int> (pick() % 12);
            c.spec.quality = static_cast<int> (pick() % 20);
            c.notes = { { 40, 92, 0.0, true }, { 60, 80, 0.0, false } };
            c.locked = pick() % 3 == 0;
        }

        const int bars = 1 + static_cast<int> (pick() % 16);
        const double loopEnd = 4.0 * bars;
        const auto settings = layoutSettings (static_cast<int> (pick() % 4), bars, 0.6f, 5000u + static_cast<std::uint32_t> (round));
        const auto result = PhraseGenerator::layoutPhrase (current, settings);

        SCOPED_TRACE ("round " + std::to_string (round));
        expectTiling (result, loopEnd);

        std::vector<Chord> expectedKept;
        for (const auto& c : current)
        {
            // A locked slot that starts at the new end, or within 0.01 of it, would have no length
            // left and is expected to be dropped.
            if (c.locked && c.startBeat < loopEnd - 0.01)
            {
                expectedKept.push_back (c);
                expectedKept.back().lengthBeats = std::min (c.lengthBeats, loopEnd - c.startBeat);
            }
        }

        std::vector<Chord> kept;
        for (const auto& c : result)
        {
            if (c.locked)
            {
                kept.push_back (c);
                // Positions shift with the number of fresh slots around, so the index is cleared
                // on both sides before comparing.
                kept.back().index = 0;
            }
            else
            {
                ASSERT_EQ (c.spec, ChordSpec {});
                ASSERT_TRUE (c.notes.empty());
            }
        }

        for (auto& c : expectedKept)
            c.index = 0;
        ASSERT_EQ (kept, expectedKept);
    }
}

TEST (PhraseLayout, SameSeedSameLayoutAndSeedZeroVaries)
{
    EXPECT_EQ (freshLayout (3, 16, 0.7f, 42u), freshLayout (3, 16, 0.7f, 42u));

    const auto first = freshLayout (1, 16, 1.0f, 0u);
    bool anyDifferent = false;
    // Two random layouts can coincide by chance, so up to eight attempts are made before the test
    // calls them equal.
    for (int i = 0; i < 8 && ! anyDifferent; ++i)
        anyDifferent = freshLayout (1, 16, 1.0f, 0u) != first;
    EXPECT_TRUE (anyDifferent);
}

// ---- humaniser ----

namespace
{
    GenerationSettings humaniserSettings (std::uint32_t seed, double bpm)
    {
        GenerationSettings settings;
        settings.seed = seed;
        settings.bpm = bpm;
        return settings;
    }

    Chord voiced (std::initializer_list<bool> bassFlags, bool offBeat = false, bool approach = false)
    {
        Chord chord;
        chord.offBeat = offBeat;
        chord.approach = approach;
        int pitch = 40;
        for (const bool isBass : bassFlags)
            chord.notes.push_back ({ pitch += 5, 80, 0.0, isBass });
        return chord;
    }

    // The unit double of two raw outputs a then b.
    double unitDouble (double a, double b) { return (b * 2097152.0 + std::floor (a / 2048.0)) / 9007199254740992.0; }
} // namespace

// Raw outputs for seed 1 (xor 0x85ebca6b): 833176226, 2195924906 (strum step), then jitters
// 5, 8, 2, 1 (j = 9x >> 32); 666373274, 1740454273 (step); jitters 5, 6, 6, 8.
TEST (Humaniser, WorkedVelocitiesAndStrumOffsets)
{
    // The empty chord in the middle draws nothing: the step for the third chord uses the outputs
    // right after the four jitters of the first.
    std::vector<Chord> chords { voiced ({ true, false, false, false }), Chord {},
                                voiced ({ true, false, true, false }, true, true) };
    PhraseGenerator::humanizeChords (chords, humaniserSettings (1u, 20.0)); // tempo clamps to 40

    const double beatsPerMs = 40.0 / 60000.0;
    // One step per chord, from 4.5 up to 6.8 ms. The second output supplies the high 32 bits and
    // the first its top 21, 53 in all; here that is about 0.511, so the step is 0.511 x 2.3 + 4.5,
    // about 5.68 ms.
    const double step1 = unitDouble (833176226.0, 2195924906.0) * 2.3 + 4.5;
    const double step2 = unitDouble (666373274.0, 1740454273.0) * 2.3 + 4.5;

    const auto& plain = chords[0].notes;
    // The base for a bass is 96, less 4 for a chord on the beat. The jitter runs from 0 to 8 and
    // is centred by taking off 4, so this note ends at 93.
    EXPECT_EQ (plain[0].velocity, 92 + 5 - 4);
    EXPECT_EQ (plain[1].velocity, 73 + 8 - 4);
    EXPECT_EQ (plain[2].velocity, 73 + 2 - 4);
    EXPECT_EQ (plain[3].velocity, 88 + 1 - 4);
    EXPECT_EQ (plain[0].offsetBeats, 0.0);
    EXPECT_NEAR (plain[1].offsetBeats, step1 * beatsPerMs, 1e-12);
    EXPECT_NEAR (plain[2].offsetBeats, 2 * step1 * beatsPerMs, 1e-12);
    EXPECT_NEAR (plain[3].offsetBeats, 3 * step1 * beatsPerMs, 1e-12);

    EXPECT_TRUE (chords[1].notes.empty());

    // Off-beat keeps the full base; approach takes 5 off; the bass-flagged third note counts as a bass.
    const auto& pushed = chords[2].notes;
    EXPECT_EQ (pushed[0].velocity, 91 + 5 - 4);
    EXPECT_EQ (pushed[1].velocity, 72 + 6 - 4);
    EXPECT_EQ (pushed[2].velocity, 91 + 6 - 4);
    EXPECT_EQ (pushed[3].velocity, 87 + 8 - 4);
    EXPECT_EQ (pushed[0].offsetBeats, 0.0);
    EXPECT_NEAR (pushed[1].offsetBeats, step2 * beatsPerMs, 1e-12);
    // A bass isn't strummed, yet it still takes up its place: the note after it waits three steps,
    // not two.
    EXPECT_EQ (pushed[2].offsetBeats, 0.0);
    EXPECT_NEAR (pushed[3].offsetBeats, 3 * step2 * beatsPerMs, 1e-12);
}

TEST (Humaniser, TempoIsClampedTo40To240)
{
    std::vector<Chord> slow { voiced ({ true, false, false, false }) }, slowest = slow;
    PhraseGenerator::humanizeChords (slow, humaniserSettings (8u, 20.0));
    PhraseGenerator::humanizeChords (slowest, humaniserSettings (8u, 40.0));
    // The seeds are equal, so the tempo is the only possible difference, and the offsets in beats
    // depend on it.
    EXPECT_EQ (slow, slowest);

    std::vector<Chord> fast { voiced ({ true, false, false, false }) }, fastest = fast;
    PhraseGenerator::humanizeChords (fast, humaniserSettings (8u, 300.0));
    PhraseGenerator::humanizeChords (fastest, humaniserSettings (8u, 240.0));
    EXPECT_EQ (fast, fastest);
}

TEST (Humaniser, VelocitiesAndOffsetsStayInTheirRanges)
{
    for (std::uint32_t seed = 1; seed <= 300; ++seed)
    {
        const bool offBeat = seed % 2 == 0, approach = seed % 3 == 0;
        std::vector<Chord> chords { voiced ({ true, false, false, false, false }, offBeat, approach),
                                    voiced ({ true, false, false }, offBeat, approach) };
        // Locking protects a slot from the layout only; its notes are expected to be humanised
        // like the others.
        chords[1].locked = true;
        const double bpm = 40.0 + (seed % 5) * 50.0;
        PhraseGenerator::humanizeChords (chords, humaniserSettings (seed, bpm));

        const int adjust = (offBeat ? 0 : -4) + (approach ? -5 : 0);
        const double beatsPerMs = bpm / 60000.0;

        for (const auto& chord : chords)
        {
            for (std::size_t i = 0; i < chord.notes.size(); ++i)
            {
                const auto& note = chord.notes[i];
                // The first note counts as a bass, flagged or not, and the bass test comes before
                // the one for the top note. For an off-beat approach the bases are 91, 87 and 72.
                const int base = (i == 0 || note.isBass ? 96 : i + 1 == chord.notes.size() ? 92 : 77) + adjust;
                ASSERT_GE (note.velocity, base - 4);
                ASSERT_LE (note.velocity, base + 4);

                if (i == 0)
                {
                    ASSERT_EQ (note.offsetBeats, 0.0);
                    continue;
                }

                // i steps of 4.5..6.8 ms, clamped to 5..20 ms.
                const double ms = note.offsetBeats / beatsPerMs;
                // The clamp applies to the whole delay, not to the step: the second note never
                // comes earlier than 5 ms although a step can be 4.5, and the fifth, at up to 27.2
                // ms, is held to 20.
                ASSERT_GE (ms, std::clamp (4.5 * static_cast<double> (i), 5.0, 20.0) - 1e-9);
                ASSERT_LE (ms, std::clamp (6.8 * static_cast<double> (i), 5.0, 20.0) + 1e-9);
            }
        }
    }
}

TEST (Humaniser, SameSeedSameResultAndSeedZeroVaries)
{
    const std::vector<Chord> input { voiced ({ true, false, false, false }), voiced ({ true, false, false }, true) };

    auto a = input, b = input;
    PhraseGenerator::humanizeChords (a, humaniserSettings (31u, 92.0));
    PhraseGenerator::humanizeChords (b, humaniserSettings (31u, 92.0));
    EXPECT_EQ (a, b);

    auto c = input, d = input;
    PhraseGenerator::humanizeChords (c, humaniserSettings (0u, 92.0));
    PhraseGenerator::humanizeChords (d, humaniserSettings (0u, 92.0));
    // No retries are needed as in the layout test, since the strum step is drawn with 53 bits and
    // a chance match is negligible.
    EXPECT_NE (c, d);
}
