/*
 * Tests the bass and topline lanes of a rendered phrase. The bass tests render whole phrases and
 * compare the bass lane with hand-computed notes for each style. The topline is tested in stages:
 * the random 16-beat rhythm alone, then hand-written rhythms turned into notes for one chord, then
 * complete renders checked against chord and scale. The parts share one generator, so the tests
 * also pin when draws are made: the topline rhythm comes before the first bass velocity, and a
 * part that is switched off must not shift the others.
 */
#include "BassAndTopline.h"
#include "PerformanceStyles.h"
#include "PhraseRenderer.h"
#include "PhraseRendererTestSupport.h"
#include "RenderOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Vorn;

namespace
{
    std::vector<PhraseNote> renderBass (const std::vector<Chord>& chords, const PhraseSettings& settings)
    {
        return VornTest::notesInLane (PhraseRenderer().renderPhrase (chords, settings), laneBass);
    }

    // The default motion of 0.5 gives the walking style its whole-beat approach; tests that need a
    // busier or calmer line pass their own value.
    PhraseSettings bassSettings (int style, int lengthBars, float motion = 0.5f)
    {
        auto settings = VornTest::plainSettings (lengthBars);
        settings.bassStyle = style;
        settings.motion = motion;
        return settings;
    }

    struct ExpectedNote { int pitch; double start, length; };

    // Pitches must match exactly, while times get a tiny tolerance because lengths come from
    // products and differences such as 0.85 x 1.5 or 4.0 - 0.02.
    void expectNotes (const std::vector<PhraseNote>& notes, const std::vector<ExpectedNote>& expected)
    {
        ASSERT_EQ (notes.size(), expected.size());
        for (size_t k = 0; k < notes.size(); ++k)
        {
            EXPECT_EQ (notes[k].pitch, expected[k].pitch) << k;
            EXPECT_NEAR (notes[k].startBeat, expected[k].start, 1.0e-12) << k;
            EXPECT_NEAR (notes[k].lengthBeats, expected[k].length, 1.0e-12) << k;
        }
    }
}

TEST (BassLine, AnchorHoldsTheChordBass)
{
    // The indices 4 and 5 differ from the list positions 0 and 1, so the test shows that notes
    // carry the chord's own index. Each note stops 0.02 before its chord ends: 3.0 becomes 2.98.
    const std::vector<Chord> chords { VornTest::makeChord (4, 0.0, 3.0, { 36, 60, 64, 67 }),
                                      VornTest::makeChord (5, 3.0, 5.0, { 45, 60, 64, 69 }) };
    const auto notes = renderBass (chords, bassSettings (bassAnchor, 2));
    expectNotes (notes, { { 36, 0.0, 2.98 }, { 45, 3.0, 4.98 } });
    EXPECT_EQ (notes[0].chordIndex, 4);
    EXPECT_EQ (notes[1].chordIndex, 5);
    for (const auto& note : notes)
        EXPECT_TRUE (note.velocity >= 87 && note.velocity <= 89) << note.velocity; // 92 x 0.96 +- 1
}

TEST (BassLine, PedalPointHoldsTheTonicIn34To45)
{
    // Indexed by key. Twelve pitches from 34 to 45 hold each tonic once: keys 0 to 9 give 36 to
    // 45, and keys 10 and 11 drop an octave to 34 and 35 instead of 46 and 47.
    const int expected[] = { 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 34, 35 };
    for (int key = 0; key < 12; ++key)
    {
        auto settings = bassSettings (bassPedalPoint, 2);
        settings.key = key;
        // The scale alternates to show that it has no effect on the tonic. The second chord's
        // bass, 43, must not be heard either.
        settings.scale = key % 2 == 0 ? scaleAeolian : scaleDorian;
        const auto notes = renderBass ({ VornTest::makeChord (0, 0.0, 4.0, { 36, 60, 64, 67 }),
                                         VornTest::makeChord (1, 4.0, 4.0, { 43, 59, 62, 67 }) }, settings);
        ASSERT_EQ (notes.size(), 2u);
        for (const auto& note : notes)
            EXPECT_EQ (note.pitch, expected[key]) << key;
    }
}

TEST (BassLine, WalkingApproachesTheNextBass)
{
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 4.0, { 36, 60, 64, 67 }),
                                      VornTest::makeChord (1, 4.0, 4.0, { 43, 59, 62, 67 }) };

    // A whole-beat approach: a scale step below G, and the last chord a step above the first chord's C.
    expectNotes (renderBass (chords, bassSettings (bassWalking, 2, 0.5f)),
                 { { 36, 0.0, 2.98 }, { 41, 3.0, 0.98 }, { 43, 4.0, 2.98 }, { 38, 7.0, 0.98 } });

    // Busier motion halves the approach, and feel swings it.
    auto settings = bassSettings (bassWalking, 2, 0.7f);
    // The approach now starts at 4.0 - 0.5 = 3.5, and the held note ends 0.02 before it, at 3.48.
    expectNotes (renderBass (chords, settings),
                 { { 36, 0.0, 3.48 }, { 41, 3.5, 0.48 }, { 43, 4.0, 3.48 }, { 38, 7.5, 0.48 } });
    settings.feel = 1.0f;
    const auto swung = renderBass (chords, settings);
    ASSERT_EQ (swung.size(), 4u);
    // Full feel delays the off-beat half by 0.055, from 3.5 to 3.555.
    EXPECT_NEAR (swung[1].startBeat, 3.555, 1.0e-12);

    // Under 3.5 beats the approach is half a beat whatever the motion.
    expectNotes (renderBass ({ VornTest::makeChord (0, 0.0, 3.0, { 36, 60, 64, 67 }),
                               VornTest::makeChord (1, 3.0, 1.0, { 43, 59, 62, 67 }) }, bassSettings (bassWalking, 1, 0.2f)),
                 { { 36, 0.0, 2.48 }, { 41, 2.5, 0.48 }, { 43, 3.0, 0.98 } });
}

TEST (BassLine, WalkingHoldsWhenThereIsNowhereToGo)
{
    // Shorter than two beats, the same bass next, or a next chord without notes: one held note.
    expectNotes (renderBass ({ VornTest::makeChord (0, 0.0, 1.5, { 36, 60, 64, 67 }),
                               VornTest::makeChord (1, 1.5, 2.5, { 36, 60, 65, 69 }) }, bassSettings (bassWalking, 1)),
                 { { 36, 0.0, 1.48 }, { 36, 1.5, 2.48 } });

    // The silent chord offers no target and adds no note of its own, so the first chord holds for
    // 4.0 - 0.02.
    auto silent = VornTest::makeChord (1, 4.0, 4.0, {});
    expectNotes (renderBass ({ VornTest::makeChord (0, 0.0, 4.0, { 36, 60, 64, 67 }), silent }, bassSettings (bassWalking, 2)),
                 { { 36, 0.0, 3.98 } });
}

TEST (BassLine, PulseLengthsAndOctaves)
{
    struct Case { double length; float motion; int bass; std::vector<ExpectedNote> notes; };
    // Hits can fall at 0, 1.5, 2.5 and 3.5, and more motion admits the later ones and the octave
    // jumps. A note lasts 0.85 of the gap to the next hit: 1.5 gives 1.275. At length 3.7 the hit
    // at 3.5 is dropped but still sets the gap, so the note at 2.5 lasts 0.85 rather than 0.85 x
    // 1.2. The same stop rule silences the 0.2-beat chord, as 0 is already past 0.2 - 0.25.
    const Case cases[] = {
        { 2.0, 0.8f, 43, { { 43, 0.0, 1.275 }, { 55, 1.5, 0.425 } } },
        { 2.0, 0.8f, 44, { { 44, 0.0, 1.275 }, { 44, 1.5, 0.425 } } }, // 56 would pass 55
        { 4.0, 0.2f, 43, { { 43, 0.0, 1.275 }, { 43, 1.5, 2.125 } } },
        { 4.0, 0.5f, 43, { { 43, 0.0, 1.275 }, { 55, 1.5, 0.85 }, { 43, 2.5, 1.275 } } },
        { 4.0, 0.4f, 43, { { 43, 0.0, 1.275 }, { 43, 1.5, 0.85 }, { 43, 2.5, 1.275 } } },
        { 4.0, 0.72f, 43, { { 43, 0.0, 1.275 }, { 55, 1.5, 0.85 }, { 43, 2.5, 0.85 }, { 55, 3.5, 0.425 } } },
        { 3.7, 0.9f, 40, { { 40, 0.0, 1.275 }, { 52, 1.5, 0.85 }, { 40, 2.5, 0.85 } } }, // 3.5 >= 3.7 - 0.25 stops
        { 1.0, 0.9f, 40, { { 40, 0.0, 0.85 } } },
        { 0.2, 0.9f, 40, {} },
    };
    for (const auto& c : cases)
    {
        const auto settings = bassSettings (bassPulse, 1, c.motion);
        // Failures inside expectNotes show only a note index, so the trace adds which case was
        // running.
        SCOPED_TRACE (testing::Message() << "length " << c.length << " motion " << c.motion);
        expectNotes (renderBass ({ VornTest::makeChord (0, 0.0, c.length, { c.bass, 60, 64, 67 }) }, settings), c.notes);
    }
}

TEST (BassLine, UnknownStyleStillDrawsTheBassVelocity)
{
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 4.0, { 36, 60, 64, 67 }),
                                      VornTest::makeChord (1, 4.0, 4.0, { 43, 59, 62, 67 }) };
    auto anchor = bassSettings (bassAnchor, 2);
    // With a high feel the velocities vary more, so a skipped bass draw would show up as changed
    // chord notes.
    anchor.feel = 0.8f;
    auto unknown = anchor;
    unknown.bassStyle = 4;

    const auto withBass = PhraseRenderer().renderPhrase (chords, anchor);
    const auto withoutBass = PhraseRenderer().renderPhrase (chords, unknown);
    EXPECT_TRUE (VornTest::notesInLane (withoutBass, laneBass).empty());
    // Equal chord lanes mean that the style without notes used up the same draws as the anchor
    // style.
    EXPECT_EQ (VornTest::notesInLane (withoutBass, laneChords), VornTest::notesInLane (withBass, laneChords));
}

TEST (ToplineRhythm, StepsOnTheGridWithinOneCycle)
{
    // 7 is a mode without a branch of its own; the checks below expect one-beat steps from it and
    // lengths of 0.5 or 1.0.
    for (const int mode : { static_cast<int> (toplineSparse), static_cast<int> (toplineMelodic), static_cast<int> (toplineSpark), 7 })
        for (const float motion : { 0.0f, 0.5f, 1.0f })
            for (std::uint32_t seed = 1; seed <= 40; ++seed)
            {
                EngineRandom rng (seed);
                const auto rhythm = buildToplineRhythm (mode, motion, rng);
                const double step = mode == toplineMelodic || mode == toplineSpark ? 0.5 : 1.0;
                // Sparse notes of 1.5 beats move its one-beat steps onto the half-beat grid.
                const double grid = mode == 7 ? 1.0 : 0.5;
                // Earliest beat at which the next note may start. It moves on by the note's length
                // or by one step, whichever is longer, so notes never overlap.
                double earliest = 0.0;
                int contour = 0;
                for (const auto& s : rhythm)
                {
                    EXPECT_GE (s.beat, earliest);
                    EXPECT_LT (s.beat, 15.75);
                    EXPECT_EQ (std::fmod (s.beat, grid), 0.0);
                    EXPECT_LE (s.beat + s.lengthBeats, 16.0);
                    EXPECT_GT (s.lengthBeats, 0.0);
                    // Lengths are checked only for notes ending before beat 16. One that reaches
                    // the end of the cycle may be shorter than its mode's usual values: from beat
                    // 15 only 1.0 is left, which is not a sparse length.
                    if (s.beat + s.lengthBeats < 16.0)
                    {
                        if (mode == toplineSparse)
                            EXPECT_TRUE (s.lengthBeats == 1.5 || s.lengthBeats == 2.0);
                        else if (mode == toplineMelodic)
                            EXPECT_TRUE (s.lengthBeats == 0.5 || s.lengthBeats == 1.0 || s.lengthBeats == 1.5);
                        else
                            EXPECT_TRUE (s.lengthBeats == 0.5 || s.lengthBeats == 1.0);
                    }
                    EXPECT_GE (s.contour, -3);
                    EXPECT_LE (s.contour, 4);
                    // The contour is a bounded walk: it starts from 0, moves by at most 2 per note
                    // and stays within -3 to 4.
                    EXPECT_LE (std::abs (s.contour - contour), 2);
                    contour = s.contour;
                    const double inBar = std::fmod (s.beat, 4.0);
                    // Strong means the first or third beat of a four-beat bar, so beat 6.0 is
                    // strong and 6.5 is not.
                    EXPECT_EQ (s.strong, inBar == 0.0 || inBar == 2.0);
                    earliest = s.beat + std::max (s.lengthBeats, step);
                }
            }
}

TEST (ToplineRhythm, RendersDrawItBeforeTheFirstChordAndOffDrawsNothing)
{
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 4.0, { 36, 60, 64, 67 }) };
    for (std::uint32_t seed = 1; seed <= 10; ++seed)
    {
        for (const int mode : { toplineOff, toplineMelodic })
        {
            auto settings = VornTest::plainSettings (1, seed);
            settings.toplineMode = mode;
            settings.feel = 0.9f; // a wide spread makes a misplaced draw show

            // Replays the render's draws in order: the opening ones, the topline rhythm if the
            // mode is on, then the bass velocity. A matching velocity shows that the rhythm was
            // drawn at that point and nowhere later.
            auto reference = VornTest::generatorAfterOpeningDraws (seed);
            // Called only for its draws; the rhythm itself is not needed.
            if (mode != toplineOff)
                buildToplineRhythm (mode, settings.motion, reference);
            const int bass = jitterVelocity (92, 0.96f, settings.feel, reference);

            const auto notes = PhraseRenderer().renderPhrase (chords, settings);
            const auto bassNotes = VornTest::notesInLane (notes, laneBass);
            ASSERT_EQ (bassNotes.size(), 1u);
            EXPECT_EQ (bassNotes[0].velocity, bass) << seed << " " << mode;
            if (mode == toplineOff)
            {
                EXPECT_TRUE (VornTest::notesInLane (notes, laneTopline).empty());
            }
        }
    }
}

// Feeds a fixed rhythm straight to renderToplineNotes for a single chord, so pitch, timing and
// cutting can be tested without the random rhythm.
class ToplineNotes : public ::testing::Test
{
protected:
    // E G C over an E bass: the anchor is C 72.
    std::vector<PhraseNote> render (int lengthBars, double start, double length, const std::vector<ToplineStep>& rhythm,
                                    float feel = 0.0f)
    {
        auto settings = VornTest::plainSettings (lengthBars);
        settings.toplineMode = toplineMelodic;
        settings.feel = feel;
        RenderContext context (settings);
        const auto chord = makeChordContext (context, VornTest::makeChord (2, start, length, { 40, 52, 55, 60 }), 0);
        // Copied after the chord context has been built, so that only draws made by
        // renderToplineNotes count.
        auto before = context.rng;
        renderToplineNotes (context, chord, rhythm);
        drawsMade = before != context.rng;
        return context.notes;
    }

    // Describes the latest render call only, so read it before calling render again.
    bool drawsMade = false;
};

TEST_F (ToplineNotes, CyclesShiftTheContour)
{
    // The 16-beat rhythm runs four times through 64 beats. The weak steps at 2.5 and 13.0 show the
    // shift without snapping: contour 0 is C 72, B 71 a step lower and D 74 a step higher. Each
    // one-beat step sounds for 0.92.
    const std::vector<ToplineStep> rhythm { { 2.5, 1.0, 0, false }, { 4.0, 1.0, 1, true }, { 12.0, 1.0, 4, true },
                                            { 13.0, 1.0, 0, false }, { 14.0, 1.0, 2, true } };
    const auto notes = render (16, 0.0, 64.0, rhythm);

    // The strong step at contour 1 (D 74) lands on the nearest chord tone in 69..86: E 76 is found
    // before C 72, both two semitones away. Contour 4 is G 79, a chord tone; a step lower (F 77)
    // lands on E 76 and a step higher (A 81) back on G 79.
    const std::vector<ExpectedNote> expected {
        { 72, 2.5, 0.92 }, { 76, 4.0, 0.92 }, { 79, 12.0, 0.92 }, { 72, 13.0, 0.92 }, { 76, 14.0, 0.92 },
        // the second cycle's last bar a step lower
        { 72, 18.5, 0.92 }, { 76, 20.0, 0.92 }, { 76, 28.0, 0.92 }, { 71, 29.0, 0.92 }, { 76, 30.0, 0.92 },
        // the third cycle a step higher throughout
        { 74, 34.5, 0.92 }, { 76, 36.0, 0.92 }, { 79, 44.0, 0.92 }, { 74, 45.0, 0.92 }, { 76, 46.0, 0.92 },
        { 72, 50.5, 0.92 }, { 76, 52.0, 0.92 }, { 79, 60.0, 0.92 }, { 72, 61.0, 0.92 }, { 76, 62.0, 0.92 },
    };
    expectNotes (notes, expected);
    for (const auto& note : notes)
    {
        EXPECT_EQ (note.lane, laneTopline);
        EXPECT_EQ (note.chordIndex, 2);
        // Feel is 0 here, so starts are not swung and the strength can be read back from the beat.
        const bool strong = std::fmod (note.startBeat, 4.0) == 0.0 || std::fmod (note.startBeat, 4.0) == 2.0;
        // 94 or 82 times 0.96, one step either side.
        EXPECT_NEAR (note.velocity, strong ? 90.24 : 78.72, 1.5) << note.startBeat;
    }
}

TEST_F (ToplineNotes, StepsBelongToTheChordTheyFallIn)
{
    // 3.94 and 3.97 lie either side of the limit at 4.0 - 0.05 = 3.95. The note at 3.94 is cut to
    // 0.04, because it must end 0.02 before the chord does.
    const std::vector<ToplineStep> rhythm { { 2.5, 1.0, 0, false }, { 3.94, 0.5, 0, false }, { 3.97, 0.5, 0, false },
                                            { 4.0, 0.5, 0, true }, { 13.0, 2.0, 0, false } };

    // Steps in the last 0.05 beat are not played; a step on the next chord's start is that chord's.
    expectNotes (render (1, 0.0, 4.0, rhythm), { { 72, 2.5, 0.92 }, { 72, 3.94, 0.04 } });
    // The chord starts 0.0005 after the step and still gets it, so a small rounding error in a
    // chord start loses no note. The length is 0.92 x 0.5 = 0.46.
    expectNotes (render (2, 4.0005, 3.9995, rhythm), { { 72, 4.0, 0.46 } });

    // A chord across the 16-beat line takes steps from both cycles.
    expectNotes (render (5, 12.0, 8.0, rhythm), { { 72, 13.0, 1.84 }, { 72, 18.5, 0.92 }, { 72, 19.94, 0.04 } });

    // A 2-bar loop uses only the steps below beat 8; steps outside the chord cost no draws.
    expectNotes (render (2, 0.0, 8.0, { { 2.5, 1.0, 0, false }, { 9.0, 1.0, 0, false } }), { { 72, 2.5, 0.92 } });
    // Neither step falls within beats 8 to 12. Drawing for them anyway would change the velocities
    // of whatever is rendered next.
    EXPECT_TRUE (render (4, 8.0, 4.0, { { 2.5, 1.0, 0, false }, { 13.0, 1.0, 0, false } }).empty());
    EXPECT_FALSE (drawsMade);
}

TEST_F (ToplineNotes, SwingAndTheChordEndShortenNotes)
{
    const auto notes = render (1, 0.0, 4.0, { { 2.5, 2.0, 0, false } }, 1.0f);
    // Swing moves the start from 2.5 to 2.555. The usual length of 0.92 x 2.0 = 1.84 would end at
    // 4.395, so the note is cut to 1.425 and ends at 3.98.
    expectNotes (notes, { { 72, 2.555, 4.0 - 2.555 - 0.02 } });
}

TEST (Topline, StrongStepsLandOnChordTonesAndWeakStepsOnTheScale)
{
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 4.0, { 38, 53, 57, 62 }),
                                      VornTest::makeChord (1, 4.0, 2.0, { 43, 55, 59, 62, 65 }),
                                      VornTest::makeChord (2, 6.0, 6.0, { 36, 64, 67, 72 }),
                                      VornTest::makeChord (3, 12.0, 8.0, { 45, 60, 64, 69 }) };
    // Built with the same key and scale as the settings below, so weak notes are judged by the
    // scale they were rendered in.
    const Scale dDorian = buildScale (2, scaleDorian, 0);
    int strongSteps = 0, weakSteps = 0;

    for (std::uint32_t seed = 1; seed <= 40; ++seed)
        for (const int mode : { toplineSparse, toplineMelodic, toplineSpark })
        {
            auto settings = VornTest::plainSettings (5, seed);
            settings.key = 2;
            settings.scale = scaleDorian;
            settings.toplineMode = mode;
            settings.motion = 0.9f;
            for (const auto& note : VornTest::notesInLane (PhraseRenderer().renderPhrase (chords, settings), laneTopline))
            {
                const auto& chord = chords[static_cast<size_t> (note.chordIndex)];
                const double inBar = std::fmod (note.startBeat, 4.0);
                // The note's strength is not stored, so it is inferred from the start beat, as in
                // the rhythm itself.
                if (inBar == 0.0 || inBar == 2.0)
                {
                    ++strongSteps;
                    EXPECT_TRUE (note.pitch >= 69 && note.pitch <= 86) << note.pitch;
                    bool chordTone = false;
                    // Starts at 1 because the first note is the bass, which does not count as a
                    // chord tone here. The remainder test ignores octaves: 74 against 62 gives 12,
                    // which leaves 0.
                    for (size_t k = 1; k < chord.notes.size(); ++k)
                        chordTone = chordTone || (note.pitch - chord.notes[k].pitch) % 12 == 0;
                    EXPECT_TRUE (chordTone) << note.pitch << " at " << note.startBeat;
                }
                else
                {
                    ++weakSteps;
                    EXPECT_TRUE (isInScale (note.pitch, dDorian)) << note.pitch;
                }
                // Allows for a step that falls up to 0.001 before its chord's start; at the other
                // end the last 0.05 beat stays free of starts.
                EXPECT_GE (note.startBeat, chord.startBeat - 0.001);
                EXPECT_LT (note.startBeat, chord.endBeat() - 0.05);
            }
        }
    // Guards against passing on nothing: without enough notes of both kinds the checks in the loop
    // would prove little.
    EXPECT_GT (strongSteps, 50);
    EXPECT_GT (weakSteps, 50);
}
