/*
 * Checks the building blocks that the play styles share: gain over the phrase, swing, velocity
 * jitter, movement within a scale, adding notes to a RenderContext, preparing a chord and sorting
 * the result. The pure functions are run against tables of inputs and expected values, mostly at
 * or next to a limit. Tests involving random numbers also compare generator states, because a
 * changed number of draws would alter whatever is drawn afterwards. The addPhraseNote tests build
 * a context first and then read what was appended to its notes.
 */
#include "PerformanceStyles.h"
#include "PhraseNoteOrder.h"
#include "PhraseRendererTestSupport.h"
#include "RenderContext.h"
#include "RenderOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Vorn;

namespace
{
    const Scale cMajor = buildScale (0, scaleIonian, 0);
}

TEST (EnergyArcGain, ArcsAtTheirLandmarks)
{
    struct Case { int arc; double progress, beat; float gain; };
    // Arcs 1 and 2 follow progress, and arcs 3 and 4 follow the beat, so the other argument is
    // left at 0. Arc 3 climbs from 0.7 to 1.14 over 8 beats, passing the midpoint 0.92 at beat 4.
    // Arc 4 repeats each bar: 1.1 close to the downbeat, 0.98 close to the third beat, 0.78
    // between them. Beat 6.0 is the third beat of the second bar.
    const Case cases[] = {
        { 0, 0.5, 3.0, 0.96f },
        { 7, 0.5, 3.0, 0.96f }, // outside 1..4 plays flat
        { -1, 0.5, 3.0, 0.96f },
        { 1, 0.0, 0.0, 0.64f },
        { 1, 0.5, 0.0, 1.1566987f },
        { 1, 1.0, 0.0, 0.64f },
        { 2, 0.0, 0.0, 0.62f },
        { 2, 0.5, 0.0, 0.8719189f },
        { 2, 1.0, 0.0, 1.16f },
        { 2, 3.0, 0.0, 1.16f },  // progress is clamped first
        { 2, -2.0, 0.0, 0.62f },
        { 3, 0.0, 0.0, 0.7f },
        { 3, 0.0, 4.0, 0.92f },
        { 3, 0.0, 8.0, 1.14f },
        { 3, 0.0, 16.0, 0.7f },  // a 16-beat cycle
        { 4, 0.0, 0.0, 1.1f },
        { 4, 0.0, 0.2, 1.1f },
        { 4, 0.0, 0.25, 0.78f },
        { 4, 0.0, 1.8, 0.98f },
        { 4, 0.0, 2.2, 0.98f },
        { 4, 0.0, 2.3, 0.78f },
        { 4, 0.0, 6.0, 0.98f },
        { 4, 0.0, 12.1, 1.1f },
        { 4, 0.0, -3.0, 1.1f },  // negative beats count as 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR (energyArcGain (c.arc, c.progress, c.beat), c.gain, 1.0e-6f)
            << "arc " << c.arc << " progress " << c.progress << " beat " << c.beat;
}

TEST (SwingTime, DelaysOnlyOffBeatEighths)
{
    // The shift is 0.055 x feel and applies to starts near a half beat: 2.47 and 2.53 still count
    // as 2.5 and keep their own offset, while 2.6 is too far away. Quarter positions such as 2.25
    // do not move.
    EXPECT_DOUBLE_EQ (swingTime (2.5, 1.0f), 2.555);
    EXPECT_DOUBLE_EQ (swingTime (2.47, 1.0f), 2.47 + 0.055);
    EXPECT_DOUBLE_EQ (swingTime (0.5, 0.5f), 0.5 + 0.0275);
    EXPECT_DOUBLE_EQ (swingTime (2.5, 0.05f), 2.5);  // no feel, no swing
    EXPECT_DOUBLE_EQ (swingTime (2.5, 0.0f), 2.5);
    EXPECT_DOUBLE_EQ (swingTime (3.0, 1.0f), 3.0);
    EXPECT_DOUBLE_EQ (swingTime (2.25, 1.0f), 2.25);
    EXPECT_DOUBLE_EQ (swingTime (2.53, 1.0f), 2.53 + 0.055);
    EXPECT_DOUBLE_EQ (swingTime (2.6, 1.0f), 2.6);
}

TEST (JitterVelocity, SpreadGrowsWithFeel)
{
    struct Case { float feel; int base; float gain; int lowest, highest; };
    // The last two rows show the limits 28 and 122. With base 10, even the largest jitter of 8.5
    // stays below 28, so each draw gives the same value.
    const Case cases[] = {
        { 0.0f, 80, 1.0f, 79, 81 },     // at most one step either side
        { 0.0f, 74, 0.96f, 70, 72 },    // 71.04 +- 1
        { 1.0f, 80, 1.0f, 72, 88 },     // 80 +- 8.5, the half rounding away from zero
        { 0.0f, 200, 1.0f, 122, 122 },
        { 1.0f, 10, 1.0f, 28, 28 },
    };
    for (const auto& c : cases)
    {
        EngineRandom rng (99u);
        std::set<int> seen;
        // With 4000 draws both ends of the range should turn up, so the checks after the loop fail
        // if the spread is too narrow as well as too wide.
        for (int k = 0; k < 4000; ++k)
        {
            const int v = jitterVelocity (c.base, c.gain, c.feel, rng);
            ASSERT_GE (v, c.lowest) << c.base;
            ASSERT_LE (v, c.highest) << c.base;
            seen.insert (v);
        }
        EXPECT_EQ (*seen.begin(), c.lowest) << c.base;
        EXPECT_EQ (*seen.rbegin(), c.highest) << c.base;
    }
}

TEST (JitterVelocity, MakesOneDraw)
{
    // Two generators with the same seed are equal only after the same number of steps. Code that
    // predicts later draws by discarding one per velocity depends on this count.
    EngineRandom rng (5u), reference (5u);
    jitterVelocity (80, 1.0f, 0.5f, rng);
    reference.discard (1);
    EXPECT_EQ (rng, reference);
}

TEST (SnapToScale, NearestScalePitchLowerOnATie)
{
    EXPECT_EQ (snapToScale (60, cMajor), 60);
    EXPECT_EQ (snapToScale (61, cMajor), 60); // C# between C and D: the lower wins
    // 66 lies one semitone from both 65 and 67, and the tie goes down. The same happens at 70,
    // between 69 and 71.
    EXPECT_EQ (snapToScale (66, cMajor), 65);
    EXPECT_EQ (snapToScale (70, cMajor), 69);
    // 30 first snaps to 29 and is then raised to the lower bound 36. The bounds 36 and 96 are both
    // notes of C, so the clamped result is still in this scale.
    EXPECT_EQ (snapToScale (30, cMajor), 36); // clamped after snapping
    EXPECT_EQ (snapToScale (100, cMajor), 96);

    // A scale with one pitch class leaves wide gaps: 66 is six semitones from 60 and from 72 and
    // stays put, while 58 is two away from 60 and moves.
    const Scale onlyC { 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (snapToScale (66, onlyC), 66); // nothing within two semitones: the pitch stays
    EXPECT_EQ (snapToScale (58, onlyC), 60);
}

TEST (MoveByScaleSteps, WalksTheScaleWithinBounds)
{
    struct Case { int pitch, steps, result; };
    // The pitch is snapped before any step is taken, so even zero steps turn 61 into 60. Steps
    // that would leave 36..96 stop at the bound: 95 reaches 96 on its first step and the other two
    // change nothing.
    const Case cases[] = {
        { 60, 0, 60 },
        { 61, 0, 60 },
        { 60, 1, 62 },
        { 60, -1, 59 },
        { 60, 7, 72 },
        { 64, -2, 60 },
        { 66, 1, 67 },  // snapped to F first
        { 43, -1, 41 },
        { 36, 1, 38 },  // at the low bound it still moves up
        { 36, -1, 36 },
        { 37, -5, 36 },
        { 95, 3, 96 },
        { 96, -1, 95 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (moveByScaleSteps (c.pitch, c.steps, cMajor), c.result) << c.pitch << " " << c.steps;

    const Scale aMinor = buildScale (9, scaleAeolian, 0);
    EXPECT_EQ (moveByScaleSteps (72, -1, aMinor), 71);
    EXPECT_EQ (moveByScaleSteps (68, 1, aMinor), 69); // G# snaps to G, then up to A
}

class AddPhraseNote : public ::testing::Test
{
protected:
    // Returns a new context, so each test starts with an empty note list and a loop of lengthBars
    // x 4 beats.
    RenderContext contextWith (int lengthBars, int octaveShift)
    {
        auto settings = VornTest::plainSettings (lengthBars);
        settings.octaveShift = octaveShift;
        return RenderContext (settings);
    }
};

TEST_F (AddPhraseNote, KeepsNotesInsideTheLoop)
{
    auto context = contextWith (1, 0);
    const double loop = 4.0;

    // Both notes are dropped without a trace: the first starts only 0.01 before the loop end, the
    // second is only 0.02 long.
    addPhraseNote (context, 60, 80, loop - 0.01, 1.0, laneChords, 3);
    addPhraseNote (context, 60, 80, 1.0, 0.02, laneChords, 3);
    EXPECT_TRUE (context.notes.empty());

    // A start 0.02 before the end is kept but moved back to 3.97, and the note stops at 3.995, so
    // 0.025 beats remain of the 0.1 requested.
    addPhraseNote (context, 60, 80, loop - 0.02, 0.1, laneChords, 3);
    ASSERT_EQ (context.notes.size(), 1u);
    EXPECT_DOUBLE_EQ (context.notes[0].startBeat, loop - 0.03);
    EXPECT_DOUBLE_EQ (context.notes[0].startBeat + context.notes[0].lengthBeats, loop - 0.005);

    // 0.03 is raised to the minimum length of 0.04, which from 3.96 just reaches the loop end.
    addPhraseNote (context, 60, 80, loop - 0.04, 0.03, laneChords, 3);
    ASSERT_EQ (context.notes.size(), 2u);
    EXPECT_NEAR (context.notes[1].lengthBeats, 0.04, 1.0e-12);
    EXPECT_NEAR (context.notes[1].startBeat + context.notes[1].lengthBeats, loop, 1.0e-12);

    // The 0.04 minimum stops at the loop end instead of hanging past it.
    addPhraseNote (context, 60, 80, loop - 0.03, 0.021, laneChords, 3);
    // 0.021 is just long enough to be kept. From 3.97 there is room for 0.03, less than the
    // minimum, so the note gets 0.03.
    ASSERT_EQ (context.notes.size(), 3u);
    EXPECT_DOUBLE_EQ (context.notes[2].startBeat + context.notes[2].lengthBeats, loop);

    // A negative start becomes 0 and the short length is raised to 0.04. Lane and chord index are
    // stored as given.
    addPhraseNote (context, 60, 80, -0.5, 0.025, laneBass, 7);
    ASSERT_EQ (context.notes.size(), 4u);
    EXPECT_EQ (context.notes[3].startBeat, 0.0);
    EXPECT_DOUBLE_EQ (context.notes[3].lengthBeats, 0.04);
    EXPECT_EQ (context.notes[3].lane, laneBass);
    EXPECT_EQ (context.notes[3].chordIndex, 7);

    addPhraseNote (context, 60, 80, 1.0, 2.0, laneTopline, 1);
    ASSERT_EQ (context.notes.size(), 5u);
    EXPECT_EQ (context.notes[4].startBeat, 1.0);
    EXPECT_EQ (context.notes[4].lengthBeats, 2.0);
}

TEST_F (AddPhraseNote, ShiftsAndFoldsOctavesAndClampsVelocity)
{
    struct Case { int shift, pitch, result; };
    // The shift comes first, then whole octaves are added or removed until the pitch is in range,
    // which keeps its pitch class. 100 + 24 = 124 goes to 112, still above 108, and then to 100.
    // In the same way 10 goes to 22 and then 34.
    const Case cases[] = {
        { 2, 100, 100 },   // 124 folds down two octaves
        { -2, 30, 30 },    // 6 folds up two octaves
        { 1, 100, 100 },
        { 1, 96, 108 },
        { -1, 35, 35 },
        { 0, 10, 34 },
        { 0, 120, 108 },
        { 0, 121, 97 },
        { 2, 60, 84 },
        { 5, 60, 84 },     // the shift is clamped to two octaves
        { -9, 60, 36 },
    };
    for (const auto& c : cases)
    {
        auto context = contextWith (4, c.shift);
        addPhraseNote (context, c.pitch, 80, 0.0, 1.0, laneChords, 0);
        ASSERT_EQ (context.notes.size(), 1u);
        EXPECT_EQ (context.notes[0].pitch, c.result) << c.shift << " " << c.pitch;
    }

    auto context = contextWith (4, 0);
    addPhraseNote (context, 60, 3, 0.0, 1.0, laneChords, 0);
    addPhraseNote (context, 60, 127, 0.0, 1.0, laneChords, 0);
    // These limits, 24 and 125, are wider than the 28 and 122 of jitterVelocity, so a jittered
    // velocity passes through here unchanged.
    EXPECT_EQ (context.notes[0].velocity, 24);
    EXPECT_EQ (context.notes[1].velocity, 125);
}

TEST (RenderContext, ClampsItsSettings)
{
    auto settings = VornTest::plainSettings();
    settings.lengthBars = 0;
    settings.bpm = 10.0;
    settings.motion = 3.0f;
    settings.feel = -1.0f;
    const RenderContext low (settings);
    // Zero bars count as one, and 40 bars below count as 16, or 64 beats. Tempo is held to 40..240
    // before beatsPerMs and graceBeats are derived from it, so both follow the clamped value and
    // not the setting.
    EXPECT_EQ (low.loopBeats, 4.0);
    EXPECT_DOUBLE_EQ (low.beatsPerMs, 40.0 / 60000.0);
    EXPECT_DOUBLE_EQ (low.graceBeats, 35.0 * 40.0 / 60000.0);
    EXPECT_EQ (low.motion, 1.0f);
    EXPECT_EQ (low.feel, 0.0f);

    settings.lengthBars = 40;
    settings.bpm = 500.0;
    const RenderContext high (settings);
    EXPECT_EQ (high.loopBeats, 64.0);
    EXPECT_DOUBLE_EQ (high.beatsPerMs, 240.0 / 60000.0);
}

TEST (RenderContext, OpeningDrawsComeFromTheMixedSeed)
{
    for (const std::uint32_t seed : { 0u, 1u, 1337u, 0x51f15e5u, 0xffffffffu })
    {
        auto settings = VornTest::plainSettings (1, seed);
        const RenderContext context (settings);
        const auto expected = VornTest::openingDraws (seed);
        EXPECT_EQ (context.arpVariant, expected.arpVariant) << seed;
        EXPECT_EQ (context.strumBase, expected.strumBase) << seed;
        EXPECT_EQ (context.stabBase, expected.stabBase) << seed;
        // Equal generator states show that the constructor made exactly the opening draws. The
        // three values alone could match even if an extra draw followed them.
        EXPECT_EQ (context.rng, VornTest::generatorAfterOpeningDraws (seed)) << seed;
    }
}

TEST (MakeChordContext, UpperVoicesAndChordValues)
{
    auto settings = VornTest::plainSettings (2);
    settings.energyArc = arcPulse;
    const RenderContext context (settings);

    // Index 9 and position 3 differ on purpose: the first comes from the chord, the second from
    // the caller, and the checks would catch a mix-up. The chord would run to beat 10 in a loop of
    // 8.
    const auto chord = VornTest::makeChord (9, 6.0, 4.0, { 40, 55, 64, 72 });
    const auto c = makeChordContext (context, chord, 3);
    EXPECT_EQ (c.position, 3);
    EXPECT_EQ (c.chordIndex, 9);
    EXPECT_EQ (c.end, 8.0);         // cut at the loop end
    EXPECT_FLOAT_EQ (c.gain, 0.98f); // Pulse two beats into a bar
    EXPECT_EQ (c.bassPitch, 40);
    EXPECT_EQ (c.upper, (std::vector<int> { 55, 64, 72 }));

    // A first note without the bass flag is an upper voice; a lone bass gets its octave above.
    auto unflagged = chord;
    unflagged.notes[0].isBass = false;
    EXPECT_EQ (makeChordContext (context, unflagged, 0).upper, (std::vector<int> { 40, 55, 64, 72 }));
    // The lone 43 becomes the bass and 43 + 12 = 55 the only upper voice, so the upper list is not
    // empty.
    EXPECT_EQ (makeChordContext (context, VornTest::makeChord (0, 0.0, 4.0, { 43 }), 0).upper,
               (std::vector<int> { 55 }));
}

namespace
{
    PhraseNote noteAt (double start, int pitch)
    {
        PhraseNote note;
        note.startBeat = start;
        note.pitch = pitch;
        note.lengthBeats = 0.5;
        return note;
    }
}

TEST (SortPhraseNotes, ByStartThenPitchForNotesTogether)
{
    // 1.0 and 1.0 + 5.0e-7 are within 1e-6 of each other, so they count as together and pitch 60
    // goes before 64 although it starts later. The note 2.0e-6 before 1.0 is outside that window
    // and comes first despite its higher pitch.
    std::vector<PhraseNote> notes { noteAt (1.0, 64), noteAt (0.5, 70), noteAt (1.0 + 5.0e-7, 60),
                                    noteAt (1.0 - 2.0e-6, 72), noteAt (0.0, 90) };
    sortPhraseNotes (notes);

    const std::vector<std::pair<double, int>> expected {
        { 0.0, 90 }, { 0.5, 70 }, { 1.0 - 2.0e-6, 72 }, { 1.0 + 5.0e-7, 60 }, { 1.0, 64 } };
    ASSERT_EQ (notes.size(), expected.size());
    for (size_t k = 0; k < notes.size(); ++k)
    {
        EXPECT_EQ (notes[k].startBeat, expected[k].first) << k;
        EXPECT_EQ (notes[k].pitch, expected[k].second) << k;
    }
}

TEST (SortPhraseNotes, SurvivesChainsOfNearlyTogetherStarts)
{
    // Each start is within 1e-6 of its neighbours but not of the whole chain, and pitches fall as
    // starts rise: the comparison goes round in circles here. The sort must still return every note.
    std::vector<PhraseNote> notes;
    // The first three notes already form a circle: the third goes before the second and the second
    // before the first by pitch, yet the first goes before the third because they are 1.2e-6
    // apart. std::sort requires a consistent ordering, so a comparison like this cannot simply be
    // handed to it.
    for (int k = 0; k < 400; ++k)
        notes.push_back (noteAt (1.0 + (k % 50) * 6.0e-7, 100 - (k * 7) % 60));
    auto sorted = notes;
    sortPhraseNotes (sorted);

    const auto key = [] (const PhraseNote& n) { return std::make_pair (n.startBeat, n.pitch); };
    std::vector<std::pair<double, int>> before, after;
    for (const auto& n : notes) before.push_back (key (n));
    for (const auto& n : sorted) after.push_back (key (n));
    // Both lists are put into one strict order by exact start and pitch, so the comparison shows
    // whether a note was lost, doubled or changed and says nothing about the order sortPhraseNotes
    // chose.
    std::sort (before.begin(), before.end());
    std::sort (after.begin(), after.end());
    EXPECT_EQ (before, after);
}
