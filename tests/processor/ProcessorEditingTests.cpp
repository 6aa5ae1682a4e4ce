/*
 * Checks the edits of single chord slots, plus the copies, chord suggestions and flat spelling
 * read from the same processor. Apart from the empty case, the edit tests lay out slots of given
 * lengths with useSlots, call an edit and compare the progression with what it was before. Side
 * effects are read from shared state: snapshotCount for the history, allNotesOffRequested for a
 * new render and previewStartRequested for an audition. A refused edit must leave all of these
 * alone, so the tests depend on useSlots ending with both flags down and one snapshot.
 */
#include "HandmadeProgression.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Vorn;
using namespace VornTest;

namespace
{
    std::vector<int> rootsOf (const std::vector<Chord>& chords)
    {
        std::vector<int> roots;

        for (const auto& chord : chords)
            roots.push_back (chord.spec.root);

        return roots;
    }

    std::vector<double> startsOf (const std::vector<Chord>& chords)
    {
        std::vector<double> starts;

        for (const auto& chord : chords)
            starts.push_back (chord.startBeat);

        return starts;
    }

    // Nothing changed: no slot, no snapshot, no render, no preview.
    void expectUntouched (VornAudioProcessor& processor, const std::vector<Chord>& before, int count)
    {
        EXPECT_EQ (processor.progression, before);
        EXPECT_EQ (processor.snapshotCount(), count);
        // Nothing here lowers the two flags, so a test that has made a real edit must reset them
        // before calling this.
        EXPECT_FALSE (processor.allNotesOffRequested);
        EXPECT_FALSE (processor.previewStartRequested);
    }
}

TEST (ProcessorEditing, SlotsOutsideTheProgressionChangeNothing)
{
    // Every edit is wrapped to take just a slot, so one loop can feed them all the same bad
    // indices. For moveChord only the source is bad; a destination out of range is clamped, not
    // refused.
    const std::vector<std::pair<const char*, std::function<void (VornAudioProcessor&, int)>>> edits {
        { "toggleChordLock", [] (VornAudioProcessor& p, int slot) { p.toggleChordLock (slot); } },
        { "rerollChordAt", [] (VornAudioProcessor& p, int slot) { p.rerollChordAt (slot); } },
        { "replaceChord", [] (VornAudioProcessor& p, int slot) { p.replaceChord (slot, { 2, 2, 1, 1, false }, true); } },
        { "splitChord", [] (VornAudioProcessor& p, int slot) { p.splitChord (slot); } },
        { "mergeChord", [] (VornAudioProcessor& p, int slot) { p.mergeChord (slot); } },
        { "moveChord from", [] (VornAudioProcessor& p, int slot) { p.moveChord (slot, 0); } },
        { "moveBoundary", [] (VornAudioProcessor& p, int slot) { p.moveBoundary (slot, 6.0); } },
    };

    // With three slots, slot 2 has no right neighbour, so its boundary does not exist either.
    for (const auto& [name, edit] : edits)
    {
        // -1 and 3 sit directly outside the valid 0 to 2. The extremes guard the neighbour
        // arithmetic: a check that computes slot + 1 would overflow on INT_MAX, which is undefined
        // for a signed int.
        for (int slot : { -1, 3, 1000, INT_MIN, INT_MAX })
        {
            SCOPED_TRACE (std::string (name) + " at " + std::to_string (slot));
            VornAudioProcessor processor;
            useSlots (processor, { 4.0, 2.0, 2.0 });
            const auto before = processor.progression;

            edit (processor, slot);
            expectUntouched (processor, before, 1);
        }
    }

    VornAudioProcessor processor;
    useSlots (processor, { 4.0, 2.0, 2.0 });
    const auto before = processor.progression;
    processor.moveBoundary (2, 7.0);
    expectUntouched (processor, before, 1);
}

TEST (ProcessorEditing, EditsOfAnEmptyProgressionChangeNothing)
{
    VornAudioProcessor processor;
    processor.progression.clear();
    // useSlots is not called here, so the flag is lowered by hand; the count of 1 expected below
    // is the constructor's own snapshot.
    processor.allNotesOffRequested = false;

    processor.toggleChordLock (0);
    processor.rerollChordAt (0);
    processor.replaceChord (0, {}, false);
    processor.splitChord (0);
    processor.mergeChord (0);
    processor.moveChord (0, 1);
    processor.moveBoundary (0, 1.0);

    expectUntouched (processor, {}, 1);
    EXPECT_TRUE (processor.copyProgression().empty());
}

TEST (ProcessorEditing, ToggleLockFlipsWithoutSnapshotOrRender)
{
    VornAudioProcessor processor;
    useSlots (processor, { 4.0, 4.0 });

    processor.toggleChordLock (1);
    EXPECT_TRUE (processor.progression[1].locked);
    EXPECT_FALSE (processor.progression[0].locked);

    processor.toggleChordLock (1);
    EXPECT_FALSE (processor.progression[1].locked);
    EXPECT_EQ (processor.snapshotCount(), 1);
    EXPECT_FALSE (processor.allNotesOffRequested);
}

TEST (ProcessorEditing, RerollGivesTheSlotANewChordPushesAndPreviewsIt)
{
    VornAudioProcessor processor;
    useSlots (processor, { 4.0, 4.0, 4.0, 4.0 });
    const auto before = processor.progression;

    processor.rerollChordAt (2);

    const auto& slot = processor.progression[2];
    const bool differs = slot.spec.root != before[2].spec.root || slot.spec.bass != before[2].spec.bass
                      || slot.spec.quality != before[2].spec.quality;
    EXPECT_TRUE (differs);
    EXPECT_DOUBLE_EQ (slot.startBeat, 8.0);
    EXPECT_DOUBLE_EQ (slot.lengthBeats, 4.0);
    // The bass voice comes first in notes, and its pitch class must be spec.bass, which need not
    // equal the root.
    EXPECT_EQ (slot.notes.front().pitch % 12, slot.spec.bass);

    for (std::size_t i : { 0u, 1u, 3u })
        EXPECT_EQ (processor.progression[i].spec, before[i].spec);

    EXPECT_EQ (processor.snapshotCount(), 2);
    // Snapshots hold the state after an edit, so the newest entry equals the live progression and
    // one step back gives the chords from before.
    EXPECT_EQ (processor.snapshots.back().chords, processor.progression);
    EXPECT_TRUE (processor.allNotesOffRequested);
    EXPECT_TRUE (processor.previewStartRequested);
    EXPECT_EQ (processor.previewNotes, slot.notes);
    EXPECT_EQ (processor.currentChordIndex.load(), 2);
}

TEST (ProcessorEditing, ReplaceSetsAllFiveFieldsAndVoicesEvenALockedSlot)
{
    VornAudioProcessor processor;
    useSlots (processor, { 4.0, 4.0 });
    processor.toggleChordLock (0);
    processor.octaveShift.exchange (2);
    const ChordSpec spec { 9, 4, 8, -1, true }; // Am7 over E

    processor.replaceChord (0, spec, false);

    const auto& slot = processor.progression[0];
    EXPECT_EQ (slot.spec, spec);
    // Passing false leaves an existing lock alone rather than clearing it; the call on slot 1
    // below shows that true sets one.
    EXPECT_TRUE (slot.locked);
    ASSERT_FALSE (slot.notes.empty());
    EXPECT_EQ (slot.notes.front().pitch % 12, 4);
    EXPECT_EQ (processor.snapshotCount(), 2);
    EXPECT_TRUE (processor.previewStartRequested);
    EXPECT_EQ (processor.previewNotes, slot.notes); // as stored: the octave shift is not applied
    EXPECT_EQ (processor.currentChordIndex.load(), 0);

    processor.replaceChord (1, { 2, 2, 1, 1, false }, true);
    EXPECT_TRUE (processor.progression[1].locked);
    EXPECT_EQ (processor.snapshotCount(), 3);
    EXPECT_EQ (processor.currentChordIndex.load(), 1);
}

TEST (ProcessorEditing, ReplaceWithAWildSpecStillVoicesPlayablePitches)
{
    VornAudioProcessor processor;
    useSlots (processor, { 4.0, 4.0 });

    // Root and bass lie far outside the twelve pitch classes. The edit is still accepted and
    // pushed, so it is the voicing that has to bring the pitches into MIDI's 0 to 127.
    processor.replaceChord (1, { -30, 500, 99, 42, false }, false);

    for (const auto& note : processor.progression[1].notes)
    {
        EXPECT_GE (note.pitch, 0);
        EXPECT_LE (note.pitch, 127);
    }

    EXPECT_EQ (processor.snapshotCount(), 2);
}

TEST (ProcessorEditing, SplitPutsTheFirstPartOnTheHalfBeatGrid)
{
    struct Case { double length; double first; bool secondOffBeat; };
    // The first part is half the length, rounded to a half beat with ties going up: 1.5 halves to
    // 0.75 and becomes 1.0, 2.5 halves to 1.25 and becomes 1.5. The second part is off the beat
    // when its start is not a whole number.
    const Case cases[] {
        { 1.0, 0.5, true }, { 1.5, 1.0, false }, { 2.5, 1.5, true }, { 3.0, 1.5, true }, { 5.0, 2.5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        VornAudioProcessor processor;
        useSlots (processor, { c.length, 8.0 - c.length });
        processor.toggleChordLock (0);
        const auto before = processor.progression;

        processor.splitChord (0);

        ASSERT_EQ (processor.progression.size(), 3u);
        const auto& first = processor.progression[0];
        const auto& second = processor.progression[1];
        EXPECT_DOUBLE_EQ (first.lengthBeats, c.first);
        EXPECT_EQ (first.spec, before[0].spec);
        EXPECT_TRUE (first.locked);
        EXPECT_EQ (pitchesOf (first), pitchesOf (before[0]));
        EXPECT_DOUBLE_EQ (second.startBeat, c.first);
        EXPECT_DOUBLE_EQ (second.lengthBeats, c.length - c.first);
        EXPECT_FALSE (second.locked);
        EXPECT_EQ (second.offBeat, c.secondOffBeat);
        EXPECT_FALSE (second.notes.empty());
        EXPECT_EQ (processor.progression[2].spec, before[1].spec);
        EXPECT_TRUE (tiles (processor.progression, 8.0));
        EXPECT_EQ (processor.snapshotCount(), 2);
        EXPECT_FALSE (processor.previewStartRequested);
    }
}

TEST (ProcessorEditing, ASlotShorterThanABeatIsNotSplit)
{
    VornAudioProcessor processor;
    useSlots (processor, { 0.5, 3.5, 4.0 });
    const auto before = processor.progression;

    // Half of 0.5 is 0.25, which would round up to the whole 0.5 and leave a second part of length
    // zero. One beat is the shortest slot that splits, into 0.5 and 0.5.
    processor.splitChord (0);
    expectUntouched (processor, before, 1);
}

TEST (ProcessorEditing, MergeGivesTheTimeToANeighbourWithoutRevoicing)
{
    {
        VornAudioProcessor processor;
        useSlots (processor, { 4.0, 4.0 });
        // Set by hand, although the slot starts on beat 4, to prove that the flag is worked out
        // again from the new start at 0.
        processor.progression[1].offBeat = true;
        const auto second = processor.progression[1];

        // Slot 0 has no left neighbour, so the right one takes its time: slot 1 moves to beat 0,
        // grows from 4 to 8 beats and becomes index 0. Its notes are kept as they are.
        processor.mergeChord (0);

        ASSERT_EQ (processor.progression.size(), 1u);
        const auto& merged = processor.progression[0];
        EXPECT_EQ (merged.index, 0);
        EXPECT_DOUBLE_EQ (merged.startBeat, 0.0);
        EXPECT_DOUBLE_EQ (merged.lengthBeats, 8.0);
        EXPECT_FALSE (merged.offBeat);
        EXPECT_EQ (merged.spec, second.spec);
        EXPECT_EQ (merged.notes, second.notes);
        EXPECT_EQ (processor.snapshotCount(), 2);
        EXPECT_TRUE (processor.allNotesOffRequested);

        // A single slot has no neighbour to take its time.
        processor.allNotesOffRequested = false;
        const auto single = processor.progression;
        processor.mergeChord (0);
        expectUntouched (processor, single, 2);
    }
    {
        VornAudioProcessor processor;
        useSlots (processor, { 4.0, 4.0, 8.0 });
        const auto first = processor.progression[0];

        // With a left neighbour present, that one takes the time: slot 0 grows from 4 to 8 beats,
        // and the last slot stays at 8 to 16.
        processor.mergeChord (1);

        ASSERT_EQ (processor.progression.size(), 2u);
        EXPECT_EQ (processor.progression[0].spec, first.spec);
        EXPECT_EQ (processor.progression[0].notes, first.notes);
        EXPECT_TRUE (tiles (processor.progression, 16.0));
        EXPECT_DOUBLE_EQ (processor.progression[0].lengthBeats, 8.0);
    }
}

TEST (ProcessorEditing, MoveReordersAndRecomputesTheStarts)
{
    // Slots A (1.5 beats, root C), B (4, root F), C (2.5, root G).
    struct Case { int from; int to; std::vector<int> roots; std::vector<double> starts; std::vector<bool> offBeats; };
    // The destination is an insertion point counted before the slot is taken out, and is clamped
    // to 0 and the slot count. Moving 0 to 2 puts A in front of C, giving B, A, C with starts 0, 4
    // and 4 + 1.5 = 5.5; 99 means after the last slot.
    const Case cases[] {
        { 0, 2, { 5, 0, 7 }, { 0.0, 4.0, 5.5 }, { false, false, true } },
        { 2, 0, { 7, 0, 5 }, { 0.0, 2.5, 4.0 }, { false, true, false } },
        { 0, 99, { 5, 7, 0 }, { 0.0, 4.0, 6.5 }, { false, false, true } },
        { 2, -5, { 7, 0, 5 }, { 0.0, 2.5, 4.0 }, { false, true, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        VornAudioProcessor processor;
        useSlots (processor, { 1.5, 4.0, 2.5 });

        processor.moveChord (c.from, c.to);

        EXPECT_EQ (rootsOf (processor.progression), c.roots);
        // Exact comparison works because these sums of half beats have no rounding error in a
        // double.
        EXPECT_EQ (startsOf (processor.progression), c.starts);
        EXPECT_TRUE (tiles (processor.progression, 8.0));

        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (processor.progression[i].offBeat, c.offBeats[i]);
            EXPECT_FALSE (processor.progression[i].notes.empty());
        }

        EXPECT_EQ (processor.snapshotCount(), 2);
        EXPECT_TRUE (processor.allNotesOffRequested);
    }
}

TEST (ProcessorEditing, AMoveOntoItsOwnPlaceChangesNothing)
{
    // Both a slot's own index and the one after it name the place it already has: inserting slot 0
    // before slot 1, or slot 2 at the end, alters nothing.
    for (const auto& [from, to] : { std::pair { 0, 1 }, std::pair { 1, 1 }, std::pair { 0, 0 }, std::pair { 2, 3 } })
    {
        VornAudioProcessor processor;
        useSlots (processor, { 4.0, 2.0, 2.0 });
        const auto before = processor.progression;

        processor.moveChord (from, to);
        expectUntouched (processor, before, 1);
    }
}

TEST (ProcessorEditing, AMovedLockedChordKeepsItsVoicing)
{
    VornAudioProcessor processor;
    useSlots (processor, { 4.0, 4.0, 4.0 });
    processor.toggleChordLock (0);
    const auto moved = processor.progression[0];

    processor.moveChord (0, 3);

    const auto& now = processor.progression[2];
    EXPECT_EQ (now.spec, moved.spec);
    EXPECT_TRUE (now.locked);
    EXPECT_EQ (pitchesOf (now), pitchesOf (moved));
    EXPECT_DOUBLE_EQ (now.startBeat, 8.0);
}

TEST (ProcessorEditing, BoundaryMovesOnTheHalfBeatGridWithoutASnapshot)
{
    struct Case { double beat; double edge; bool offBeat; };
    // The beat is rounded to the nearest half and held between 0.5 and 7.5, so both slots keep at
    // least half a beat: 5.3 gives 5.5, while 7.9 rounds to 8.0 and is pulled back to 7.5. The
    // 1e300 cases need the limit applied before any conversion to an integer type, which could not
    // hold them.
    const Case cases[] { { 5.3, 5.5, true }, { 7.9, 7.5, true }, { 0.1, 0.5, true }, { 6.0, 6.0, false },
                         { 1.0e300, 7.5, true }, { -1.0e300, 0.5, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.beat);
        VornAudioProcessor processor;
        useSlots (processor, { 4.0, 4.0 });
        const auto before = processor.progression;

        processor.moveBoundary (0, c.beat);

        EXPECT_DOUBLE_EQ (processor.progression[0].lengthBeats, c.edge);
        EXPECT_DOUBLE_EQ (processor.progression[1].startBeat, c.edge);
        EXPECT_DOUBLE_EQ (processor.progression[1].lengthBeats, 8.0 - c.edge);
        EXPECT_EQ (processor.progression[1].offBeat, c.offBeat);
        EXPECT_EQ (processor.progression[0].notes, before[0].notes);
        EXPECT_EQ (processor.progression[1].notes, before[1].notes);
        EXPECT_EQ (processor.snapshotCount(), 1);
        EXPECT_TRUE (processor.allNotesOffRequested);
    }
}

TEST (ProcessorEditing, BoundaryThatCannotMoveChangesNothing)
{
    struct Case { std::initializer_list<double> lengths; double beat; };
    // In the last case the pair spans 0.75 beats, so leaving 0.5 on each side would need a
    // boundary at or after 0.5 and at or before 0.25.
    const Case cases[] {
        { { 4.0, 4.0 }, 4.2 },                          // snaps back onto the current boundary
        { { 4.0, 4.0 }, std::numeric_limits<double>::quiet_NaN() },
        { { 0.5, 0.25, 7.25 }, 0.6 },                   // the pair is shorter than a beat
    };

    for (const auto& c : cases)
    {
        VornAudioProcessor processor;
        useSlots (processor, c.lengths);
        const auto before = processor.progression;

        processor.moveBoundary (0, c.beat);
        expectUntouched (processor, before, 1);
    }
}

TEST (ProcessorEditing, CopiesMatchTheProgressionAndPerformance)
{
    VornAudioProcessor processor;

    EXPECT_EQ (processor.copyProgression(), processor.progression);
    EXPECT_EQ (processor.copyPhraseNotes(), processor.phraseNotes);
    EXPECT_FALSE (processor.copyPhraseNotes().empty());
}

TEST (ProcessorEditing, SuggestionsAreSevenDiatonicThenSixBorrowed)
{
    VornAudioProcessor processor;
    processor.setKey (9);

    const auto suggestions = processor.chordSuggestions();

    ASSERT_EQ (suggestions.size(), 13u);
    EXPECT_EQ (processor.chordSuggestions(), suggestions);

    for (std::size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (suggestions[i].bass, suggestions[i].root);
        EXPECT_EQ (suggestions[i].degree, static_cast<int> (i));
    }

    struct Borrowed { int root; int quality; int degree; };
    // With key 9 the roots lie 5, 8, 10, 1, 4 and 2 semitones above it, taken modulo 12: 9 + 5 =
    // 14 gives 2, 9 + 8 = 17 gives 5.
    const Borrowed borrowed[] { { 2, 15, 3 }, { 5, 7, 5 }, { 7, 16, 6 }, { 10, 7, 1 }, { 1, 9, 2 }, { 11, 16, 1 } };

    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto& spec = suggestions[7 + i];
        EXPECT_EQ (spec.root, borrowed[i].root);
        EXPECT_EQ (spec.bass, borrowed[i].root);
        EXPECT_EQ (spec.quality, borrowed[i].quality);
        EXPECT_EQ (spec.degree, borrowed[i].degree);
        EXPECT_TRUE (spec.borrowed);
    }
}

TEST (ProcessorEditing, SeventhSuggestionInCMajorIsDMinor)
{
    VornAudioProcessor processor;
    processor.setKey (0);
    processor.setScale (scaleIonian);
    processor.setMood (2);
    processor.setSpice (0.0f);

    const auto suggestions = processor.chordSuggestions();

    ASSERT_EQ (suggestions.size(), 13u);
    // The seventh degree of C major is B, pitch class 11, yet this entry has root 2 while its
    // degree stays 6. So the root cannot be worked out from the degree.
    EXPECT_EQ (suggestions[6], (ChordSpec { 2, 2, 1, 6, false }));
}

TEST (ProcessorEditing, FlatsFollowKeyAndMode)
{
    struct Case { int key; int scale; int mood; bool flats; };
    // The mode counts as well as the key: G major has one sharp, but G Dorian shares the notes of
    // F major and its B flat. With scaleAuto the mood picks the mode. Key 14 is not wrapped, as 14
    // - 12 = 2 would be D minor, which has a flat and would give true.
    const Case cases[] {
        { 5, scaleIonian, 0, true },    // F major
        { 10, scaleLydian, 0, true },   // Bb Lydian
        { 7, scaleIonian, 0, false },   // G major
        { 7, scaleDorian, 0, true },    // G Dorian
        { 4, scaleAeolian, 0, false },  // E minor
        { 0, scaleAuto, 1, true },      // Dark / Cinematic plays C minor
        { 0, scaleAuto, 0, false },     // Nostalgic / Lo-Fi plays C major
        { 14, scaleAeolian, 0, false }, // a key outside the twelve
    };

    VornAudioProcessor processor;

    for (const auto& c : cases)
    {
        processor.setKey (c.key);
        processor.setScale (c.scale);
        processor.setMood (c.mood);
        EXPECT_EQ (processor.shouldUseFlats(), c.flats) << c.key << " " << c.scale << " " << c.mood;
    }
}
