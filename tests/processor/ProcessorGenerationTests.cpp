/*
 * Covers the generation and mutation of whole progressions and the snapshot history behind them. A
 * generation fills the slots from a seed, renders the phrase notes and events over them and pushes
 * chords, length and seed as a snapshot; stepping through the history restores these three and
 * renders the phrase again. Several tests compare against a fresh instance, whose constructor has
 * already generated with seed 1337 and pushed the first entry. Seed 0 asks for a random one, so
 * tests that pass it compare states instead of expecting fixed chords.
 */
#include "HandmadeProgression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Vorn;
using namespace VornTest;

TEST (ProcessorGeneration, NewInstanceHasEightBarsItsPerformanceAndOneSnapshot)
{
    VornAudioProcessor processor;

    // Eight bars of four beats give 32.
    EXPECT_TRUE (tiles (processor.progression, 32.0));

    for (const auto& chord : processor.progression)
        EXPECT_FALSE (chord.notes.empty());

    EXPECT_FALSE (processor.phraseNotes.empty());
    // Two events per note; a lost partner would make the count fall short.
    EXPECT_EQ (processor.phraseEvents.size(), 2 * processor.phraseNotes.size());
    EXPECT_EQ (processor.seed, 1337u);

    EXPECT_EQ (processor.snapshotCount(), 1);
    // The position counts from 1, so 1 of 1 is both the oldest and the newest entry and neither
    // step is possible.
    EXPECT_EQ (processor.snapshotPosition(), 1);
    EXPECT_FALSE (processor.canGoBack());
    EXPECT_FALSE (processor.canGoForward());

    ASSERT_EQ (processor.snapshots.size(), 1u);
    EXPECT_EQ (processor.snapshots[0].chords, processor.progression);
    EXPECT_EQ (processor.snapshots[0].lengthBars, 8);
    EXPECT_EQ (processor.snapshots[0].seed, 1337u);
}

TEST (ProcessorGeneration, TwoNewInstancesAreIdentical)
{
    VornAudioProcessor first;
    VornAudioProcessor second;

    EXPECT_EQ (first.progression, second.progression);
    EXPECT_EQ (first.phraseNotes, second.phraseNotes);
    EXPECT_TRUE (sameEvents (first.phraseEvents, second.phraseEvents));
}

TEST (ProcessorGeneration, AFixedSeedGivesTheSameProgressionAndPerformance)
{
    VornAudioProcessor fresh;
    VornAudioProcessor processor;

    // A random run first, so the seeded run below starts from different chords and would show any
    // influence they had.
    processor.generateProgression (0);
    processor.generateProgression (1337);
    const auto firstRun = processor.progression;
    const auto firstEvents = processor.phraseEvents;

    processor.generateProgression (1337);

    EXPECT_EQ (processor.progression, firstRun);
    EXPECT_TRUE (sameEvents (processor.phraseEvents, firstEvents));
    // Without locks the previous progression plays no part: seed 1337 gives the constructor's result.
    EXPECT_EQ (processor.progression, fresh.progression);
    EXPECT_TRUE (sameEvents (processor.phraseEvents, fresh.phraseEvents));
    EXPECT_EQ (processor.seed, 1337u);
}

TEST (ProcessorGeneration, SeedZeroDrawsANonZeroPerformanceSeed)
{
    VornAudioProcessor processor;

    for (int i = 0; i < 5; ++i)
    {
        processor.generateProgression (0);
        // 0 is the request for a random seed, so it must not turn up as a stored one: a restored
        // phrase is rendered from the stored value.
        EXPECT_NE (processor.seed, 0u);
        EXPECT_EQ (processor.snapshots.back().seed, processor.seed);
        EXPECT_TRUE (tiles (processor.progression, 32.0));
    }

    EXPECT_NE (VornAudioProcessor::drawSeed(), 0u);
}

TEST (ProcessorGeneration, SettingsRecordReadsTheCurrentAtomics)
{
    VornAudioProcessor processor;
    // Writing the atomics directly avoids setters such as setLengthBars, which generates a new
    // progression. The seed comes from the argument, not from the processor's own 1337.
    processor.key.exchange (9);
    processor.scale.exchange (3);
    processor.mood.exchange (11);
    processor.phrasing.exchange (1);
    processor.spice.exchange (0.7f);
    processor.spread.exchange (0.2f);
    processor.lengthBars.exchange (5);
    processor.bpm.exchange (128.0);

    const auto settings = processor.makeGenerationSettings (42);

    EXPECT_EQ (settings.key, 9);
    EXPECT_EQ (settings.scale, 3);
    EXPECT_EQ (settings.mood, 11);
    EXPECT_EQ (settings.phrasing, 1);
    EXPECT_FLOAT_EQ (settings.spice, 0.7f);
    EXPECT_FLOAT_EQ (settings.spread, 0.2f);
    EXPECT_EQ (settings.lengthBars, 5);
    EXPECT_DOUBLE_EQ (settings.bpm, 128.0);
    EXPECT_EQ (settings.seed, 42u);
}

TEST (ProcessorGeneration, HistoryKeepsTheNewestThirtyEntries)
{
    VornAudioProcessor processor;
    const auto constructed = processor.progression;

    // The constructor's entry and 31 more make 32, so the two oldest fall out, the constructor's
    // among them.
    for (int i = 0; i < 31; ++i)
        processor.generateProgression (0);

    EXPECT_EQ (processor.snapshotCount(), 30);
    EXPECT_EQ (processor.snapshotPosition(), 30);
    EXPECT_TRUE (processor.canGoBack());
    EXPECT_FALSE (processor.canGoForward());

    // From position 30, 29 steps reach the oldest entry; the other 11 must be ignored.
    for (int i = 0; i < 40; ++i)
        processor.previousSnapshot();

    EXPECT_EQ (processor.snapshotPosition(), 1);
    EXPECT_FALSE (processor.canGoBack());
    EXPECT_TRUE (processor.canGoForward());
    EXPECT_NE (processor.progression, constructed);
    EXPECT_EQ (processor.progression, processor.snapshots.front().chords);
}

TEST (ProcessorGeneration, APushAfterSteppingBackDropsTheRedoTail)
{
    VornAudioProcessor processor;

    for (int i = 0; i < 3; ++i)
        processor.generateProgression (0);

    ASSERT_EQ (processor.snapshotCount(), 4);
    const auto first = processor.snapshots[0].chords;
    const auto second = processor.snapshots[1].chords;

    // Two steps from position 4 lead to 2. The push then discards entries 3 and 4 and adds its own
    // as the third, hence a count of 3 and not 5.
    processor.previousSnapshot();
    processor.previousSnapshot();
    EXPECT_EQ (processor.snapshotPosition(), 2);
    EXPECT_TRUE (processor.canGoForward());

    processor.mutateProgression();

    EXPECT_EQ (processor.snapshotCount(), 3);
    EXPECT_EQ (processor.snapshotPosition(), 3);
    EXPECT_FALSE (processor.canGoForward());
    EXPECT_EQ (processor.snapshots[0].chords, first);
    EXPECT_EQ (processor.snapshots[1].chords, second);
    EXPECT_EQ (processor.snapshots[2].chords, processor.progression);
    EXPECT_EQ (processor.snapshots[2].seed, processor.seed);
}

TEST (ProcessorGeneration, StepsRestoreChordsLengthAndSeed)
{
    VornAudioProcessor fresh;
    VornAudioProcessor processor;
    processor.generateProgression (0);
    const auto generated = processor.progression;
    const auto generatedSeed = processor.seed;

    processor.previousSnapshot();
    EXPECT_EQ (processor.progression, fresh.progression);
    EXPECT_EQ (processor.seed, 1337u);
    // With the other settings unchanged, the same chords, length and seed must render the same
    // events as the constructor did.
    EXPECT_TRUE (sameEvents (processor.phraseEvents, fresh.phraseEvents));
    EXPECT_TRUE (processor.allNotesOffRequested);
    EXPECT_EQ (processor.snapshotCount(), 2);

    processor.nextSnapshot();
    EXPECT_EQ (processor.progression, generated);
    EXPECT_EQ (processor.seed, generatedSeed);
    EXPECT_EQ (processor.snapshotPosition(), 2);
}

TEST (ProcessorGeneration, StepsPastEitherEndChangeNothing)
{
    VornAudioProcessor processor;
    const auto before = processor.progression;

    // Lowered by hand so that a step which does something would be seen raising it again.
    processor.allNotesOffRequested = false;
    processor.previousSnapshot();
    processor.nextSnapshot();

    EXPECT_EQ (processor.progression, before);
    EXPECT_EQ (processor.snapshotPosition(), 1);
    EXPECT_FALSE (processor.allNotesOffRequested);
}

TEST (ProcessorGeneration, SteppingBackOverALengthChangeRestoresTheLength)
{
    VornAudioProcessor processor;
    // Changing the length generates a new progression and pushes it, so the step back leads to the
    // constructor's eight bars.
    processor.setLengthBars (4);
    ASSERT_EQ (processor.lengthBars.load(), 4);
    ASSERT_TRUE (tiles (processor.progression, 16.0));

    processor.previousSnapshot();

    EXPECT_EQ (processor.lengthBars.load(), 8);
    EXPECT_TRUE (tiles (processor.progression, 32.0));

    // The performance was rendered over the restored eight-bar loop.
    double lastBeat = 0.0;

    for (const auto& event : processor.phraseEvents)
        lastBeat = std::max (lastBeat, event.beat);

    // A last event after beat 16 rules out a phrase rendered for the four bars just left.
    EXPECT_GT (lastBeat, 16.0);
    EXPECT_LT (lastBeat, 32.0);
}

TEST (ProcessorGeneration, AStepBringsBackTheStateOfThePushNotLaterChanges)
{
    VornAudioProcessor processor;
    processor.generateProgression (0);
    const auto pushed = processor.snapshots.back().chords;
    ASSERT_GE (pushed.size(), 2u);

    // A boundary move pushes nothing, so the change exists in the live progression alone and is
    // lost as soon as a step replaces it.
    processor.moveBoundary (0, pushed[1].startBeat - 0.5);
    // Without a real difference here the final check would pass without proving anything.
    ASSERT_NE (processor.progression, pushed);

    processor.previousSnapshot();
    processor.nextSnapshot();

    EXPECT_EQ (processor.progression, pushed);
}

TEST (ProcessorGeneration, MutateChangesUnlockedSlotsAndPushes)
{
    VornAudioProcessor processor;
    processor.toggleChordLock (0);
    processor.toggleChordLock (2);
    const auto before = processor.progression;
    const auto oldSeed = processor.seed;

    processor.mutateProgression();

    ASSERT_EQ (processor.progression.size(), before.size());
    EXPECT_EQ (processor.snapshotCount(), 2);
    EXPECT_NE (processor.seed, oldSeed);
    EXPECT_NE (processor.seed, 0u);

    int changed = 0;

    for (std::size_t i = 0; i < before.size(); ++i)
    {
        const auto& now = processor.progression[i];
        EXPECT_DOUBLE_EQ (now.startBeat, before[i].startBeat);
        EXPECT_DOUBLE_EQ (now.lengthBeats, before[i].lengthBeats);
        EXPECT_FALSE (now.notes.empty());

        // Only specs are counted; a slot that was merely voiced anew is not a change.
        if (now.spec != before[i].spec)
            ++changed;
    }

    EXPECT_GE (changed, 1);
    EXPECT_LE (changed, 3);

    for (std::size_t locked : { 0u, 2u })
    {
        EXPECT_TRUE (processor.progression[locked].locked);
        EXPECT_EQ (processor.progression[locked].spec, before[locked].spec);
        EXPECT_EQ (pitchesOf (processor.progression[locked]), pitchesOf (before[locked]));
    }
}

TEST (ProcessorGeneration, MutateOnAnEmptyProgressionDoesNothing)
{
    VornAudioProcessor processor;
    processor.progression.clear();
    processor.allNotesOffRequested = false;

    processor.mutateProgression();

    EXPECT_TRUE (processor.progression.empty());
    // The seed staying at 1337 shows that the call returns without storing a new one.
    EXPECT_EQ (processor.seed, 1337u);
    EXPECT_EQ (processor.snapshotCount(), 1);
    EXPECT_FALSE (processor.allNotesOffRequested);
}

TEST (ProcessorGeneration, PushingAnEmptyProgressionAddsNothing)
{
    VornAudioProcessor processor;
    processor.progression.clear();

    {
        // pushSnapshot runs with engineMutex held by its caller and cannot lock it itself, as
        // std::mutex is not recursive. The braces release it before the accessors are called.
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.pushSnapshot();
    }

    EXPECT_EQ (processor.snapshotCount(), 1);
    EXPECT_EQ (processor.snapshotPosition(), 1);
}

TEST (ProcessorGeneration, GenerateKeepsLockedSlotsAndTheirRestoredEntriesKeepTheLocks)
{
    VornAudioProcessor processor;
    processor.toggleChordLock (1);
    processor.toggleChordLock (3);
    const auto before = processor.progression;

    processor.generateProgression (0);

    for (std::size_t slot : { 1u, 3u })
    {
        const auto& kept = before[slot];
        // Slots are found by their start beat, because the unlocked ones around them are generated
        // anew and may differ in number, which shifts the indices.
        const auto found = std::find_if (processor.progression.begin(), processor.progression.end(),
                                         [&] (const Chord& c) { return std::abs (c.startBeat - kept.startBeat) < 1e-12; });
        ASSERT_NE (found, processor.progression.end());
        EXPECT_TRUE (found->locked);
        EXPECT_EQ (found->spec, kept.spec);
        EXPECT_DOUBLE_EQ (found->lengthBeats, kept.lengthBeats);
        EXPECT_EQ (pitchesOf (*found), pitchesOf (kept));
    }

    EXPECT_TRUE (tiles (processor.progression, 32.0));

    // The constructor's entry was pushed before the locks were set.
    processor.previousSnapshot();
    for (const auto& chord : processor.progression)
        EXPECT_FALSE (chord.locked);

    // The lock flags are stored with the chords, so a step forward brings back exactly the two set
    // before the generation.
    processor.nextSnapshot();
    EXPECT_EQ (std::count_if (processor.progression.begin(), processor.progression.end(),
                              [] (const Chord& c) { return c.locked; }),
               2);
}
