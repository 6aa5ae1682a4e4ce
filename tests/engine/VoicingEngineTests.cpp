/*
 * Checks how chord specs become playable notes: one bass pitch followed by rising upper voices.
 * voiceChords fills a whole list in place, and its results depend on neighbours, since a choice
 * weighs the movement from the chord before and into a locked chord after. The other static
 * functions are tested on their own for parts of that work: tones, upper voicing, bass and
 * movement cost. The local helpers build slots whose notes stay empty until a test fills or voices
 * them.
 */
#include "VoicingEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace Vorn;

namespace
{
    ChordSpec spec (int root, int quality, int bass)
    {
        ChordSpec s;
        s.root = root;
        s.bass = bass;
        s.quality = quality;
        return s;
    }

    ChordSpec spec (int root, int quality) { return spec (root, quality, root); }

    // Since the notes are empty, even a locked slot made here gets voiced unless the test adds
    // notes first.
    Chord slot (const ChordSpec& harmony, bool locked = false)
    {
        Chord chord;
        chord.spec = harmony;
        chord.locked = locked;
        return chord;
    }

    std::vector<int> pitchesOf (const Chord& chord)
    {
        std::vector<int> pitches;
        for (const auto& note : chord.notes)
            pitches.push_back (note.pitch);
        return pitches;
    }

    std::vector<Chord> cAmFG()
    {
        return { slot (spec (0, 0)), slot (spec (9, 1)), slot (spec (5, 0)), slot (spec (7, 0)) };
    }

    // Keeps the given order and repeats, because addUniqueCandidate is what has to sort and reject
    // them.
    VoicingCandidate candidateOf (std::initializer_list<int> pitches)
    {
        VoicingCandidate c;
        for (const int p : pitches)
            c.pitches[c.size++] = p;
        return c;
    }
} // namespace

TEST (VoicingEngine, VoicesCAmFGAtDefaultSpread)
{
    auto chords = cAmFG();
    VoicingEngine::voiceChords (chords, 0.4f);

    // The first chord takes its stand-alone voicing and the later ones move on by small steps: A
    // minor keeps 64 and 72 and raises 55 to 57, F keeps 57 and 72, and G moves every upper voice
    // up by two semitones.
    EXPECT_EQ (pitchesOf (chords[0]), (std::vector<int> { 36, 55, 64, 72 }));
    EXPECT_EQ (pitchesOf (chords[1]), (std::vector<int> { 45, 57, 64, 72 }));
    EXPECT_EQ (pitchesOf (chords[2]), (std::vector<int> { 41, 57, 65, 72 }));
    EXPECT_EQ (pitchesOf (chords[3]), (std::vector<int> { 43, 59, 67, 74 }));
}

TEST (VoicingEngine, VoicesCAmFGAtZeroSpread)
{
    auto chords = cAmFG();
    VoicingEngine::voiceChords (chords, 0.0f);

    EXPECT_EQ (pitchesOf (chords[0]), (std::vector<int> { 48, 55, 60, 64 }));
    EXPECT_EQ (pitchesOf (chords[1]), (std::vector<int> { 45, 60, 64, 69 }));
    EXPECT_EQ (pitchesOf (chords[2]), (std::vector<int> { 53, 60, 65, 69 }));
    EXPECT_EQ (pitchesOf (chords[3]), (std::vector<int> { 43, 59, 62, 67 }));
}

TEST (VoicingEngine, WritesBassFirstThenUpperVoicesWithFixedVelocities)
{
    auto chords = cAmFG();
    chords[0].notes = { { 1, 2, 3.0, false } }; // stale notes of an unlocked slot are replaced
    VoicingEngine::voiceChords (chords, 0.4f);

    for (const auto& chord : chords)
    {
        ASSERT_EQ (chord.notes.size(), 4u);
        EXPECT_EQ (chord.notes[0].velocity, 92);
        EXPECT_TRUE (chord.notes[0].isBass);

        for (std::size_t i = 0; i < chord.notes.size(); ++i)
        {
            EXPECT_EQ (chord.notes[i].offsetBeats, 0.0);
            if (i > 0)
            {
                EXPECT_EQ (chord.notes[i].velocity, 80);
                EXPECT_FALSE (chord.notes[i].isBass);
            }
        }
    }
}

TEST (VoicingEngine, EmptyListStaysEmpty)
{
    std::vector<Chord> chords;
    VoicingEngine::voiceChords (chords, 0.4f);
    EXPECT_TRUE (chords.empty());
}

TEST (VoicingEngine, LockedChordWithNotesIsKeptAndLeadsTheNextChord)
{
    // A locked A minor in close position: C major then moves by common tones to 55 60 64
    // instead of its stand-alone 55 64 72.
    Chord locked = slot (spec (9, 1), true);
    // Distinct velocities and offsets make a rewrite of the locked notes visible in the comparison
    // below. For the next chord, going from 57 60 64 to 55 60 64 moves two semitones and keeps two
    // pitches, a movement cost of 2 * 2.3 - 2 * 3.5 = -2.4.
    locked.notes = { { 45, 101, 0.0, true }, { 57, 70, 0.01, false }, { 60, 71, 0.02, false }, { 64, 72, 0.03, false } };
    std::vector<Chord> chords { locked, slot (spec (0, 0)) };

    VoicingEngine::voiceChords (chords, 0.4f);

    EXPECT_EQ (chords[0], locked);
    EXPECT_EQ (pitchesOf (chords[1]), (std::vector<int> { 36, 55, 60, 64 }));
}

TEST (VoicingEngine, UnlockedChordBeforeLockedOneIsScoredAgainstIt)
{
    // Alone, C takes 55 64 72; leading into a locked C in close position it takes 60 67 76.
    Chord locked = slot (spec (0, 0), true);
    locked.notes = { { 36, 92, 0.0, true }, { 60, 80, 0.0, false }, { 64, 80, 0.0, false }, { 67, 80, 0.0, false } };
    std::vector<Chord> chords { slot (spec (0, 0)), locked };

    VoicingEngine::voiceChords (chords, 0.4f);

    EXPECT_EQ (pitchesOf (chords[0]), (std::vector<int> { 48, 60, 67, 76 }));
    EXPECT_EQ (chords[1], locked);

    // Upper voices of the locked chord without its bass. Calling chooseUpperVoicing with and
    // without them shows that the following chord alone causes the change from 55 64 72 to 60 67
    // 76.
    const std::vector<int> next { 60, 64, 67 };
    EXPECT_EQ (VoicingEngine::chooseUpperVoicing ({ 0, 4, 7 }, 0, nullptr, &next, 0.4f), (std::vector<int> { 60, 67, 76 }));
    EXPECT_EQ (VoicingEngine::chooseUpperVoicing ({ 0, 4, 7 }, 0, nullptr, nullptr, 0.4f), (std::vector<int> { 55, 64, 72 }));
}

TEST (VoicingEngine, LockedChordWithoutNotesIsVoicedLikeAnUnlockedOne)
{
    auto locked = cAmFG();
    for (auto& chord : locked)
        chord.locked = true;
    auto unlocked = cAmFG();

    VoicingEngine::voiceChords (locked, 0.4f);
    VoicingEngine::voiceChords (unlocked, 0.4f);

    // Only the notes are compared, because the locked flags differ.
    for (std::size_t i = 0; i < locked.size(); ++i)
        EXPECT_EQ (locked[i].notes, unlocked[i].notes);
}

TEST (VoicingEngine, UpperVoicesLeaveOutTheFirstNoteAndBassFlaggedNotes)
{
    Chord chord;
    // 50 is dropped for being first although it carries no flag, and 40 is dropped for its flag
    // although it stands later.
    chord.notes = { { 50, 0, 0.0, false }, { 60, 0, 0.0, false }, { 40, 0, 0.0, true }, { 64, 0, 0.0, false } };
    EXPECT_EQ (VoicingEngine::upperVoices (chord), (std::vector<int> { 60, 64 }));
    EXPECT_TRUE (VoicingEngine::upperVoices (Chord {}).empty());
}

TEST (VoicingEngine, ChordTonesByQuality)
{
    struct Case
    {
        ChordSpec harmony;
        std::vector<int> tones;
    };

    // Tones are pitch classes in chord order, not sorted. For root 10 and quality 14 the offsets
    // 4, 7, 11 and 2 give 14, 17, 21 and 12, which wrap to 2, 5, 9 and 0.
    const Case cases[] = {
        { spec (0, 0), { 0, 4, 7 } },
        { spec (0, 5), { 0, 5, 7 } },
        { spec (0, 6), { 0, 7, 0 } },        // Open 5th: root, fifth, root
        { spec (0, 7), { 0, 4, 7, 11 } },
        { spec (0, 12), { 0, 4, 7, 2 } },    // added ninth held as the second
        { spec (0, 13), { 0, 3, 7, 2 } },
        { spec (0, 14), { 4, 7, 11, 2 } },   // ninths leave the root to the bass
        { spec (0, 15), { 3, 7, 10, 2 } },
        { spec (0, 16), { 4, 7, 10, 2 } },
        { spec (0, 17), { 3, 7, 10, 2 } },   // the eleventh is not voiced
        { spec (0, 18), { 0, 5, 7, 10 } },
        { spec (0, 19), { 4, 7, 11, 6 } },
        { spec (10, 14), { 2, 5, 9, 0 } },   // Bbmaj9 wraps round the octave
        { spec (-1, 0), { 11, 3, 6 } },
        { spec (2, 20), { 2, 6, 9 } },       // unknown quality: major triad
    };

    for (const auto& c : cases)
        EXPECT_EQ (VoicingEngine::chordTones (c.harmony), c.tones) << "root " << c.harmony.root << " quality " << c.harmony.quality;
}

TEST (VoicingEngine, ChooseBassPitch)
{
    struct Case
    {
        int pitchClass, lowestUpper;
        float spread;
        int bass;
    };

    // The values fit a target of lowestUpper - 12 - 3 * spread, the last term rounded, and a
    // ceiling of lowestUpper - 7. For lowestUpper 58 and spread 0.4 the target is 58 - 12 - 1 =
    // 45, and 50 wins over 38 because it is 5 away instead of 7. When nothing fits under the
    // ceiling, the pitch drops an octave unless that is too low, so the gap of 7 can be lost.
    const Case cases[] = {
        { 0, 55, 0.4f, 36 },   // target 42: 36 and 48 tie, the lower wins
        { 9, 57, 0.4f, 45 },
        { 5, 57, 0.4f, 41 },
        { 7, 59, 0.4f, 43 },
        { 2, 58, 0.4f, 50 },   // target 45 is nearer 50
        { 2, 58, 0.5f, 38 },   // 1.5 rounds to 2: target 44 ties, the lower wins
        { 0, 60, 1.0f, 48 },   // target 45
        { 0, 60, 2.0f, 36 },   // spread is not clamped: target 42
        { -3, 57, 0.4f, 45 },  // pitch class wraps to A
        { 4, 45, 0.4f, 28 },   // nothing fits below 38: 40 drops an octave
        { 11, 40, 0.4f, 35 },  // nothing fits below 33, and 23 would be too low
        { 0, 40, 0.0f, 36 },   // nothing fits: 36 stays since 24 is too low
    };

    for (const auto& c : cases)
        EXPECT_EQ (VoicingEngine::chooseBassPitch (c.pitchClass, c.lowestUpper, c.spread), c.bass)
            << "pc " << c.pitchClass << " lowest " << c.lowestUpper << " spread " << c.spread;
}

TEST (VoicingEngine, VoiceLeadingCost)
{
    const std::vector<int> cMajor { 60, 64, 67 }, fMajor { 60, 65, 69 }, empty;

    // Each semitone of movement costs 2.3 and each shared pitch earns 3.5. From C to F the voices
    // move 0, 1 and 2 semitones and share 60. The lists are not interchangeable: a voice added in
    // the second list pays its distance, 12 semitones for 72 against 60, while one that disappears
    // costs nothing.
    EXPECT_DOUBLE_EQ (VoicingEngine::voiceLeadingCost (cMajor, fMajor), 3 * 2.3 - 3.5);
    EXPECT_DOUBLE_EQ (VoicingEngine::voiceLeadingCost (std::vector<int> { 60 }, std::vector<int> { 60, 72 }), 12 * 2.3 - 3.5);
    EXPECT_DOUBLE_EQ (VoicingEngine::voiceLeadingCost (std::vector<int> { 60, 72 }, std::vector<int> { 60 }), -3.5);
    EXPECT_DOUBLE_EQ (VoicingEngine::voiceLeadingCost (cMajor, cMajor), -3 * 3.5);
    EXPECT_EQ (VoicingEngine::voiceLeadingCost (empty, cMajor), 0.0);
    EXPECT_EQ (VoicingEngine::voiceLeadingCost (cMajor, empty), 0.0);
}

TEST (VoicingEngine, AddUniqueCandidateSortsAndDropsRepeatedPitches)
{
    std::vector<VoicingCandidate> candidates;
    VoicingEngine::addUniqueCandidate (candidates, candidateOf ({ 72, 60, 67, 64 }));
    VoicingEngine::addUniqueCandidate (candidates, candidateOf ({ 60, 72, 60 }));
    VoicingEngine::addUniqueCandidate (candidates, candidateOf ({ 60, 64, 67, 72 }));

    // Two remain because the candidate with 60 twice is rejected whole, while the third stays
    // although it equals the sorted first one: uniqueness applies to pitches within a candidate,
    // not to the list.
    ASSERT_EQ (candidates.size(), 2u);
    for (const auto& c : candidates)
        EXPECT_EQ (std::vector<int> (c.begin(), c.end()), (std::vector<int> { 60, 64, 67, 72 }));
}

TEST (VoicingEngine, EmptyTonesGiveNoUpperVoices)
{
    EXPECT_TRUE (VoicingEngine::chooseUpperVoicing ({}, 0, nullptr, nullptr, 0.4f).empty());
}

TEST (VoicingEngine, EveryVoicedChordKeepsItsRangesAndTones)
{
    std::mt19937 rng (2024u);
    const float spreads[] = { 0.0f, 0.25f, 0.4f, 0.7f, 1.0f };

    for (int round = 0; round < 200; ++round)
    {
        std::vector<Chord> chords;
        for (int i = 0; i < 16; ++i)
        {
            const int root = static_cast<int> (rng() % 12);
            // About one chord in three draws its own bass, which may be the root again; the others
            // use the root.
            const int bass = rng() % 3 == 0 ? static_cast<int> (rng() % 12) : root;
            chords.push_back (slot (spec (root, static_cast<int> (rng() % numChordQualities), bass)));
        }

        const float spread = spreads[round % 5];
        VoicingEngine::voiceChords (chords, spread);

        for (const auto& chord : chords)
        {
            const auto tones = VoicingEngine::chordTones (chord.spec);
            ASSERT_EQ (chord.notes.size(), tones.size() + 1);

            const auto& bass = chord.notes.front();
            EXPECT_TRUE (bass.isBass);
            EXPECT_EQ (((bass.pitch % 12) + 12) % 12, ((chord.spec.bass % 12) + 12) % 12);
            // Upper voices start at 52, so the ceiling 7 below them is at least 45. The range 33
            // to 45 holds every pitch class, so the fallback to lower pitches is not needed here.
            EXPECT_GE (bass.pitch, 33);
            EXPECT_LE (bass.pitch, chord.notes[1].pitch - 7);

            std::vector<int> upperClasses;
            for (std::size_t i = 1; i < chord.notes.size(); ++i)
            {
                EXPECT_GE (chord.notes[i].pitch, 52);
                EXPECT_LE (chord.notes[i].pitch, 83);
                if (i > 1)
                {
                    EXPECT_LT (chord.notes[i - 1].pitch, chord.notes[i].pitch);
                }
                upperClasses.push_back (chord.notes[i].pitch % 12);
            }

            // Sorting both sides compares the tones with their repeats, so an open fifth must
            // voice its root twice, at two different pitches.
            auto expected = tones;
            std::sort (expected.begin(), expected.end());
            std::sort (upperClasses.begin(), upperClasses.end());
            EXPECT_EQ (upperClasses, expected);
        }
    }
}

TEST (VoicingEngine, ExtendedChordsNeverVoiceTheirRootOrEleventh)
{
    for (int root = 0; root < 12; ++root)
    {
        for (const int quality : { 14, 15, 16, 17, 19 })
        {
            std::vector<Chord> chords { slot (spec (root, quality)) };
            VoicingEngine::voiceChords (chords, 0.4f);

            // Starts at 1 because the bass does hold the root.
            for (std::size_t i = 1; i < chords[0].notes.size(); ++i)
            {
                const int pitchClass = chords[0].notes[i].pitch % 12;
                EXPECT_NE (pitchClass, root);
                if (quality == 17)
                {
                    // Five semitones above the root is the eleventh, which quality 17 leaves out.
                    EXPECT_NE (pitchClass, (root + 5) % 12);
                }
            }
        }
    }
}

TEST (VoicingEngine, SameInputGivesSameVoicing)
{
    auto first = cAmFG();
    auto second = cAmFG();
    VoicingEngine::voiceChords (first, 0.65f);
    VoicingEngine::voiceChords (second, 0.65f);
    EXPECT_EQ (first, second);
}
