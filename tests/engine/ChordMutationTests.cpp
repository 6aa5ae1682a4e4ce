/*
 * Checks how ChordGenerator changes the harmony of an existing progression and how it lists chords
 * for the menu. A test typically builds slots by hand or through generatedBars, keeps a copy,
 * calls one operation and compares slot by slot. rerollChord is held to changing the spec alone,
 * while mutateHarmony also empties the notes of the slots it touches, which is how the tests
 * recognise them. Several tests construct an EngineRandom with the seed under test and repeat the
 * generator's draws, so they depend on the exact number and order of those draws as well as on the
 * resulting chords.
 */
#include "ChordGenerator.h"
#include "ChordSpecPrinting.h"
#include "ChordVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <vector>

using namespace Vorn;

namespace
{
    // The key keeps its default, which the hand-worked tests read as C. A test that needs another
    // key sets it on the returned settings.
    GenerationSettings makeSettings (int mood, int scale, float spice, int bars, std::uint32_t seed)
    {
        GenerationSettings settings;
        settings.mood = mood;
        settings.scale = scale;
        settings.spice = spice;
        settings.lengthBars = bars;
        settings.seed = seed;
        settings.phrasing = 0;
        return settings;
    }

    // Degree counts from 0 at the tonic, so the dominant is 4, and -1 marks a chord that belongs
    // to no degree. Root and bass are pitch classes from C = 0.
    ChordSpec chord (int root, int bass, int quality, int degree, bool borrowed = false)
    {
        return ChordSpec { root, bass, quality, degree, borrowed };
    }

    const ChordSpec handChosen = chord (1, 1, 11, -1, true); // C#dim7, not on a degree

    // One voiced slot a bar, harmony from the generator.
    std::vector<Chord> generatedBars (int bars, const GenerationSettings& settings)
    {
        std::vector<Chord> chords (static_cast<size_t> (bars));
        for (size_t i = 0; i < chords.size(); ++i)
        {
            chords[i].startBeat = 4.0 * static_cast<double> (i);
            chords[i].lengthBeats = 4.0;
            // The notes must not be empty: mutateHarmony clears them in the slots it changes, and
            // a slot that began without notes could not be told from a mutated one.
            chords[i].notes = { VoicedNote { 40, 92, 0.0, true }, VoicedNote { 60, 80, 0.0, false } };
        }
        ChordGenerator::generateHarmony (chords, settings);
        return chords;
    }

    // Leaves out degree and borrowed, so two specs that differ only in how the chord is explained
    // still count as the same sound.
    bool soundsTheSame (const ChordSpec& a, const ChordSpec& b)
    {
        return a.root == b.root && a.bass == b.bass && a.quality == b.quality;
    }
} // namespace

// ---- rerollChord -----------------------------------------------------------------------------------------

TEST (RerollChord, IndexOutsideTheProgressionDoesNothing)
{
    const auto settings = makeSettings (0, 0, 0.5f, 4, 9u);
    const auto original = generatedBars (4, settings);

    // For four slots, -1 is just before the range, 4 is the first index past the end, and 100 is
    // far outside.
    for (const int index : { -1, 4, 100 })
    {
        auto chords = original;
        ChordGenerator::rerollChord (chords, index, settings);
        EXPECT_EQ (chords, original);
    }

    std::vector<Chord> empty;
    ChordGenerator::rerollChord (empty, 0, settings);
    EXPECT_TRUE (empty.empty());
}

TEST (RerollChord, AnOrdinarySlotGetsAnotherChordOnAnotherDegree)
{
    for (int mood = 0; mood < numMoods; ++mood)
    {
        for (std::uint32_t seed = 1; seed <= 40; ++seed)
        {
            // Different remainders of the seed vary the inputs together: scales 0 to 5, SPICE from
            // 0 to 0.9 in steps of 0.15, and below it slots 0 to 7. Seed 13, for example, gives
            // scale 1, SPICE 0.9 and slot 5.
            const auto settings = makeSettings (mood, static_cast<int> (seed % 6), 0.15f * static_cast<float> (seed % 7), 8, seed);
            const auto scale = buildScale (settings.key, settings.scale, mood);
            const auto original = generatedBars (8, settings);
            const int index = static_cast<int> (seed % 8);

            auto chords = original;
            ChordGenerator::rerollChord (chords, index, settings);

            for (size_t i = 0; i < chords.size(); ++i)
            {
                if (static_cast<int> (i) != index)
                {
                    // Neighbours are compared as whole chords, so a reroll that disturbed their
                    // timing, flags or notes would fail here too.
                    ASSERT_EQ (chords[i], original[i]);
                    continue;
                }

                const auto& before = original[i].spec;
                const auto& after = chords[i].spec;
                // A new degree alone is not enough, because a diminished chord may be replaced by
                // one with another root and so sound like its neighbour. Sound and degree are
                // therefore checked separately.
                ASSERT_FALSE (soundsTheSame (after, before)) << "mood " << mood << " seed " << seed;
                ASSERT_NE (after.degree, before.degree);
                ASSERT_GE (after.degree, 0);
                if (! allowsDiminished (mood))
                {
                    ASSERT_FALSE (hasDiminishedFifth (after.degree, scale));
                }

                // Only the harmony changes: times, flags and notes stay for the processor to re-voice.
                auto expected = original[i];
                // Puts the new spec into a copy of the old slot, so the comparison fails if any
                // other compared field has moved.
                expected.spec = after;
                ASSERT_EQ (chords[i], expected);
            }
        }
    }
}

TEST (RerollChord, ChoosesTheDegreeWithRaisedSpiceButBuildsWithTheSettingsSpice)
{
    // At SPICE 0 every chord stays a plain triad (diminished ones replaced), whatever degree was chosen.
    for (std::uint32_t trial = 0; trial < 200; ++trial)
    {
        // The seed is trial + 1 because zero does not act as a fixed seed.
        const auto settings = makeSettings (static_cast<int> (trial % 12), 1, 0.0f, 4, trial + 1);
        auto chords = generatedBars (4, settings);
        ChordGenerator::rerollChord (chords, static_cast<int> (trial % 4), settings);

        const auto& spec = chords[trial % 4].spec;
        EXPECT_TRUE (spec.quality == 0 || spec.quality == 1);
        EXPECT_FALSE (spec.borrowed);
        // Degree 6 is the exception because its diminished triad becomes Dm, root 2, while the
        // bass may stay on B. The other degrees must have bass and root equal.
        EXPECT_TRUE (spec.bass == spec.root || spec.degree == 6) << "only B dim is replaced over its own root";
    }
}

TEST (RerollChord, AfterAChordNotOnADegreeStartsFromTheTonic)
{
    const auto settings = makeSettings (1, 1, 0.5f, 4, 3u);

    // Settings and starting chords are identical in each trial. The repetition is there because a
    // reroll is not decided by the seed, so one pass would show only one possible outcome.
    for (int trial = 0; trial < 100; ++trial)
    {
        auto chords = generatedBars (4, settings);
        // Slot 1 comes directly before the slot being rerolled, so its degree of -1 is what the
        // choice for slot 2 has to cope with.
        chords[1].spec = handChosen;
        const auto before = chords[2].spec;

        ChordGenerator::rerollChord (chords, 2, settings);

        EXPECT_GE (chords[2].spec.degree, 0);
        EXPECT_NE (chords[2].spec.degree, before.degree);
        EXPECT_EQ (chords[1].spec, handChosen);
    }
}

TEST (RerollChord, AnApproachSlotIsDerivedFromTheNextSlotAgain)
{
    // Diatonic: V before the tonic, IV before anything else, never borrowed.
    const auto diatonic = makeSettings (2, 1, 0.3f, 4, 5u);
    for (int trial = 0; trial < 100; ++trial)
    {
        auto chords = generatedBars (4, diatonic);
        // Slot 3 is the last of four, so its next slot wraps round to slot 0, which is why the
        // target chord is written there.
        chords[3].approach = true;
        // Root, bass and quality stay the same in both cases and only the degree alternates
        // between 0 and 5. The expected 4 or 3 therefore depends on the target's degree, not on
        // its sound.
        chords[0].spec = chord (0, 0, 0, trial % 2 == 0 ? 0 : 5);

        ChordGenerator::rerollChord (chords, 3, diatonic);

        EXPECT_EQ (chords[3].spec.degree, trial % 2 == 0 ? 4 : 3);
        EXPECT_FALSE (chords[3].spec.borrowed);
    }

    // Gospel at high SPICE always approaches by the diminished 7th a semitone below, so ten tries give the same chord.
    const auto chromatic = makeSettings (8, 1, 0.9f, 4, 5u);
    auto chords = generatedBars (4, chromatic);
    chords[1].approach = true;
    chords[2].spec = chord (7, 7, 0, 4);
    // The slot already holds the answer: the target root is 7, a semitone below is 6, and 11 is
    // the diminished 7th. Every retry derives the same chord, so the reroll must end and leave the
    // progression equal to the copy.
    chords[1].spec = chord (6, 6, 11, -1, true);
    const auto before = chords;

    ChordGenerator::rerollChord (chords, 1, chromatic);
    EXPECT_EQ (chords, before);
}

TEST (RerollChord, TheOnlySlotIsRerolledAsAnOrdinarySlotEvenWhenFlaggedApproach)
{
    const auto settings = makeSettings (8, 1, 0.9f, 1, 2u);

    // With one slot, the next slot would be the slot itself, so there is nothing to approach.
    // Starting from a chord of degree -1 makes a result of 0 or more proof that the ordinary path
    // ran.
    for (int trial = 0; trial < 50; ++trial)
    {
        std::vector<Chord> chords (1);
        chords[0].lengthBeats = 4.0;
        chords[0].approach = true;
        chords[0].spec = handChosen;

        ChordGenerator::rerollChord (chords, 0, settings);

        EXPECT_GE (chords[0].spec.degree, 0) << "an approach chord would have degree -1";
    }
}

// ---- mutateHarmony ---------------------------------------------------------------------------------------

TEST (MutateHarmony, WithoutUnlockedSlotsNothingChanges)
{
    std::vector<Chord> empty;
    ChordGenerator::mutateHarmony (empty, makeSettings (0, 0, 0.5f, 4, 1u));
    EXPECT_TRUE (empty.empty());

    auto chords = generatedBars (4, makeSettings (0, 0, 0.5f, 4, 1u));
    for (auto& c : chords)
        c.locked = true;
    const auto before = chords;

    ChordGenerator::mutateHarmony (chords, makeSettings (0, 0, 0.5f, 4, 0u));
    EXPECT_EQ (chords, before);
}

TEST (MutateHarmony, ChangesOneTwoOrThreeUnlockedSlots)
{
    for (int bars = 1; bars <= 16; ++bars)
    {
        for (std::uint32_t seed = 1; seed <= 30; ++seed)
        {
            const auto settings = makeSettings (static_cast<int> (seed % 12), 0, 0.45f, bars, seed);
            auto chords = generatedBars (bars, settings);
            // Locks slots 4, 9 and 14 where they exist, so the unlocked count differs from the bar
            // count in longer progressions.
            for (size_t i = 0; i < chords.size(); ++i)
                chords[i].locked = i % 5 == 4;
            const auto before = chords;

            ChordGenerator::mutateHarmony (chords, settings);

            const auto unlocked = std::count_if (before.begin(), before.end(), [] (const Chord& c) { return ! c.locked; });
            // Integer division gives one change for up to 3 unlocked slots, two for 4 to 7, and
            // three from 8 on. With 16 bars, 13 are unlocked: 13 / 4 + 1 = 4, capped at 3.
            const auto expected = std::min<std::ptrdiff_t> (3, unlocked / 4 + 1);
            std::ptrdiff_t cleared = 0, changed = 0;

            for (size_t i = 0; i < chords.size(); ++i)
            {
                if (before[i].locked)
                {
                    ASSERT_EQ (chords[i], before[i]);
                    continue;
                }

                ASSERT_EQ (chords[i].startBeat, before[i].startBeat);
                ASSERT_EQ (chords[i].lengthBeats, before[i].lengthBeats);
                if (chords[i].notes.empty())
                {
                    ++cleared;
                }
                else
                {
                    // A slot that kept its notes must be wholly untouched. A changed sound can
                    // then come only from a cleared slot, so equal totals below mean that each
                    // cleared slot really sounds different.
                    ASSERT_EQ (chords[i], before[i]);
                }
                if (! soundsTheSame (chords[i].spec, before[i].spec))
                    ++changed;
            }

            EXPECT_EQ (cleared, expected) << bars << " bars, seed " << seed;
            EXPECT_EQ (changed, expected) << bars << " bars, seed " << seed;
        }
    }
}

TEST (MutateHarmony, ThirdSubstitutionOfTheDominantWorkedByHand)
{
    // In C major, G a third down is E: Em7 at the raised SPICE 0.57 of the lo-fi rules (no F#, so no ninth).
    // A third up is B, which has a diminished fifth, so that slot is re-rolled instead.
    bool substituted = false, rerolled = false;

    for (std::uint32_t seed = 1; seed <= 200; ++seed)
    {
        std::vector<Chord> chords (1);
        chords[0].lengthBeats = 4.0;
        chords[0].spec = chord (7, 7, 0, 4);
        chords[0].notes = { VoicedNote { 43, 92, 0.0, true } };

        const auto settings = makeSettings (0, 0, 0.45f, 1, seed);
        ChordGenerator::mutateHarmony (chords, settings);

        // A single slot needs no shuffle draw, so the seed's first draw decides between
        // substitution (even) and reroll (odd), and the second picks a third down (even) or up
        // (odd). An extra draw ahead of these in mutateHarmony would break the replay.
        EngineRandom replay (seed);
        const bool xEven = (drawRaw (replay) & 1u) == 0;
        const bool yEven = xEven && (drawRaw (replay) & 1u) == 0;

        EXPECT_TRUE (chords[0].notes.empty());
        if (xEven && yEven)
        {
            // Down a third from degree 4 is degree 2, root E = 4. Quality 8 is the minor seventh
            // chord.
            EXPECT_EQ (chords[0].spec, chord (4, 4, 8, 2)) << "seed " << seed;
            substituted = true;

            // Has the same spec but no notes and a default length, so an equal result also shows
            // that neither affects the substitution.
            auto again = std::vector<Chord> (1);
            again[0].spec = chord (7, 7, 0, 4);
            ChordGenerator::mutateHarmony (again, settings);
            EXPECT_EQ (again[0].spec, chords[0].spec) << "no re-roll, so the seed decides";
        }
        else
        {
            const int degree = chords[0].spec.degree;
            // Degree 4 is excluded because a reroll must leave the old degree, and 6 because it is
            // the diminished one.
            EXPECT_TRUE (degree >= 0 && degree <= 5 && degree != 4) << "seed " << seed << ": re-rolled, never B dim";
            rerolled = true;
        }
    }

    EXPECT_TRUE (substituted);
    EXPECT_TRUE (rerolled);
}

// The unraised 0.3 lies below the 0.38 limit, so the ninths expected here appear only if the raise
// is applied. From degree 3, a third up is 5 and a third down is 1; neither is diminished, so both
// directions can be used without falling back to a reroll.
TEST (MutateHarmony, ThirdSubstitutionUsesTheRaisedSpice)
{
    // F in C major, deep-house rules, SPICE 0.3 raised to 0.42: above 0.38 a minor chord with a ninth is a m9.
    for (std::uint32_t seed = 1; seed <= 200; ++seed)
    {
        std::vector<Chord> chords (1);
        chords[0].lengthBeats = 4.0;
        chords[0].spec = chord (5, 5, 0, 3);

        ChordGenerator::mutateHarmony (chords, makeSettings (7, scaleIonian, 0.3f, 1, seed));

        EngineRandom replay (seed);
        if ((drawRaw (replay) & 1u) != 0)
            continue; // re-rolled

        if ((drawRaw (replay) & 1u) != 0)
            EXPECT_EQ (chords[0].spec, chord (9, 9, 15, 5)) << "a third up: Am9, seed " << seed;
        else
            EXPECT_EQ (chords[0].spec, chord (2, 2, 15, 1)) << "a third down: Dm9, seed " << seed;
    }
}

TEST (MutateHarmony, ShufflesTheUnlockedPositionsWithUnbiasedDraws)
{
    // Unlocked slots 1, 3, 4, 6, 7: five of them, so two are mutated: the first two after the shuffle.
    const std::vector<bool> locked { true, false, true, false, false, true, false, false };

    // Five unlocked slots give 5 / 4 + 1 = 2 mutations. The draws for the shuffle come first, so
    // the replay can stop after them and still know which slots were chosen.
    for (std::uint32_t seed = 1; seed <= 200; ++seed)
    {
        std::vector<Chord> chords (locked.size());
        for (size_t i = 0; i < chords.size(); ++i)
        {
            chords[i].startBeat = 4.0 * static_cast<double> (i);
            chords[i].lengthBeats = 4.0;
            chords[i].locked = locked[i];
            chords[i].spec = handChosen;
            chords[i].notes = { VoicedNote { 50, 92, 0.0, true } };
        }

        ChordGenerator::mutateHarmony (chords, makeSettings (2, 0, 0.45f, 8, seed));

        // Must list the false entries of locked in ascending order, since the swaps start from
        // that arrangement.
        std::vector<size_t> positions { 1, 3, 4, 6, 7 };
        EngineRandom replay (seed);
        for (std::uint64_t k = 1; k < positions.size(); ++k)
        {
            const std::uint64_t range = k + 1;
            const std::uint64_t threshold = (std::uint64_t { 1 } << 32) % range; // 0, 1, 0, 1
            // Multiplying a 32-bit draw by the range leaves the index in the high 32 bits and a
            // remainder in the low ones. With range 3, a draw of 3000000000 gives 9000000000,
            // whose high half is 2. The product needs 64 bits.
            std::uint64_t m = drawRaw (replay) * range;
            // Draws again when the low half is under the threshold. For range 3 this rejects only
            // a draw of 0, leaving 2^32 - 1 values, which divide evenly among three indices.
            while ((m & 0xffffffffu) < threshold)
                m = drawRaw (replay) * range;
            std::swap (positions[k], positions[m >> 32]);
        }

        const std::set<size_t> mutated { positions[0], positions[1] };
        for (size_t i = 0; i < chords.size(); ++i)
        {
            EXPECT_EQ (chords[i].notes.empty(), mutated.count (i) == 1) << "seed " << seed << " slot " << i;
            if (mutated.count (i) == 1)
            {
                EXPECT_GE (chords[i].spec.degree, 0) << "a chord off the degrees is always re-rolled";
            }
            else
            {
                EXPECT_EQ (chords[i].spec, handChosen);
            }
        }
    }
}

TEST (MutateHarmony, SeedZeroDrawsItsOwnSeed)
{
    const auto settings = makeSettings (3, 0, 0.6f, 16, 0u);
    const auto original = generatedBars (16, makeSettings (3, 0, 0.6f, 16, 77u));

    bool differed = false;
    // Two independently drawn seeds can still lead to the same result, so up to five pairs are
    // tried and one difference is enough.
    for (int attempt = 0; attempt < 5 && ! differed; ++attempt)
    {
        auto a = original, b = original;
        ChordGenerator::mutateHarmony (a, settings);
        ChordGenerator::mutateHarmony (b, settings);
        differed = a != b;
    }
    EXPECT_TRUE (differed);
}

// ---- chordMenuCandidates ---------------------------------------------------------------------------------

TEST (ChordMenuCandidates, AmbientCMajorAtLowSpiceWorkedByHand)
{
    // SPICE is raised to 0.25 for the diatonic candidates; the deep-house rules draw nothing there.
    const std::vector<ChordSpec> expected {
        chord (0, 0, 7, 0),   // Cmaj7
        chord (2, 2, 8, 1),   // Dm7
        chord (4, 4, 8, 2),   // Em7
        chord (5, 5, 7, 3),   // Fmaj7
        chord (7, 7, 0, 4),   // G
        chord (9, 9, 8, 5),   // Am7
        chord (2, 2, 1, 6),   // B dim as Dm, bass back on D
        chord (5, 5, 15, 3, true),
        chord (8, 8, 7, 5, true),
        chord (10, 10, 16, 6, true),
        chord (1, 1, 7, 1, true),
        chord (4, 4, 9, 2, true),
        chord (2, 2, 16, 1, true),
    };

    // All three values are at or below the 0.25 floor, so they must give the same list.
    for (const float spice : { 0.0f, 0.1f, 0.25f })
        EXPECT_EQ (ChordGenerator::chordMenuCandidates (makeSettings (7, 1, spice, 4, 0u)), expected) << spice;
}

TEST (ChordMenuCandidates, BrightCMajorDrawsFromTheFixedSeed)
{
    EngineRandom replay (12345u);
    // Takes one draw per major chord. At u = 0.6, C and F get quality 7, but G gets 4 because it
    // has no major seventh in the scale.
    const auto brightMajor = [&replay] (int root, bool hasMajorSeventh)
    {
        const float u = drawUnitFloat (replay);
        const int quality = u < 0.48f ? 12 : (hasMajorSeventh && u < 0.78f) ? 7 : 4;
        return chord (root, root, quality, 0);
    };

    // These calls must stay in degree order as separate statements, since each advances the shared
    // replay. The minor chords between them take no draws.
    auto tonic = brightMajor (0, true);
    auto subdominant = brightMajor (5, true);
    auto dominant = brightMajor (7, false);
    subdominant.degree = 3;
    dominant.degree = 4;

    const auto settings = makeSettings (2, 0, 0.0f, 4, 0u);
    const auto candidates = ChordGenerator::chordMenuCandidates (settings);

    ASSERT_EQ (candidates.size(), 13u);
    EXPECT_EQ (candidates[0], tonic);
    EXPECT_EQ (candidates[1], chord (2, 2, 8, 1));
    EXPECT_EQ (candidates[2], chord (4, 4, 8, 2));
    EXPECT_EQ (candidates[3], subdominant);
    EXPECT_EQ (candidates[4], dominant);
    EXPECT_EQ (candidates[5], chord (9, 9, 8, 5));
    EXPECT_EQ (candidates[6], chord (2, 2, 1, 6));

    auto other = settings;
    other.seed = 999u;
    other.lengthBars = 16;
    other.phrasing = 3;
    EXPECT_EQ (ChordGenerator::chordMenuCandidates (other), candidates) << "only key, scale, mood and SPICE matter";
}

TEST (ChordMenuCandidates, BorrowedChordsFollowTheKeyInEveryMode)
{
    // The borrowed roots of the C list moved up by 9 and wrapped at 12: 5 becomes 2, 8 becomes 5,
    // 10 becomes 7. Qualities and degrees stay as they were.
    const std::vector<ChordSpec> inA {
        chord (2, 2, 15, 3, true), chord (5, 5, 7, 5, true), chord (7, 7, 16, 6, true),
        chord (10, 10, 7, 1, true), chord (1, 1, 9, 2, true), chord (11, 11, 16, 1, true),
    };

    for (int scale = 0; scale < numScaleModes; ++scale)
    {
        for (int mood = 0; mood < numMoods; ++mood)
        {
            auto settings = makeSettings (mood, scale, 0.8f, 4, 0u);
            settings.key = 9;
            const auto candidates = ChordGenerator::chordMenuCandidates (settings);

            // Stops the test before the iterator offset and the indexing below, which need at
            // least seven entries.
            ASSERT_EQ (candidates.size(), 13u);
            EXPECT_EQ (std::vector<ChordSpec> (candidates.begin() + 7, candidates.end()), inA);
            for (int degree = 0; degree < 7; ++degree)
            {
                EXPECT_EQ (candidates[static_cast<size_t> (degree)].degree, degree);
                // Holds for replaced diminished chords too: the menu shows them in root position,
                // even where a progression would keep the original bass.
                EXPECT_EQ (candidates[static_cast<size_t> (degree)].bass, candidates[static_cast<size_t> (degree)].root);
            }
        }
    }
}
