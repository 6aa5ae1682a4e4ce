// Calls that an editor or a host may make with values the processor cannot act on: they change nothing
// or are limited, and the processor goes on generating, playing and saving.
#include "HandmadeProgression.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

using namespace Vorn;
using namespace VornTest;

namespace
{
    constexpr double hostRate = 48000.0;
    constexpr int hostBlock = 512;
    // 94 blocks of 512 samples are 48128 samples, or 1.0027 s at 48 kHz. One block fewer is only
    // 0.992 s, which would fail the check further down that more than 1.0 s has been recorded.
    constexpr int oneSecondOfBlocks = 94; // a little over a second: every ring and hold has run out

    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr float infinityF = std::numeric_limits<float>::infinity();
    constexpr float notANumberF = std::numeric_limits<float>::quiet_NaN();

    // Everything an ignored call could disturb, read under the lock.
    struct Observed
    {
        std::vector<Chord> progression;
        std::vector<PhraseEvent> events;
        std::size_t snapshots = 0;
        int snapshotIndex = 0;
        std::uint32_t seed = 0;
        int lengthBars = 0;
        bool allNotesOffRequested = false;
        bool previewStartRequested = false;
        bool previewReleaseRequested = false;
        bool previewSustained = false;
        bool auditionLooping = false;
        bool auditionNotesOffRequested = false;
        int auditionSlot = 0;
        int auditionChordIndex = 0;
        bool playing = false;
        int queuedChordIndex = 0;
        double playPositionBeats = 0.0;
        int currentChordIndex = 0;
    };

    // Copies all the fields under one lock, so they belong to the same moment. The mutex is not
    // recursive, so the caller must not hold it. The braces fill Observed by position: a reordered
    // field would land in a neighbour of the same type without an error.
    Observed observe (VornAudioProcessor& p)
    {
        const std::lock_guard<std::mutex> lock (p.engineMutex);
        return { p.progression, p.phraseEvents, p.snapshots.size(), p.snapshotIndex, p.seed, p.lengthBars.load(),
                 p.allNotesOffRequested, p.previewStartRequested, p.previewReleaseRequested, p.previewSustained,
                 p.auditionLooping, p.auditionNotesOffRequested, p.auditionSlot, p.auditionChordIndex.load(),
                 p.playing.load(), p.queuedChordIndex.load(), p.playPositionBeats, p.currentChordIndex.load() };
    }

    // Compares with EXPECT rather than ASSERT, so one run reports every field that differs. A new
    // field has to be added to Observed, to observe and here; if it is left out here, a change in
    // it goes unnoticed.
    void expectSame (const Observed& a, const Observed& b)
    {
        EXPECT_EQ (a.progression, b.progression);
        EXPECT_TRUE (sameEvents (a.events, b.events));
        EXPECT_EQ (a.snapshots, b.snapshots);
        EXPECT_EQ (a.snapshotIndex, b.snapshotIndex);
        EXPECT_EQ (a.seed, b.seed);
        EXPECT_EQ (a.lengthBars, b.lengthBars);
        EXPECT_EQ (a.allNotesOffRequested, b.allNotesOffRequested);
        EXPECT_EQ (a.previewStartRequested, b.previewStartRequested);
        EXPECT_EQ (a.previewReleaseRequested, b.previewReleaseRequested);
        EXPECT_EQ (a.previewSustained, b.previewSustained);
        EXPECT_EQ (a.auditionLooping, b.auditionLooping);
        EXPECT_EQ (a.auditionNotesOffRequested, b.auditionNotesOffRequested);
        EXPECT_EQ (a.auditionSlot, b.auditionSlot);
        EXPECT_EQ (a.auditionChordIndex, b.auditionChordIndex);
        EXPECT_EQ (a.playing, b.playing);
        EXPECT_EQ (a.queuedChordIndex, b.queuedChordIndex);
        EXPECT_DOUBLE_EQ (a.playPositionBeats, b.playPositionBeats);
        EXPECT_EQ (a.currentChordIndex, b.currentChordIndex);
    }

    // Clears the vector directly instead of through an operation, so the history gets no entry for
    // it. The phrase is rebuilt under the same lock, so that no block can play events of slots
    // that are gone.
    void emptyTheProgression (VornAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.progression.clear();
        processor.rebuildPhrase();
    }

    int noteOnsIn (const std::vector<SentEvent>& events)
    {
        int count = 0;

        for (const auto& e : events)
            count += e.isNoteOn ? 1 : 0;

        return count;
    }

    // Pitches left sounding at the end of the events; a note-off ends its pitch whichever source started it.
    int stillSounding (const std::vector<SentEvent>& events)
    {
        // One flag per MIDI pitch, so a pitch must lie in 0 to 127. The last event of a pitch
        // decides: on 60, on 60, off 60 counts as silent. Events must therefore come in time
        // order, and a note split over two runs needs both runs joined first.
        bool sounding[128] {};

        for (const auto& e : events)
            sounding[e.pitch] = e.isNoteOn;

        return static_cast<int> (std::count (std::begin (sounding), std::end (sounding), true));
    }

    void expectOnChannelOne (const std::vector<SentEvent>& events)
    {
        for (const auto& e : events)
            EXPECT_EQ (e.channel, 1) << e;
    }

    // After the bad calls the processor still generates, plays, auditions and saves.
    void expectStillWorks (VornAudioProcessor& processor)
    {
        // Read before generating, because the new progression adds a history entry. The history
        // holds at most 30: a count of 4 becomes 5, while a full one stays at min (31, 30) = 30.
        const int count = processor.snapshotCount();
        processor.generateProgression (0);
        const auto chords = processor.copyProgression();
        // The length is stored in bars and slots are measured in beats, four to the bar, so 4 bars
        // must be covered up to beat 16 without a gap or overlap.
        EXPECT_TRUE (tiles (chords, processor.lengthBars.load() * 4.0));
        EXPECT_EQ (processor.snapshotCount(), std::min (count + 1, 30));

        TestHost host (processor, hostRate, hostBlock);
        // What these two blocks send is dropped, so notes left over from the calls before do not
        // count as playback.
        host.blocks (2);
        processor.setPlaying (true);
        const auto played = host.blocks (oneSecondOfBlocks);
        processor.setPlaying (false);
        EXPECT_GT (noteOnsIn (played), 0);
        expectOnChannelOne (played);

        // Playback has been stopped by now, so the loop cannot supply the note-ons expected from
        // these ten blocks, about 107 ms.
        processor.startChordAudition (0);
        const auto auditioned = host.blocks (10);
        processor.stopChordAudition (false);
        EXPECT_GT (noteOnsIn (auditioned), 0);

        // A round trip through a second processor. The restored slots need only fill the same
        // length; their chords are not compared with the saved ones.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        VornAudioProcessor restored;
        restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (restored.lengthBars.load(), processor.lengthBars.load());
        EXPECT_TRUE (tiles (restored.copyProgression(), restored.lengthBars.load() * 4.0));
    }

    using Call = std::function<void (VornAudioProcessor&, int)>;

    // One row of the table below. Rows are filled by position and may leave off the tail, which
    // then takes the defaults; a row that sets only whilePlaying still has to spell out the two
    // members before it.
    struct IndexCase
    {
        const char* name;
        Call call;
        int firstOutside = 3; // of three slots
        bool heldChordStyle = false;
        bool whilePlaying = false;
    };
}

TEST (BadInput, SlotIndicesOutsideTheProgressionChangeNothing)
{
    const IndexCase cases[] {
        { "toggleChordLock", [] (auto& p, int i) { p.toggleChordLock (i); } },
        { "rerollChordAt", [] (auto& p, int i) { p.rerollChordAt (i); } },
        { "replaceChord", [] (auto& p, int i) { p.replaceChord (i, { 2, 2, 1, 1, false }, true); } },
        { "splitChord", [] (auto& p, int i) { p.splitChord (i); } },
        { "mergeChord", [] (auto& p, int i) { p.mergeChord (i); } },
        { "moveChord", [] (auto& p, int i) { p.moveChord (i, 1); } },
        // The last slot has no right neighbour, so its boundary is outside as well.
        { "moveBoundary", [] (auto& p, int i) { p.moveBoundary (i, 5.0); }, 2 },
        { "startChordAudition, looped span", [] (auto& p, int i) { p.startChordAudition (i); } },
        { "startChordAudition, held chord", [] (auto& p, int i) { p.startChordAudition (i); }, 3, true },
        { "jumpToChord, stopped", [] (auto& p, int i) { p.jumpToChord (i); } },
        { "jumpToChord, playing", [] (auto& p, int i) { p.jumpToChord (i); }, 3, false, true },
    };

    for (const auto& c : cases)
    {
        // The near values catch a bound that is off by one. INT_MAX and INT_MIN catch a check that
        // first computes slot + 1 or slot - 1, which would overflow. For moveBoundary the series
        // starts at 2 instead of 3.
        for (int slot : { -1, c.firstOutside, c.firstOutside + 1, 1000, INT_MIN, INT_MAX })
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (slot));
            // A fresh processor for each pair of call and slot, so that an earlier call cannot
            // hide or cause a change.
            VornAudioProcessor processor;
            useSlots (processor, { 4.0, 2.0, 2.0 });

            // With this style an audition holds the chord instead of looping its span, so
            // startChordAudition is tried on both of its paths.
            if (c.heldChordStyle)
                usePlainSustainStyle (processor);

            TestHost host (processor, hostRate, hostBlock);

            if (c.whilePlaying)
            {
                // The block lets playback get under way before the state is read, so the jump
                // meets a running transport.
                processor.setPlaying (true);
                host.block();
            }

            // No block runs between the two observations. The play position therefore stands still
            // even while playing, and a difference can only come from the call.
            const auto before = observe (processor);
            c.call (processor, slot);
            expectSame (before, observe (processor));

            // Nothing to sound either: no audition, no preview, no playback that was not running.
            const auto events = host.blocks (4);
            // While playing, the loop sends its own notes, so silence can be demanded only of the
            // stopped cases.
            EXPECT_TRUE (c.whilePlaying || events.empty());
            EXPECT_FALSE (processor.auditionLooping);
            EXPECT_TRUE (processor.previewSounding.empty());
        }
    }

    // The loop gives each processor one bad call. Here three follow one another on the same
    // processor, which then has to pass the full working check.
    VornAudioProcessor processor;
    useSlots (processor, { 4.0, 2.0, 2.0 });
    processor.startChordAudition (INT_MAX);
    processor.jumpToChord (INT_MIN);
    processor.mergeChord (-1);
    expectStillWorks (processor);
}

TEST (BadInput, DestinationsAndBeatsOutsideTheProgressionAreLimited)
{
    // Applies one edit to the slots [0, 4), [4, 6) and [6, 8) and returns the roots in their new
    // order, starting from 0, 5, 7. It also checks that the slots still fill all 8 beats, since a
    // move changes start beats as well as order.
    const auto rootsAfter = [] (const std::function<void (VornAudioProcessor&)>& edit)
    {
        VornAudioProcessor processor;
        useSlots (processor, { 4.0, 2.0, 2.0 }); // roots C, F, G
        edit (processor);
        std::vector<int> roots;

        for (const auto& chord : processor.progression)
            roots.push_back (chord.spec.root);

        EXPECT_TRUE (tiles (processor.progression, 8.0));
        return roots;
    };

    // A destination far before the first slot is the front; far past the last one is the end.
    EXPECT_EQ (rootsAfter ([] (auto& p) { p.moveChord (2, INT_MIN); }), (std::vector<int> { 7, 0, 5 }));
    EXPECT_EQ (rootsAfter ([] (auto& p) { p.moveChord (0, INT_MAX); }), (std::vector<int> { 5, 7, 0 }));
    // The first slot moved before the front is already where the limit puts it, so the order stays
    // 0, 5, 7.
    EXPECT_EQ (rootsAfter ([] (auto& p) { p.moveChord (0, -5); }), (std::vector<int> { 0, 5, 7 }));

    // The boundary between [0, 4) and [4, 6) stops half a beat inside the pair, however far the drag went.
    const std::pair<double, double> drags[] { { infinity, 5.5 }, { -infinity, 0.5 }, { DBL_MAX, 5.5 },
                                              { -DBL_MAX, 0.5 }, { notANumber, 4.0 } };

    // The first two slots together span beats 0 to 6, so the boundary may lie from 0.5 to 5.5.
    // Not-a-number compares false with both limits and has no nearest end; the boundary then stays
    // at 4.
    for (const auto& [beat, expected] : drags)
    {
        SCOPED_TRACE (beat);
        VornAudioProcessor processor;
        useSlots (processor, { 4.0, 2.0, 2.0 });
        processor.moveBoundary (0, beat);
        // The start of the second slot is the boundary that was dragged.
        EXPECT_DOUBLE_EQ (processor.progression[1].startBeat, expected);
        EXPECT_TRUE (tiles (processor.progression, 8.0));
        EXPECT_EQ (processor.snapshotCount(), 1);
    }
}

TEST (BadInput, AnEmptyProgressionLeavesEveryOperationHarmless)
{
    VornAudioProcessor processor;
    TestHost host (processor, hostRate, hostBlock);
    emptyTheProgression (processor);
    EXPECT_TRUE (processor.phraseNotes.empty());
    EXPECT_TRUE (processor.phraseEvents.empty());
    // The audio side has to get through a block with an empty phrase before any operation is tried
    // on it.
    host.block();

    // No slot to act on, no harmony to mutate, no step to take in a history of one.
    const std::pair<const char*, std::function<void()>> ignored[] {
        { "toggleChordLock", [&] { processor.toggleChordLock (0); } },
        { "rerollChordAt", [&] { processor.rerollChordAt (0); } },
        { "replaceChord", [&] { processor.replaceChord (0, { 4, 4, 2, 2, false }, true); } },
        { "splitChord", [&] { processor.splitChord (0); } },
        { "mergeChord", [&] { processor.mergeChord (0); } },
        { "moveChord", [&] { processor.moveChord (0, 1); } },
        { "moveBoundary", [&] { processor.moveBoundary (0, 1.0); } },
        { "startChordAudition", [&] { processor.startChordAudition (0); } },
        { "jumpToChord", [&] { processor.jumpToChord (0); } },
        { "mutateProgression", [&] { processor.mutateProgression(); } },
        { "previousSnapshot", [&] { processor.previousSnapshot(); } },
        { "nextSnapshot", [&] { processor.nextSnapshot(); } },
        { "setSpread", [&] { processor.setSpread (0.95f); } },
    };

    // The state is read anew before each call, so a failure points at the call in the trace.
    // Observed holds no spread, so for setSpread this proves only that progression, phrase,
    // history and requests stay as they were, not that the setting is refused.
    for (const auto& [name, call] : ignored)
    {
        SCOPED_TRACE (name);
        const auto before = observe (processor);
        call();
        expectSame (before, observe (processor));
    }

    // Settings that re-render render an empty phrase.
    processor.setPlayStyle (4);
    processor.setArpPattern (3);
    processor.setBassStyle (2);
    processor.setToplineMode (3);
    processor.setEnergyArc (1);
    processor.setMotion (0.9f);
    processor.setFeel (0.1f);
    processor.setOctaveShift (2);
    processor.setBpm (140.0);
    processor.setPreset (2);
    processor.rerollPattern();
    // No audition is running, as the start above was ignored. Both kinds of release must cope with
    // having nothing to end.
    processor.stopChordAudition (true);
    processor.stopChordAudition (false);
    EXPECT_TRUE (processor.copyProgression().empty());
    EXPECT_TRUE (processor.copyPhraseNotes().empty());
    EXPECT_TRUE (processor.phraseEvents.empty());
    // The suggestions do not come from the slots, so the full list of 13 is there even without a
    // progression.
    EXPECT_EQ (processor.chordSuggestions().size(), 13u);
    // None of the settings above may add a history entry. Positions count from 1, so a history of
    // one entry stands at 1 of 1 with no step either way.
    EXPECT_EQ (processor.snapshotCount(), 1);
    EXPECT_EQ (processor.snapshotPosition(), 1);
    EXPECT_FALSE (processor.canGoBack());
    EXPECT_FALSE (processor.canGoForward());

    // Playback over nothing sends nothing and keeps the transport running; a take of it stays empty.
    processor.setPlaying (true);
    processor.toggleRecording();
    EXPECT_EQ (processor.recordState.load(), recordRecording);
    // Recorded time follows the blocks, not the notes: 1.0027 s go by in silence, which the check
    // below on the recorded seconds relies on.
    EXPECT_TRUE (host.blocks (oneSecondOfBlocks).empty());
    EXPECT_TRUE (processor.playing.load());
    EXPECT_GT (processor.recordedSeconds.load(), 1.0);
    processor.toggleRecording();
    // A recording without notes is not kept as a take, yet its length is reported as 1 bar, not 0.
    EXPECT_FALSE (processor.hasTake.load());
    EXPECT_TRUE (processor.getTake().empty());
    EXPECT_EQ (processor.takeBars(), 1);
    processor.setPlaying (false);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);

    expectStillWorks (processor);
}

TEST (BadInput, AuditionedSlotThatVanishesSoundsNothingMore)
{
    // A way to make slot 5 disappear while it is being auditioned. The preparation is separate
    // because it must be done before the audition starts, and the removal must come after.
    struct Vanish
    {
        const char* name;
        std::function<void (VornAudioProcessor&)> before; // run before the audition starts
        std::function<void (VornAudioProcessor&)> vanish;
    };

    const auto nothing = [] (VornAudioProcessor&) {};

    const Vanish ways[] {
        { "length cut to one bar", nothing, [] (auto& p) { p.setLengthBars (1); } },
        { "merged away", nothing, [] (auto& p)
          {
              // Slot 5 needs at least six slots, so merging stops at five. The size is read again
              // on each turn because every merge shortens the progression; the loop ends only
              // because merging the last slot works, joining it to the one before.
              while (p.copyProgression().size() > 5)
                  p.mergeChord (static_cast<int> (p.copyProgression().size()) - 1);
          } },
        { "step to a one-bar entry", [] (auto& p) { p.setLengthBars (1); p.previousSnapshot(); },
          [] (auto& p) { p.nextSnapshot(); } },
        { "restored with one bar", nothing, [] (auto& p)
          {
              // The one-bar state comes from a second processor, so the one under test goes from
              // its long progression to the short one in a single restore.
              VornAudioProcessor other;
              other.setLengthBars (1);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          } },
        { "emptied", nothing, [] (auto& p) { emptyTheProgression (p); } },
    };

    for (const auto& way : ways)
    {
        for (const bool heldChord : { false, true })
        {
            SCOPED_TRACE (std::string (way.name) + (heldChord ? ", held chord" : ", looped span"));
            VornAudioProcessor processor;

            // These two settings make the audition hold the chord; the default settings make it
            // loop the span of the slot.
            if (heldChord)
            {
                processor.setPlayStyle (0);
                processor.setToplineMode (0);
            }

            TestHost host (processor, hostRate, hostBlock);
            // For the history case this leaves the long progression current and a one-bar entry
            // one step ahead, so that nextSnapshot can shorten it later.
            way.before (processor);
            // ASSERT, because without a slot 5 the audition would be ignored and the rest would
            // pass without testing anything.
            ASSERT_GT (processor.copyProgression().size(), 5u);
            host.blocks (2);

            processor.startChordAudition (5);
            auto events = host.blocks (20);
            // Something must have started before the edit, or the silence checked after it would
            // prove nothing.
            ASSERT_GT (noteOnsIn (events), 0);

            way.vanish (processor);
            ASSERT_LE (processor.copyProgression().size(), 5u);

            // The edit ends every sounding note; after it nothing of slot 5 starts again.
            const auto afterVanish = host.blocks (20);
            EXPECT_EQ (noteOnsIn (afterVanish), 0);
            // A note started before the edit gets its note-off after it, so only the joined events
            // show whether each one was ended.
            events.insert (events.end(), afterVanish.begin(), afterVanish.end());
            EXPECT_EQ (stillSounding (events), 0);

            // A let-ring release cannot run down a span that no longer plays; a plain release ends it.
            processor.stopChordAudition (true);
            EXPECT_EQ (noteOnsIn (host.blocks (oneSecondOfBlocks)), 0);
            // After the let-ring release a looped audition is still marked as looping, because its
            // span no longer runs to an end. A held chord never sets that flag, so the expected
            // value is the opposite of heldChord.
            EXPECT_EQ (processor.auditionLooping, ! heldChord);
            processor.stopChordAudition (false);
            // The edit already ended the notes, so the plain release only clears state and sends
            // no second note-off. Slot and playhead go back to -1, their values for no audition.
            EXPECT_TRUE (host.blocks (2).empty());
            EXPECT_FALSE (processor.auditionLooping);
            EXPECT_EQ (processor.auditionChordIndex.load(), -1);
            EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), -1.0);

            expectStillWorks (processor);
        }
    }
}

TEST (BadInput, QueuedJumpToAVanishedSlotIsIgnored)
{
    VornAudioProcessor processor;
    TestHost host (processor, hostRate, hostBlock);
    ASSERT_GT (processor.copyProgression().size(), 5u);
    processor.setPlaying (true);
    // Playback must be running when the jump is made: then it is queued for the audio side instead
    // of starting playback.
    host.block();

    processor.jumpToChord (5);
    // No block runs between the jump and the cut, so the queued index is still waiting when its
    // slot disappears.
    processor.setLengthBars (1);
    const auto events = host.blocks (3 * oneSecondOfBlocks); // 4.3 beats: a whole one-bar loop and more

    EXPECT_GT (noteOnsIn (events), 0);
    // The stale index is neither acted on nor cleared. The playhead keeps looping inside the one
    // bar that is left, from beat 0 up to but not including 4.
    EXPECT_EQ (processor.queuedChordIndex.load(), 5);
    EXPECT_TRUE (processor.playing.load());
    EXPECT_GE (processor.playheadBeat.load(), 0.0);
    EXPECT_LT (processor.playheadBeat.load(), 4.0);
}

TEST (BadInput, ClampedSettersStoreTheNearestEndOfTheirRange)
{
    // Pairs each setter with a reader of the stored value, so that one loop can put all five knobs
    // through the same values.
    struct Knob
    {
        const char* name;
        std::function<void (VornAudioProcessor&, float)> set;
        std::function<float (VornAudioProcessor&)> get;
    };

    const Knob knobs[] {
        { "spice", [] (auto& p, float v) { p.setSpice (v); }, [] (auto& p) { return p.spice.load(); } },
        { "spread", [] (auto& p, float v) { p.setSpread (v); }, [] (auto& p) { return p.spread.load(); } },
        { "motion", [] (auto& p, float v) { p.setMotion (v); }, [] (auto& p) { return p.motion.load(); } },
        { "feel", [] (auto& p, float v) { p.setFeel (v); }, [] (auto& p) { return p.feel.load(); } },
        { "space", [] (auto& p, float v) { p.setSpace (v); }, [] (auto& p) { return p.space.load(); } },
    };

    // The last value is the smallest positive float. It is inside the range, so it has to be
    // stored exactly and not rounded to 0.
    const std::pair<float, float> knobValues[] { { infinityF, 1.0f }, { -infinityF, 0.0f }, { FLT_MAX, 1.0f },
                                                 { -FLT_MAX, 0.0f }, { FLT_TRUE_MIN, FLT_TRUE_MIN } };

    for (const auto& knob : knobs)
    {
        for (const auto& [value, expected] : knobValues)
        {
            // to_string prints six decimals, so the smallest float shows up as 0.000000 in the
            // trace.
            SCOPED_TRACE (std::string (knob.name) + " " + std::to_string (value));
            VornAudioProcessor processor;
            knob.set (processor, value);
            EXPECT_EQ (knob.get (processor), expected);
        }
    }

    // Tempos are kept from 20 to 999. An ordinary 0 is limited as well, so a beat never has an
    // infinite length.
    const std::pair<double, double> tempos[] { { infinity, 999.0 }, { -infinity, 20.0 }, { DBL_MAX, 999.0 },
                                               { -DBL_MAX, 20.0 }, { 0.0, 20.0 } };

    for (const auto& [value, expected] : tempos)
    {
        VornAudioProcessor processor;
        processor.setBpm (value);
        EXPECT_DOUBLE_EQ (processor.bpm.load(), expected) << value;
    }

    const std::pair<int, int> lengths[] { { INT_MIN, 1 }, { -1, 1 }, { INT_MAX, 16 } };
    const std::pair<int, int> octaves[] { { INT_MIN, -2 }, { INT_MAX, 2 } };

    for (const auto& [value, expected] : lengths)
    {
        VornAudioProcessor processor;
        processor.setLengthBars (value);
        EXPECT_EQ (processor.lengthBars.load(), expected) << value;
        // The slots must follow the limited length, not the one asked for: INT_MAX becomes 16
        // bars, so they have to reach beat 64.
        EXPECT_TRUE (tiles (processor.progression, expected * 4.0));
    }

    for (const auto& [value, expected] : octaves)
    {
        VornAudioProcessor processor;
        processor.setOctaveShift (value);
        EXPECT_EQ (processor.octaveShift.load(), expected) << value;
    }
}

TEST (BadInput, SettingsOutsideEveryTableStillGeneratePlayAndSave)
{
    // The settings stored without a clamp take any integer; every stage that reads them must cope.
    for (const int wild : { INT_MIN, -1, 12, INT_MAX })
    {
        SCOPED_TRACE (wild);
        VornAudioProcessor processor;
        processor.setKey (wild);
        processor.setScale (wild);
        processor.setMood (wild);
        processor.setPhrasing (wild);
        processor.setPlayStyle (wild);
        processor.setArpPattern (wild);
        processor.setBassStyle (wild);
        processor.setToplineMode (wild);
        processor.setEnergyArc (wild);
        processor.setPreset (wild);
        processor.setOctaveShift (wild);
        // Unlike the table settings, octave shift and length are clamped. INT_MIN and -1 give 1
        // bar, 12 stays 12 and INT_MAX gives 16, so the operations below meet very short and very
        // long progressions.
        processor.setLengthBars (wild);
        // The sign of the wild value picks the side, so over the four rounds the knobs and the
        // tempo are driven to both ends.
        processor.setSpice (wild < 0 ? -infinityF : infinityF);
        processor.setSpread (notANumberF);
        processor.setMotion (wild < 0 ? -FLT_MAX : FLT_MAX);
        processor.setFeel (notANumberF);
        processor.setSpace (wild < 0 ? -infinityF : infinityF);
        processor.setBpm (wild < 0 ? -infinity : infinity);

        // Shows that the raw integer really was stored. Had a setter limited it, the rest of the
        // round would run on ordinary settings.
        EXPECT_EQ (processor.key.load(), wild);
        EXPECT_EQ (processor.playStyle.load(), wild);
        EXPECT_EQ (processor.previewSynth.currentPreset(), wild);

        // Every operation with these settings, then blocks with all three sources at work. A style outside
        // its table may render no notes of its lane; the re-rolled chord's preview always sounds.
        processor.generateProgression (0);
        processor.mutateProgression();
        processor.rerollChordAt (0);
        const auto suggestions = processor.chordSuggestions();
        // ASSERT, since back() on an empty vector is undefined.
        ASSERT_FALSE (suggestions.empty());
        processor.replaceChord (0, suggestions.back(), false);
        processor.splitChord (0);
        processor.mergeChord (1);
        processor.moveChord (0, 2);
        processor.moveBoundary (0, 1.5);
        processor.rerollPattern();
        // One step back and one forward, so both rebuild a stored progression under the wild
        // settings.
        processor.previousSnapshot();
        processor.nextSnapshot();
        (void) processor.shouldUseFlats();
        EXPECT_TRUE (tiles (processor.copyProgression(), processor.lengthBars.load() * 4.0));

        TestHost host (processor, hostRate, hostBlock);
        processor.setPlaying (true);
        processor.toggleRecording();
        processor.startChordAudition (1);
        auto events = host.blocks (oneSecondOfBlocks);
        // The order matters for the tail. With the audition and then playback stopped, the preview
        // asked for by the re-roll is the one source left, so the note-ons expected in the tail
        // must be its own.
        processor.stopChordAudition (false);
        processor.rerollChordAt (0);
        processor.setPlaying (false);
        const auto tail = host.blocks (oneSecondOfBlocks);
        EXPECT_GT (noteOnsIn (tail), 0);
        // Notes begun in the first run may end in the tail, so pitches still sounding are counted
        // over both.
        events.insert (events.end(), tail.begin(), tail.end());
        processor.toggleRecording();
        expectOnChannelOne (events);
        EXPECT_EQ (stillSounding (events), 0);

        // Saved as they are; a restore brings them back into range.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        VornAudioProcessor restored;
        restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // Only the ranges are checked here: an index read from a saved state has to fit its table,
        // whichever entry it is brought to.
        EXPECT_GE (restored.key.load(), 0);
        EXPECT_LT (restored.key.load(), numKeys);
        EXPECT_GE (restored.playStyle.load(), 0);
        EXPECT_LT (restored.playStyle.load(), numPlayStyles);

        // Back in range, everything works as before.
        processor.setKey (0);
        // Only the settings stored without a clamp and the tempo are put back. Length, octave and
        // the knobs stay where the wild values left them, so the final check runs with those too.
        processor.setScale (0);
        processor.setMood (5);
        processor.setPhrasing (2);
        processor.setPlayStyle (1);
        processor.setArpPattern (0);
        processor.setBassStyle (0);
        processor.setToplineMode (1);
        processor.setEnergyArc (4);
        processor.setPreset (6);
        processor.setBpm (92.0);
        expectStillWorks (processor);
    }
}

TEST (BadInput, KeyOutsideTheTableActsAsItsPitchClass)
{
    // The pitch class is the remainder by 12, made non-negative. INT_MAX leaves 7. INT_MIN leaves
    // -8 in C++, and adding 12 gives 4; -13 leaves -1, which becomes 11.
    const std::pair<int, int> keys[] { { INT_MAX, 7 }, { INT_MIN, 4 }, { -1, 11 }, { 12, 0 }, { -13, 11 } };

    for (const auto& [wild, pitchClass] : keys)
    {
        SCOPED_TRACE (wild);
        VornAudioProcessor wildKey;
        VornAudioProcessor sameKey;
        wildKey.setKey (wild);
        sameKey.setKey (pitchClass);
        EXPECT_EQ (wildKey.chordSuggestions(), sameKey.chordSuggestions());

        // The same seed on both sides leaves the key as the only difference, so equal progressions
        // show that the two keys act alike.
        wildKey.generateProgression (1337);
        sameKey.generateProgression (1337);
        EXPECT_EQ (wildKey.copyProgression(), sameKey.copyProgression());
    }
}

TEST (BadInput, OddBlocksFromTheHost)
{
    VornAudioProcessor processor;
    // Prepared directly instead of through TestHost, because the blocks below change their size
    // and channel count from call to call.
    processor.prepareToPlay (hostRate, hostBlock);
    processor.setPlaying (true);
    processor.toggleRecording();
    processor.startChordAudition (2);
    // Playback, audition, the re-rolled chord's preview and recording are all active at once when
    // the odd blocks arrive.
    processor.rerollChordAt (1);

    // The MIDI buffer is passed by value: processBlock replaces its contents with the output,
    // which is checked here, and the caller's buffer stays unchanged.
    const auto play = [&processor] (int channels, int samples, juce::MidiBuffer midi)
    {
        // JUCE leaves a new buffer's samples undefined, so the processor has to write every one of
        // them for the finite check to hold.
        juce::AudioBuffer<float> audio (channels, samples);
        processor.processBlock (audio, midi);

        for (const auto metadata : midi)
        {
            EXPECT_GE (metadata.samplePosition, 0);
            // In a block of 0 samples no position would be below the length, so position 0 is
            // still accepted there.
            EXPECT_LT (metadata.samplePosition, std::max (samples, 1));
        }

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < samples; ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (channel, i)));
    };

    // Each block moves time on by a single sample, so note timing has to build up correctly across
    // 200 calls.
    for (int i = 0; i < 200; ++i)
        play (2, 1, {});

    play (1, hostBlock, {});
    play (2, 0, {});
    // 4096 samples after 512 were announced, so nothing sized in prepareToPlay may be overrun.
    play (2, 8 * hostBlock, {}); // more than the host announced

    // Incoming events that are no notes, a note-on of velocity 0 and notes on every channel.
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    incoming.addEvent (juce::MidiMessage::pitchWheel (3, 16383), 3);
    incoming.addEvent (juce::MidiMessage::noteOn (16, 127, static_cast<juce::uint8> (127)), 5);
    incoming.addEvent (juce::MidiMessage::noteOn (1, 0, static_cast<juce::uint8> (0)), 6);
    incoming.addEvent (juce::MidiMessage::noteOff (16, 127, static_cast<juce::uint8> (64)), 7);
    // Only the data bytes: createSysExMessage adds the start and end bytes itself.
    const juce::uint8 sysex[] { 0x7e, 0x7f, 0x06, 0x01 };
    incoming.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 8);
    play (2, hostBlock, incoming);

    processor.toggleRecording();
    // The recording ran through all the odd blocks, the empty one included, and must still yield a
    // take.
    EXPECT_TRUE (processor.hasTake.load());
    processor.setPlaying (false);
    processor.stopChordAudition (false);
    expectStillWorks (processor);
}
