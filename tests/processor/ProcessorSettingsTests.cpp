/*
 * Checks what the processor's setters do to the stored value, the rendered phrase, the chords and
 * the snapshot count. Every test builds its own processor, calls setters on it and reads its
 * members directly, in most cases against a copy taken beforehand. One helper keeps engineMutex
 * locked on a second thread, which shows whether a call gets by without it. The other clears
 * allNotesOffRequested and reads it back later as the sign of a render, so it has to be created
 * right before the call it judges.
 */
#include "HandmadeProgression.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <thread>

using namespace Vorn;
using namespace VornTest;

namespace
{
    // Holds engineMutex on another thread, as a long audio block or edit would.
    class MutexHeldElsewhere
    {
    public:
        // The constructor returns only once the thread owns m, so the caller can count on the
        // mutex being taken from its first line on. If m is busy at that moment, construction
        // blocks until it is free.
        explicit MutexHeldElsewhere (std::mutex& m)
            : holder ([this, &m]
                      {
                          const std::lock_guard<std::mutex> lock (m);
                          std::unique_lock<std::mutex> state (stateMutex);
                          held = true;
                          changed.notify_all();
                          // The wait gives up stateMutex while it sleeps but keeps m, which is
                          // what the class is for. The predicate covers spurious wake-ups and a
                          // release that comes before the wait begins.
                          changed.wait (state, [this] { return released; });
                      })
        {
            std::unique_lock<std::mutex> state (stateMutex);
            changed.wait (state, [this] { return held; });
        }

        // Also ends the thread when a test leaves its scope early; destroying a std::thread that
        // is still joinable would terminate the program.
        ~MutexHeldElsewhere() { release(); }

        void release()
        {
            {
                // Setting the flag under stateMutex keeps it from slipping in between the holder's
                // check and its sleep, where the notification would be lost.
                const std::lock_guard<std::mutex> state (stateMutex);
                released = true;
            }
            changed.notify_all();

            // A second call finds nothing to join and does nothing, so an explicit release()
            // followed by the destructor works. After the join m is unlocked again.
            if (holder.joinable())
                holder.join();
        }

    private:
        std::mutex stateMutex;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
        // Declared last because members are initialised in declaration order and the thread uses
        // the mutex, the condition and both flags as soon as it starts.
        std::thread holder;
    };

    // True when the call returns while another thread holds engineMutex, i.e. it never locks.
    bool runsWithoutTheLock (VornAudioProcessor& processor, const std::function<void()>& call)
    {
        MutexHeldElsewhere held (processor.engineMutex);
        // The async policy forces a thread of its own. A deferred call would run only in
        // done.wait(), and wait_for would never report it as ready.
        auto done = std::async (std::launch::async, call);
        // A call that needs the lock is still blocked after two seconds and gives false; one that
        // doesn't need it returns early and costs no waiting time.
        const bool returned = done.wait_for (std::chrono::seconds (2)) == std::future_status::ready;
        // Must come before the wait below: a call blocked on engineMutex can finish only after
        // this. Waiting for it in both outcomes keeps the caller's captured references valid while
        // the call runs.
        held.release();
        done.wait();
        return returned;
    }

    // Infers a render from allNotesOffRequested, which the re-rendering setters leave true. Probes
    // on the same processor share that one flag, so creating a second probe also resets what the
    // first one reports.
    struct RenderProbe
    {
        explicit RenderProbe (VornAudioProcessor& p) : processor (p) { processor.allNotesOffRequested = false; }
        bool rendered() const { return processor.allNotesOffRequested; }
        VornAudioProcessor& processor;
    };
}

// The six setters run inside one call with the lock held elsewhere, so a single one that locked
// would fail the first expectation. The copies are compared whole: neither chords nor phrase may
// react to a harmony setting.
TEST (ProcessorSettings, HarmonySettersOnlyStore)
{
    VornAudioProcessor processor;
    const auto chords = processor.progression;
    const auto notes = processor.phraseNotes;
    RenderProbe probe (processor);

    EXPECT_TRUE (runsWithoutTheLock (processor, [&]
    {
        processor.setKey (7);
        processor.setScale (3);
        processor.setMood (9);
        processor.setPhrasing (0);
        processor.setSpice (0.9f);
        processor.setSpace (0.1f);
    }));

    EXPECT_EQ (processor.key.load(), 7);
    EXPECT_EQ (processor.scale.load(), 3);
    EXPECT_EQ (processor.mood.load(), 9);
    EXPECT_EQ (processor.phrasing.load(), 0);
    EXPECT_FLOAT_EQ (processor.spice.load(), 0.9f);
    EXPECT_FLOAT_EQ (processor.space.load(), 0.1f);
    EXPECT_EQ (processor.progression, chords);
    EXPECT_EQ (processor.phraseNotes, notes);
    EXPECT_FALSE (probe.rendered());
    // A fresh processor already holds one snapshot, so 1 means that no setter pushed another.
    EXPECT_EQ (processor.snapshotCount(), 1);
}

// The results are written on the helper's thread. Reading them afterwards is no race, because
// runsWithoutTheLock waits for the call to end before it returns.
TEST (ProcessorSettings, SuggestionsAndFlatsNeverLock)
{
    VornAudioProcessor processor;
    std::vector<ChordSpec> suggestions;
    bool flats = true;

    EXPECT_TRUE (runsWithoutTheLock (processor, [&]
    {
        suggestions = processor.chordSuggestions();
        flats = processor.shouldUseFlats();
    }));

    EXPECT_EQ (suggestions.size(), 13u);
    EXPECT_TRUE (flats); // C minor: the Auto mode of Melancholic / Ambient
}

// Values outside a range land on its nearest end: 0 to 1 for the float settings, -2 to 2 octaves,
// 20 to 999 BPM and 1 to 16 bars.
TEST (ProcessorSettings, ClampsBeforeStoring)
{
    VornAudioProcessor processor;

    processor.setSpice (4.0f);    EXPECT_FLOAT_EQ (processor.spice.load(), 1.0f);
    processor.setSpice (-1.0f);   EXPECT_FLOAT_EQ (processor.spice.load(), 0.0f);
    processor.setSpread (7.0f);   EXPECT_FLOAT_EQ (processor.spread.load(), 1.0f);
    processor.setSpread (-7.0f);  EXPECT_FLOAT_EQ (processor.spread.load(), 0.0f);
    processor.setMotion (2.0f);   EXPECT_FLOAT_EQ (processor.motion.load(), 1.0f);
    processor.setFeel (-0.5f);    EXPECT_FLOAT_EQ (processor.feel.load(), 0.0f);
    processor.setSpace (1.5f);    EXPECT_FLOAT_EQ (processor.space.load(), 1.0f);
    processor.setOctaveShift (5); EXPECT_EQ (processor.octaveShift.load(), 2);
    processor.setOctaveShift (-9); EXPECT_EQ (processor.octaveShift.load(), -2);
    processor.setBpm (10.0);      EXPECT_DOUBLE_EQ (processor.bpm.load(), 20.0);
    processor.setBpm (1.0e9);     EXPECT_DOUBLE_EQ (processor.bpm.load(), 999.0);
    // The length also reshapes the progression, so the slots must fill the clamped length: 0
    // becomes 1 bar or 4 beats, and 17 becomes 16 bars or 64 beats.
    processor.setLengthBars (0);  EXPECT_EQ (processor.lengthBars.load(), 1);
    EXPECT_TRUE (tiles (processor.progression, 4.0));
    processor.setLengthBars (17); EXPECT_EQ (processor.lengthBars.load(), 16);
    EXPECT_TRUE (tiles (processor.progression, 64.0));
}

// NaN compares false with everything, so range limits alone don't catch it. The expected numbers
// are those a fresh processor starts with: each call must leave the old value in place and render
// nothing.
TEST (ProcessorSettings, NotANumberIsIgnored)
{
    VornAudioProcessor processor;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RenderProbe probe (processor);

    processor.setSpice (nan);
    processor.setSpread (nan);
    processor.setMotion (nan);
    processor.setFeel (nan);
    processor.setSpace (nan);
    processor.setBpm (std::numeric_limits<double>::quiet_NaN());

    EXPECT_FLOAT_EQ (processor.spice.load(), 0.45f);
    EXPECT_FLOAT_EQ (processor.spread.load(), 0.4f);
    EXPECT_FLOAT_EQ (processor.motion.load(), 0.5f);
    EXPECT_FLOAT_EQ (processor.feel.load(), 0.45f);
    EXPECT_FLOAT_EQ (processor.space.load(), 0.5f);
    EXPECT_DOUBLE_EQ (processor.bpm.load(), 92.0);
    EXPECT_FALSE (probe.rendered());
}

TEST (ProcessorSettings, PerformanceSettersReRenderOnlyWhenTheValueMoved)
{
    struct Case
    {
        const char* name;
        // Runs while the lock is held elsewhere, so it has to return before the setter reaches
        // engineMutex.
        std::function<void (VornAudioProcessor&)> same;    // the stored value, or within the tolerance
        std::function<void (VornAudioProcessor&)> changed;
    };

    // The first column repeats a fresh processor's values or stays close to them: motion 0.504 is
    // 0.004 from 0.5, and tempo 92.009 is 0.009 from 92. In the clamped rows the request is cut
    // first, octave 7 to 2 and tempo 5 to 20, and still differs from the stored value, so it
    // renders.
    const Case cases[] {
        { "play style", [] (auto& p) { p.setPlayStyle (1); }, [] (auto& p) { p.setPlayStyle (3); } },
        { "arp pattern", [] (auto& p) { p.setArpPattern (0); }, [] (auto& p) { p.setArpPattern (4); } },
        { "bass style", [] (auto& p) { p.setBassStyle (0); }, [] (auto& p) { p.setBassStyle (2); } },
        { "topline", [] (auto& p) { p.setToplineMode (1); }, [] (auto& p) { p.setToplineMode (2); } },
        { "energy arc", [] (auto& p) { p.setEnergyArc (4); }, [] (auto& p) { p.setEnergyArc (1); } },
        { "octave", [] (auto& p) { p.setOctaveShift (0); }, [] (auto& p) { p.setOctaveShift (-1); } },
        { "octave clamped", [] (auto& p) { p.setOctaveShift (0); }, [] (auto& p) { p.setOctaveShift (7); } },
        { "motion", [] (auto& p) { p.setMotion (0.504f); }, [] (auto& p) { p.setMotion (0.6f); } },
        { "feel", [] (auto& p) { p.setFeel (0.454f); }, [] (auto& p) { p.setFeel (0.2f); } },
        { "tempo", [] (auto& p) { p.setBpm (92.009); }, [] (auto& p) { p.setBpm (120.0); } },
        { "tempo clamped", [] (auto& p) { p.setBpm (92.0); }, [] (auto& p) { p.setBpm (5.0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each row, so that one row's change can't shift the starting values
        // of the next.
        VornAudioProcessor processor;
        const auto chords = processor.progression;
        const auto notes = processor.phraseNotes;

        RenderProbe unchanged (processor);
        EXPECT_TRUE (runsWithoutTheLock (processor, [&] { c.same (processor); }));
        EXPECT_FALSE (unchanged.rendered());
        EXPECT_EQ (processor.phraseNotes, notes);

        // Clears the flag again for the second half. The changed call then runs directly on this
        // thread, since a render takes engineMutex and would block while another thread held it.
        RenderProbe moved (processor);
        c.changed (processor);
        EXPECT_TRUE (moved.rendered());
        EXPECT_EQ (processor.progression, chords);
        EXPECT_EQ (processor.snapshotCount(), 1);
    }
}

// Splits the setter into its two steps: the new value is visible to other threads while the render
// still waits for engineMutex.
TEST (ProcessorSettings, ASetterStoresBeforeItWaitsForTheLock)
{
    VornAudioProcessor processor;
    MutexHeldElsewhere held (processor.engineMutex);

    // Needs its own thread, because the setter blocks until the lock is released.
    auto done = std::async (std::launch::async, [&] { processor.setPlayStyle (4); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);

    // Polls for the store; the deadline ends the loop if the value never arrives, and the
    // expectation below then fails instead of the test hanging.
    while (processor.playStyle.load() != 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    EXPECT_EQ (processor.playStyle.load(), 4);
    // Still unfinished after 50 ms: the setter has stored 4 but is waiting for the lock.
    EXPECT_NE (done.wait_for (std::chrono::milliseconds (50)), std::future_status::ready);

    // Without this the wait below would never end. The flag is read only after the setter has
    // finished, so the render is complete by then.
    held.release();
    done.wait();
    EXPECT_TRUE (processor.allNotesOffRequested);
}

TEST (ProcessorSettings, PlayStyleChangesThePerformanceNotTheChords)
{
    VornAudioProcessor processor;
    const auto chords = processor.progression;
    const auto notes = processor.phraseNotes;

    processor.setPlayStyle (0);

    EXPECT_EQ (processor.progression, chords);
    EXPECT_NE (processor.phraseNotes, notes);
    // Each phrase note yields two events, its note-on and its note-off.
    EXPECT_EQ (processor.phraseEvents.size(), 2 * processor.phraseNotes.size());
}

TEST (ProcessorSettings, SpreadReVoicesWithoutChangingTheHarmony)
{
    VornAudioProcessor processor;
    const auto before = processor.progression;

    RenderProbe small (processor);
    // Only 0.002 away from the initial 0.4: the value is stored, but the chords keep their voicing
    // and nothing renders.
    processor.setSpread (0.402f);
    EXPECT_FLOAT_EQ (processor.spread.load(), 0.402f);
    EXPECT_FALSE (small.rendered());
    EXPECT_EQ (processor.progression, before);

    RenderProbe large (processor);
    processor.setSpread (1.0f);
    EXPECT_TRUE (large.rendered());
    // Stops the test on a size mismatch, since the loop below indexes both vectors.
    ASSERT_EQ (processor.progression.size(), before.size());

    bool voicingMoved = false;

    for (std::size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ (processor.progression[i].spec, before[i].spec);
        EXPECT_DOUBLE_EQ (processor.progression[i].startBeat, before[i].startBeat);
        // Collects over all slots because one chord with different pitches is enough; others may
        // keep theirs at the wider spread.
        voicingMoved = voicingMoved || pitchesOf (processor.progression[i]) != pitchesOf (before[i]);
    }

    EXPECT_TRUE (voicingMoved);
    EXPECT_EQ (processor.snapshotCount(), 1);
}

// With no chords to voice, even a move from 0.4 to 0.9 must neither render nor create a
// progression.
TEST (ProcessorSettings, SpreadOnAnEmptyProgressionOnlyStores)
{
    VornAudioProcessor processor;
    processor.progression.clear();
    RenderProbe probe (processor);

    processor.setSpread (0.9f);

    EXPECT_FLOAT_EQ (processor.spread.load(), 0.9f);
    EXPECT_TRUE (processor.progression.empty());
    EXPECT_FALSE (probe.rendered());
}

// Here the flag counts for what it asks of the sounding notes: a new preset ends them while the
// chords stay as they are.
TEST (ProcessorSettings, PresetIsStoredAndEndsTheSoundingNotes)
{
    VornAudioProcessor processor;
    const auto chords = processor.progression;
    RenderProbe probe (processor);

    processor.setPreset (3);

    EXPECT_EQ (processor.previewSynth.currentPreset(), 3);
    EXPECT_TRUE (probe.rendered());
    EXPECT_EQ (processor.progression, chords);
}

TEST (ProcessorSettings, RerollPatternAlwaysGivesANewSeedWithoutASnapshot)
{
    VornAudioProcessor processor;
    const auto chords = processor.progression;

    // Twenty rounds make a chance repeat or a zero seed more likely to show. Each seed is compared
    // with its direct predecessor only, so an older one may return.
    for (int i = 0; i < 20; ++i)
    {
        const auto before = processor.seed;
        RenderProbe probe (processor);

        processor.rerollPattern();

        EXPECT_NE (processor.seed, before);
        EXPECT_NE (processor.seed, 0u);
        EXPECT_TRUE (probe.rendered());
    }

    EXPECT_EQ (processor.progression, chords);
    EXPECT_EQ (processor.snapshotCount(), 1);
}

TEST (ProcessorSettings, ShorterLengthCutsTheSlotsAtTheNewEnd)
{
    VornAudioProcessor processor;
    // The slots start at 0, 4, 8, 12, 15, 15.95, 20 and 28 and add up to 32 beats, the full 8
    // bars.
    useSlots (processor, { 4.0, 4.0, 4.0, 3.0, 0.95, 4.05, 8.0, 4.0 }); // slot 5 starts at 15.95
    const auto before = processor.progression;

    processor.setLengthBars (4);

    // Slots starting before 15.9 beats stay; slot 4 [15, 15.95) is the last and reaches to 16.
    ASSERT_EQ (processor.progression.size(), 5u);
    EXPECT_TRUE (tiles (processor.progression, 16.0));
    EXPECT_DOUBLE_EQ (processor.progression[4].lengthBeats, 1.0);

    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (processor.progression[i].spec, before[i].spec);
        EXPECT_EQ (processor.progression[i].notes, before[i].notes);
    }

    // Unlike the other setters tested here, a changed length pushes a snapshot, and that snapshot
    // already carries the new length.
    EXPECT_EQ (processor.snapshotCount(), 2);
    EXPECT_EQ (processor.snapshots.back().lengthBars, 4);
}

TEST (ProcessorSettings, ShorterLengthCutsASlotReachingPastTheEnd)
{
    VornAudioProcessor processor;
    // The slots cover 0 to 12, 12 to 20 and 20 to 32. The new end at beat 16 falls inside the
    // second, which shrinks from 8 beats to 4, and the third goes.
    useSlots (processor, { 12.0, 8.0, 12.0 });

    processor.setLengthBars (4);

    ASSERT_EQ (processor.progression.size(), 2u);
    EXPECT_TRUE (tiles (processor.progression, 16.0));
    EXPECT_DOUBLE_EQ (processor.progression[1].lengthBeats, 4.0);
}

TEST (ProcessorSettings, OneMoreBarAddsOneSlotAndKeepsTheOldVoicing)
{
    VornAudioProcessor processor;
    // A locked slot among the old ones shows that the lock survives the extension and isn't passed
    // on to the added slot.
    processor.toggleChordLock (1);
    const auto before = processor.progression;

    processor.setLengthBars (9);

    ASSERT_EQ (processor.progression.size(), before.size() + 1);
    EXPECT_TRUE (tiles (processor.progression, 36.0));

    for (std::size_t i = 0; i < before.size(); ++i)
    {
        const auto& now = processor.progression[i];
        EXPECT_EQ (now.spec, before[i].spec);
        EXPECT_EQ (now.locked, before[i].locked);
        EXPECT_DOUBLE_EQ (now.startBeat, before[i].startBeat);
        EXPECT_EQ (pitchesOf (now), pitchesOf (before[i]));
    }

    const auto& added = processor.progression.back();
    // The old 8 bars end at beat 32, so the ninth bar becomes a single slot from 32 to 36.
    EXPECT_DOUBLE_EQ (added.startBeat, 32.0);
    EXPECT_DOUBLE_EQ (added.lengthBeats, 4.0);
    EXPECT_FALSE (added.locked);
    EXPECT_FALSE (added.offBeat);
    EXPECT_FALSE (added.approach);
    EXPECT_FALSE (added.notes.empty());
    EXPECT_EQ (processor.snapshotCount(), 2);
}

TEST (ProcessorSettings, SeveralMoreBarsKeepTheOldSlotsAndFillTheNewOnes)
{
    VornAudioProcessor processor;
    processor.toggleChordLock (0);
    const auto before = processor.progression;

    processor.setLengthBars (12);

    // How many slots fill beats 32 to 48 is left open; the loops below need only that there are
    // some and that the old ones keep their indices.
    ASSERT_GT (processor.progression.size(), before.size());
    EXPECT_TRUE (tiles (processor.progression, 48.0));

    for (std::size_t i = 0; i < before.size(); ++i)
    {
        const auto& now = processor.progression[i];
        EXPECT_EQ (now.spec, before[i].spec);
        EXPECT_EQ (now.locked, before[i].locked);
        EXPECT_EQ (pitchesOf (now), pitchesOf (before[i]));
    }

    for (std::size_t i = before.size(); i < processor.progression.size(); ++i)
    {
        EXPECT_GE (processor.progression[i].startBeat, 32.0);
        EXPECT_FALSE (processor.progression[i].locked);
        EXPECT_FALSE (processor.progression[i].notes.empty());
    }
}

// A fresh processor is 8 bars long, so this request returns before the lock, with no render and no
// snapshot.
TEST (ProcessorSettings, TheSameLengthPushesNothing)
{
    VornAudioProcessor processor;
    RenderProbe probe (processor);

    EXPECT_TRUE (runsWithoutTheLock (processor, [&] { processor.setLengthBars (8); }));
    EXPECT_FALSE (probe.rendered());
    EXPECT_EQ (processor.snapshotCount(), 1);
}

// There is no old slot to extend, so the whole 3 bars, 12 beats, are filled with voiced chords and
// stored as one new snapshot.
TEST (ProcessorSettings, ALengthForAnEmptyProgressionGeneratesOne)
{
    VornAudioProcessor processor;
    processor.progression.clear();

    processor.setLengthBars (3);

    EXPECT_TRUE (tiles (processor.progression, 12.0));

    for (const auto& chord : processor.progression)
        EXPECT_FALSE (chord.notes.empty());

    EXPECT_EQ (processor.snapshotCount(), 2);
}
