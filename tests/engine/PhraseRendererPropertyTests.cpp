/*
 * Renders whole phrases and checks what must hold for them, without stored note lists. Some cases
 * use hand-made chords and others a progression from a fixed-seed generator; they compare two
 * renders, replay the renderer's random stream by hand, or pass the notes to a bounds check. One
 * stream serves the whole render, so a draw more or less changes what follows it, and several
 * cases rest on that. The replays depend on the seed mixing and the three opening draws in the
 * test support header.
 */
#include "BassAndTopline.h"
#include "PerformanceStyles.h"
#include "PhraseNoteOrder.h"
#include "PhraseRenderer.h"
#include "PhraseRendererTestSupport.h"
#include "RenderOperations.h"

#include <gtest/gtest.h>

#include <set>

using namespace Vorn;

namespace
{
    const std::vector<int> cMajorTriad { 36, 60, 64, 67 };

    // A progression that tiles the loop with chords of mixed lengths and voicings.
    std::vector<Chord> randomProgression (EngineRandom& rng, int lengthBars)
    {
        static const double lengths[] = { 0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0 };
        const double loop = 4.0 * lengthBars;
        std::vector<Chord> chords;
        for (double start = 0.0; start < loop;)
        {
            // The last chord is cut to the space left: at beat 15 of a 16-beat loop a drawn 4.0
            // becomes 1.0. The choice count must match the size of the table.
            const double length = std::min (lengths[drawChoice (rng, 9)], loop - start);
            std::vector<int> pitches { 28 + static_cast<int> (drawChoice (rng, 25)) };
            const int voices = drawChoice (rng, 10) == 0 ? 0 : 3 + static_cast<int> (drawChoice (rng, 3));
            int pitch = 48 + static_cast<int> (drawChoice (rng, 12));
            for (int v = 0; v < voices; ++v)
            {
                pitches.push_back (pitch);
                pitch += 3 + static_cast<int> (drawChoice (rng, 6));
            }
            // Indexes start at 100 so that they differ from positions in the vector; a note tagged
            // with its chord's position would fail the index check in expectWellFormed.
            auto chord = VornTest::makeChord (100 + static_cast<int> (chords.size()), start, length, pitches,
                                              drawChoice (rng, 6) == 0);
            // About one chord in eight loses the flag, so its first note is not marked as bass.
            // This has to come before the clear below, because front() needs a note.
            chord.notes.front().isBass = drawChoice (rng, 8) != 0;
            if (drawChoice (rng, 20) == 0)
                chord.notes.clear();
            chords.push_back (chord);
            start += length;
        }
        return chords;
    }

    // The ASSERT macros leave this function at the first bad note but not the calling test, so a
    // caller that loops must check HasFatalFailure itself.
    void expectWellFormed (const std::vector<PhraseNote>& notes, const std::vector<Chord>& chords, int lengthBars)
    {
        const double loop = 4.0 * lengthBars;
        // Chords without notes are left out, so a note that claims to come from a silent chord
        // fails.
        std::set<int> indexes;
        for (const auto& chord : chords)
            if (! chord.notes.empty())
                indexes.insert (chord.index);

        for (size_t k = 0; k < notes.size(); ++k)
        {
            const auto& n = notes[k];
            ASSERT_GE (n.startBeat, 0.0);
            ASSERT_LT (n.startBeat, loop - 0.01);
            ASSERT_LE (n.startBeat + n.lengthBeats, loop + 1.0e-9);
            ASSERT_GT (n.lengthBeats, 0.02);
            ASSERT_GE (n.pitch, 24);
            ASSERT_LE (n.pitch, 108);
            // Every velocity comes from the jitter, which already keeps to 28..122.
            ASSERT_GE (n.velocity, 28);
            ASSERT_LE (n.velocity, 122);
            ASSERT_GE (n.lane, laneChords);
            ASSERT_LE (n.lane, laneTopline);
            ASSERT_EQ (indexes.count (n.chordIndex), 1u) << n.chordIndex;
            if (k > 0)
            {
                // Asking whether the later note sorts before the earlier one lets equal neighbours
                // pass and rejects a real inversion.
                ASSERT_FALSE (phraseNoteComesBefore (n, notes[k - 1])) << k;
            }
        }
    }
}

// Topline and bass styles are switched on to show that neither lane invents notes when there is no
// chord to follow. A list of silent chords has to behave like an empty list.
TEST (RenderPhrase, EmptyInputsMakeNoNotes)
{
    const PhraseRenderer renderer;
    auto settings = VornTest::plainSettings (4);
    settings.toplineMode = toplineSpark;
    settings.bassStyle = bassPulse;
    EXPECT_TRUE (renderer.renderPhrase ({}, settings).empty());
    EXPECT_TRUE (renderer.renderPhrase ({ VornTest::makeChord (0, 0.0, 8.0, {}), VornTest::makeChord (1, 8.0, 8.0, {}) },
                                        settings).empty());
}

// The silent chord sits between a and b, so a draw spent on it would shift the stream and change
// the notes of b. Chord b keeps index 2 and beat 8 in both lists, so the two renders can be
// compared note for note.
TEST (RenderPhrase, ChordsWithoutNotesConsumeNoDraws)
{
    const auto a = VornTest::makeChord (0, 0.0, 4.0, cMajorTriad);
    const auto b = VornTest::makeChord (2, 8.0, 8.0, { 43, 59, 62, 67 });
    const auto silent = VornTest::makeChord (1, 4.0, 4.0, {});

    for (std::uint32_t seed = 1; seed <= 10; ++seed)
    {
        auto settings = VornTest::plainSettings (4, seed);
        settings.feel = 0.5f;
        settings.toplineMode = toplineSpark;
        settings.energyArc = arcSwell;
        const auto withSilent = PhraseRenderer().renderPhrase ({ a, silent, b }, settings);
        EXPECT_EQ (withSilent, PhraseRenderer().renderPhrase ({ a, b }, settings));
        for (const auto& note : withSilent)
            EXPECT_NE (note.chordIndex, 1);
    }
}

TEST (RenderPhrase, DrawsInTheFixedOrder)
{
    // One chord, no feel: opening draws, [topline rhythm], bass velocity, the chord tones in voice
    // order, then one draw per topline step inside the chord.
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 4.0, cMajorTriad) };
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        for (const int mode : { toplineOff, toplineSpark })
        {
            auto settings = VornTest::plainSettings (1, seed);
            settings.toplineMode = mode;

            auto reference = VornTest::generatorAfterOpeningDraws (seed);
            std::vector<ToplineStep> rhythm;
            // Built from the same generator and before the bass velocity, because the rhythm's
            // draws come first in the render. With the topline off, the bass velocity follows the
            // opening draws directly.
            if (mode != toplineOff)
                rhythm = buildToplineRhythm (mode, settings.motion, reference);

            const int bass = jitterVelocity (92, 0.96f, 0.0f, reference);
            std::vector<int> chordTones;
            for (const int base : { 74, 74, 88 })
                chordTones.push_back (jitterVelocity (base, 0.96f, 0.0f, reference));
            std::vector<std::pair<double, int>> topline;
            // Steps from beat 3.95 on are skipped before a velocity is drawn, so a skipped step
            // must not use up a draw. A strong step starts from 94, the others from 82.
            for (const auto& step : rhythm)
                if (step.beat < 4.0 - 0.05)
                    topline.emplace_back (step.beat, jitterVelocity (step.strong ? 94 : 82, 0.96f, 0.0f, reference));

            const auto notes = PhraseRenderer().renderPhrase (chords, settings);
            const auto bassNotes = VornTest::notesInLane (notes, laneBass);
            const auto chordNotes = VornTest::notesInLane (notes, laneChords);
            const auto toplineNotes = VornTest::notesInLane (notes, laneTopline);

            ASSERT_EQ (bassNotes.size(), 1u);
            EXPECT_EQ (bassNotes[0].velocity, bass);
            ASSERT_EQ (chordNotes.size(), 3u);
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ (chordNotes[k].velocity, chordTones[k]) << k;
            ASSERT_EQ (toplineNotes.size(), topline.size());
            for (size_t k = 0; k < topline.size(); ++k)
            {
                EXPECT_EQ (toplineNotes[k].startBeat, topline[k].first);
                EXPECT_EQ (toplineNotes[k].velocity, topline[k].second);
            }
        }
    }
}

// plainSettings leaves arpPattern at 0, which lets the render pick a variant: the first opening
// draw modulo 5, plus 1. Naming that variant outright must give the same notes, so the render has
// to take its opening draws even when the pattern is fixed, or the later velocities would move.
TEST (RenderPhrase, AutoEvolveOpensOnTheDrawnVariant)
{
    const std::vector<Chord> chords { VornTest::makeChord (0, 0.0, 8.0, { 36, 60, 64, 67, 71 }) };
    std::set<int> variants;
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        auto settings = VornTest::plainSettings (2, seed);
        settings.playStyle = playBrokenRoll;
        settings.motion = 0.8f;
        settings.feel = 0.6f;
        const auto autoEvolve = PhraseRenderer().renderPhrase (chords, settings);

        settings.arpPattern = VornTest::openingDraws (seed).arpVariant;
        variants.insert (settings.arpPattern);
        EXPECT_EQ (autoEvolve, PhraseRenderer().renderPhrase (chords, settings)) << seed;
    }
    // Thirty seeds reach each of the five variants, so the equality above has been tried for every
    // one.
    EXPECT_EQ (variants.size(), 5u);
}

TEST (RenderPhrase, SameInputsGiveTheSameNotesBitForBit)
{
    EngineRandom progressionRng (77u);
    const auto chords = randomProgression (progressionRng, 16);
    for (int style = 0; style < numPlayStyles; ++style)
    {
        PhraseSettings settings;
        settings.playStyle = style;
        settings.bassStyle = style % numBassStyles;
        settings.toplineMode = 1 + style % 3;
        settings.energyArc = style % numEnergyArcs;
        settings.lengthBars = 16;
        settings.feel = 0.8f;
        settings.motion = 0.7f;
        settings.seed = 0; // no special case: a seed like any other

        const auto first = PhraseRenderer().renderPhrase (chords, settings);
        const PhraseRenderer other;
        EXPECT_FALSE (first.empty());
        EXPECT_EQ (first, other.renderPhrase (chords, settings));
        EXPECT_EQ (first, PhraseRenderer().renderPhrase (chords, settings));

        settings.seed = 1;
        // Guards against a render that ignores the seed, which would pass the equalities above.
        EXPECT_NE (first, PhraseRenderer().renderPhrase (chords, settings));
    }
}

TEST (RenderPhrase, OutOfRangeSettingsRenderAsTheirLimits)
{
    EngineRandom progressionRng (5u);
    const auto chords = randomProgression (progressionRng, 16);
    PhraseSettings settings;
    settings.playStyle = playGuitarStrum;
    settings.toplineMode = toplineMelodic;
    settings.bassStyle = bassWalking;
    settings.feel = 0.7f;

    // Passing true writes the out-of-range value and false the limit it should render as. Each
    // pair changes one field of a copy. The lambdas capture nothing, which is what lets them
    // convert to plain function pointers.
    struct Pair { void (*apply) (PhraseSettings&, bool); };
    const Pair pairs[] = {
        { [] (PhraseSettings& s, bool outside) { s.lengthBars = outside ? 0 : 1; } },
        { [] (PhraseSettings& s, bool outside) { s.lengthBars = outside ? 40 : 16; } },
        { [] (PhraseSettings& s, bool outside) { s.bpm = outside ? 10.0 : 40.0; } },
        { [] (PhraseSettings& s, bool outside) { s.bpm = outside ? 500.0 : 240.0; } },
        { [] (PhraseSettings& s, bool outside) { s.motion = outside ? 5.0f : 1.0f; } },
        { [] (PhraseSettings& s, bool outside) { s.feel = outside ? -2.0f : 0.0f; } },
        { [] (PhraseSettings& s, bool outside) { s.octaveShift = outside ? 7 : 2; } },
        { [] (PhraseSettings& s, bool outside) { s.octaveShift = outside ? -3 : -2; } },
    };
    for (const auto& pair : pairs)
    {
        auto outside = settings, limit = settings;
        pair.apply (outside, true);
        pair.apply (limit, false);
        EXPECT_EQ (PhraseRenderer().renderPhrase (chords, outside), PhraseRenderer().renderPhrase (chords, limit));
    }

    // Equal renders would not show which length was used, so this pins zero bars to one bar: with
    // 4 beats to a bar, no note may end after beat 4.
    settings.lengthBars = 0;
    for (const auto& note : PhraseRenderer().renderPhrase (chords, settings))
        EXPECT_LE (note.startBeat + note.lengthBeats, 4.0);
}

TEST (RenderPhrase, EveryCombinationStaysWellFormed)
{
    // One generator supplies the progressions and the settings, so an extra draw in the loop
    // changes every later case.
    EngineRandom rng (2024u);
    const PhraseRenderer renderer;
    size_t rendered = 0, notesSeen = 0;

    for (const int lengthBars : { 1, 5, 16 })
        for (int style = 0; style < numPlayStyles; ++style)
            for (int bass = 0; bass < numBassStyles; ++bass)
                for (int topline = 0; topline < numToplineModes; ++topline)
                    for (int arc = 0; arc < numEnergyArcs; ++arc)
                        for (int variation = 0; variation < 4; ++variation)
                        {
                            const auto chords = randomProgression (rng, lengthBars);
                            PhraseSettings settings;
                            settings.playStyle = style;
                            settings.bassStyle = bass;
                            settings.toplineMode = topline;
                            settings.energyArc = arc;
                            settings.arpPattern = static_cast<int> (drawChoice (rng, numArpPatterns));
                            settings.motion = drawUnitFloat (rng);
                            settings.feel = drawUnitFloat (rng);
                            settings.octaveShift = static_cast<int> (drawChoice (rng, 5)) - 2;
                            settings.key = static_cast<int> (drawChoice (rng, 12));
                            settings.scale = static_cast<int> (drawChoice (rng, 6));
                            settings.mood = static_cast<int> (drawChoice (rng, 12));
                            settings.lengthBars = lengthBars;
                            settings.bpm = 40.0 + 200.0 * drawUnitDouble (rng);
                            settings.seed = drawRaw (rng);

                            const auto notes = renderer.renderPhrase (chords, settings);
                            // Must be in scope before the check, since it adds the case's settings
                            // to the failures raised inside expectWellFormed.
                            SCOPED_TRACE (testing::Message() << "bars " << lengthBars << " style " << style << " bass "
                                                             << bass << " topline " << topline << " arc " << arc
                                                             << " seed " << settings.seed);
                            expectWellFormed (notes, chords, lengthBars);
                            // A failed ASSERT in the helper returns only from the helper; without
                            // this exit the loops would go on with further cases.
                            if (HasFatalFailure())
                                return;
                            ++rendered;
                            notesSeen += notes.size();
                        }

    // Lengths, play styles, bass styles, topline modes, arcs and variations: 5760 renders. A new
    // style or mode that raises a loop bound makes this fail until the product is updated.
    EXPECT_EQ (rendered, 3u * 6u * 4u * 4u * 5u * 4u);
    // An average above ten notes keeps the bounds check from passing on renders that are nearly
    // empty.
    EXPECT_GT (notesSeen, rendered * 10);
}
