/*
 * Plays auditions block by block and compares the exact note events sent, including their sample
 * positions. A rhythmic style loops the phrase events under the chosen slot, while plain sustain
 * holds the slot's voiced chord through the preview fields. Starting and stopping change the
 * processor's state at once, but the resulting notes go out with the next block. At 60 bpm and
 * exactRate a beat is 32768 samples, so beat positions convert directly to sample positions. Those
 * positions count from the host's first block, not from the current one.
 */
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

namespace
{
    constexpr int spanRing = 27852;      // 32768 x 0.85 = 27852.8, truncated
    constexpr int heldChordRing = 21299; // 32768 x 0.65 = 21299.2, truncated

    // Two bars; slot 2 is shorter than half a beat and slot 4 ends the loop.
    struct Audition : ::testing::Test
    {
        Audition()
        {
            processor.bpm.exchange (60.0);
            // The slots start at the running sums of their lengths: 0, 4, 6, 6.25 and 7.75. The
            // notes at 5.0, 6.1 and 7.9 have no note-off of their own, so the end of a span has to
            // end them.
            usePhrase (processor, 2, { 4.0, 2.0, 0.25, 1.5, 0.25 },
                       { noteOnAt (0.0, 48, 90), noteOffAt (3.0, 48), noteOnAt (4.0, 60, 80), noteOffAt (4.5, 60),
                         noteOnAt (5.0, 64, 70), noteOnAt (6.1, 67, 60), noteOnAt (7.9, 72, 50) });
            // Each entry is pitch, velocity, strum delay in beats and the bass flag. The top
            // pitch, 100, is high enough that an octave shift up pushes it past the preview's
            // limit.
            setVoicing (processor, 1, { { 40, 90, 0.0, true }, { 55, 80, 0.0, false }, { 64, 81, 0.05, false },
                                        { 100, 70, 0.1, false } });
        }

        TestHost hostWithBlocks (int blockSize) { return TestHost (processor, exactRate, blockSize); }

        // Returns a copy made under the engine lock, so the caller can inspect it without holding
        // the lock.
        std::vector<VoicedNote> previewNotes()
        {
            const std::lock_guard<std::mutex> lock (processor.engineMutex);
            return processor.previewNotes;
        }

        VornAudioProcessor processor;
    };

    const std::vector<SentEvent> heldChordOn = { on (0, 40, 90), on (0, 55, 80), on (1638, 64, 81), on (3277, 100, 70) };

    // The releases come in voicing order and share one sample, because the strum delays apply only
    // to the note-ons.
    std::vector<SentEvent> heldChordOff (int sample)
    {
        return { off (sample, 40), off (sample, 55), off (sample, 64), off (sample, 100) };
    }
}

TEST_F (Audition, RhythmicStyleLoopsTheSpanUnderTheSlot)
{
    auto host = hostWithBlocks (24576); // three quarters of a beat
    processor.startChordAudition (1);
    EXPECT_EQ (processor.auditionChordIndex.load(), 1);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), 4.0);

    // The span is [4, 6). Block 2 reaches its end half a beat in: the sounding 64 ends there, and the
    // span starts again from beat 4 at the same sample.
    const std::vector<SentEvent> expected = { on (0, 60, 80), off (16384, 60), on (32768, 64, 70),
                                              off (65536, 64), on (65536, 60, 80) };
    EXPECT_EQ (host.blocks (3), expected);
    // Three blocks are 73728 samples, 8192 past the wrap at 65536. That is a quarter beat into the
    // second pass.
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), 4.25);
    // An audition leaves the transport stopped and does not mark a chord as the current one.
    EXPECT_FALSE (processor.playing.load());
    EXPECT_EQ (processor.currentChordIndex.load(), -1);
}

TEST_F (Audition, ShortSlotLoopsHalfABeatAndALongBlockWrapsOnce)
{
    auto host = hostWithBlocks (40960); // 1.25 beats
    processor.startChordAudition (2);

    // Slot 2 is a quarter beat long; its span is [6, 6.5). 67 at 6.1 plays at 0.1 beat, the wrap comes
    // at 0.5, and after it only [6, 6.25) plays: the pass that would start at 1.0 is skipped.
    const std::vector<SentEvent> expected = { on (3277, 67, 60), off (16384, 67), on (19661, 67, 60) };
    // 0.1 beat is 3276.8 samples, rounded to 3277; after the wrap, 16384 + 3276.8 rounds to 19661.
    // The second 67 is still sounding when the block ends, so it has no note-off here.
    EXPECT_EQ (host.block(), expected);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), 6.25);
}

TEST_F (Audition, SpanOfTheLastSlotEndsAtTheLoopEnd)
{
    auto host = hostWithBlocks (4096); // an eighth of a beat

    // Slot 4 is [7.75, 8): half a beat from its start would pass the loop end at 8.
    processor.startChordAudition (4);
    // 7.9 lies 0.15 beat into the slot, 4915.2 samples. The slot ends after 8192 samples, exactly
    // where block 1 ends, so the note-off goes on that block's last sample, 8191.
    const std::vector<SentEvent> expected = { on (4915, 72, 50), off (8191, 72) };
    EXPECT_EQ (host.blocks (2), expected);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), 7.75);
}

TEST_F (Audition, QuickReleaseLetsTheSpanRingThenEndsItsNotes)
{
    auto host = hostWithBlocks (4096);
    // The note's own end, 1.9 beats in, lies at about sample 62259. That is well after the ring,
    // so the note-off expected below can only come from the ring running out.
    usePhrase (processor, 2, { 4.0, 2.0, 2.0 }, { noteOnAt (4.0, 60, 80), noteOffAt (5.9, 60) });

    processor.startChordAudition (1);
    // Released before any block has run: the slot mark clears at once, yet the span still starts
    // and plays through its ring.
    processor.stopChordAudition (true);
    EXPECT_EQ (processor.auditionChordIndex.load(), -1);

    host.blocks (4);
    EXPECT_TRUE (processor.auditionLooping);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), 4.5);

    // The ring of 27852 samples runs out in block 6, whose sample 3275 is the ring's last.
    const std::vector<SentEvent> expected = { off (spanRing - 1, 60) };
    EXPECT_EQ (host.blocks (4), expected);
    EXPECT_FALSE (processor.auditionLooping);
    EXPECT_EQ (processor.auditionSlot, -1);
    EXPECT_EQ (processor.auditionHoldSamples, 0);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), -1.0);
}

TEST_F (Audition, ReleaseWithoutRingStopsTheSpanAtOnce)
{
    auto host = hostWithBlocks (4096);
    processor.startChordAudition (1);
    host.block();

    processor.stopChordAudition (false);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), -1.0);

    // The note-off takes the first sample of the next block. The two blocks after it stay silent,
    // so the span does not start again.
    const std::vector<SentEvent> expected = { off (4096, 60) };
    EXPECT_EQ (host.blocks (3), expected);
    EXPECT_FALSE (processor.auditionLooping);
}

TEST_F (Audition, NewStartReplacesTheSoundingSpan)
{
    auto host = hostWithBlocks (4096);
    processor.startChordAudition (1);
    host.block();

    processor.startChordAudition (0);
    // The old span's note-off comes before the new note-on at the same sample. In the other order,
    // a pitch shared by both spans would be cut off as it starts.
    const std::vector<SentEvent> expected = { off (4096, 60), on (4096, 48, 90) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), 0.125);
}

TEST_F (Audition, PlainSustainHoldsTheVoicedChordUntilRelease)
{
    auto host = hostWithBlocks (4096);
    usePlainSustainStyle (processor);

    processor.startChordAudition (1);
    // A held chord has no position in the phrase, so the playhead stays at -1, its value for no
    // looping span.
    EXPECT_DOUBLE_EQ (processor.auditionPlayheadBeat.load(), -1.0);

    // Strum delays of 0.05 and 0.1 beat: 1638.4 and 3276.8 samples.
    EXPECT_EQ (host.block(), heldChordOn);
    // -1 means hold until released; a positive value is the number of ring samples left, and 0
    // means nothing is held.
    EXPECT_EQ (processor.previewHoldSamples, -1);
    EXPECT_TRUE (host.blocks (10).empty());

    processor.stopChordAudition (false);
    // Eleven blocks have played by now, so the release lands on the first sample of the twelfth.
    EXPECT_EQ (host.block(), heldChordOff (11 * 4096));
    EXPECT_EQ (processor.previewHoldSamples, 0);
    EXPECT_TRUE (processor.previewSounding.empty());
}

TEST_F (Audition, QuickReleaseLetsTheHeldChordRing)
{
    auto host = hostWithBlocks (4096);
    usePlainSustainStyle (processor);
    processor.startChordAudition (1);
    host.block();

    processor.stopChordAudition (true);
    // The chord has already sounded for a block, so it gets the 0.65 s ring, not the 0.85 s one
    // used when the start is still pending.
    EXPECT_EQ (processor.previewHoldSamples, heldChordRing);

    // The ring counts from the next block (sample 4096) and ends on its last sample.
    EXPECT_EQ (host.blocks (7), heldChordOff (4096 + heldChordRing - 1));
}

TEST_F (Audition, StartStillPendingAtReleasePlaysWithTheShortRing)
{
    // Both kinds of release must give the same result, since the start that is still waiting
    // overrides either. A new processor for each pass keeps the first pass's notes and hold count
    // out of the second.
    for (const bool letRing : { false, true })
    {
        VornAudioProcessor fresh;
        fresh.bpm.exchange (60.0);
        usePlainSustainStyle (fresh);
        usePhrase (fresh, 2, { 4.0, 4.0 }, {});
        setVoicing (fresh, 1, { { 40, 90, 0.0, true }, { 55, 80, 0.0, false } });
        TestHost host (fresh, exactRate, 4096);

        fresh.startChordAudition (1);
        fresh.stopChordAudition (letRing);

        // The start runs first and drops the release; 0.85 s from the next block.
        const std::vector<SentEvent> expected = { on (0, 40, 90), on (0, 55, 80), off (4096 + spanRing - 1, 40),
                                                  off (4096 + spanRing - 1, 55) };
        EXPECT_EQ (host.blocks (8), expected) << "letRing " << letRing;
    }
}

TEST_F (Audition, HeldChordEndsALoopingSpan)
{
    auto host = hostWithBlocks (4096);
    processor.startChordAudition (1);
    host.block();

    usePlainSustainStyle (processor);
    processor.startChordAudition (1);
    // Looping stops inside the start call itself, but the span's sounding note waits for the next
    // block to be ended.
    EXPECT_FALSE (processor.auditionLooping);

    const std::vector<SentEvent> expected = { off (4096, 60), on (4096, 40, 90), on (4096, 55, 80),
                                              on (4096 + 1638, 64, 81), on (4096 + 3277, 100, 70) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_TRUE (host.blocks (4).empty());
}

TEST_F (Audition, SpanEndsAHeldChord)
{
    auto host = hostWithBlocks (4096);
    usePlainSustainStyle (processor);
    processor.startChordAudition (1);
    host.block();

    // Switches back to a style that loops the phrase, so this start takes the span path while the
    // chord from the sustain path is still held.
    processor.playStyle.exchange (1);
    processor.startChordAudition (1);

    // The span starts in step 12, the preview release follows in step 13 of the same block.
    auto expected = heldChordOff (4096);
    // The note-on comes first here, unlike when a chord replaces a chord. Pitch 60 is not in the
    // held chord, so none of the releases can cut it off.
    expected.insert (expected.begin(), on (4096, 60, 80));
    EXPECT_EQ (host.block(), expected);
    EXPECT_EQ (processor.previewHoldSamples, 0);
}

TEST_F (Audition, NewHeldChordReplacesTheSoundingOne)
{
    auto host = hostWithBlocks (4096);
    usePlainSustainStyle (processor);
    setVoicing (processor, 0, { { 50, 99, 0.0, true } });
    processor.startChordAudition (1);
    host.block();

    processor.startChordAudition (0);
    // Both chords go through the preview, which releases the old notes before it starts the new
    // ones.
    auto expected = heldChordOff (4096);
    expected.push_back (on (4096, 50, 99));
    EXPECT_EQ (host.block(), expected);
}

TEST_F (Audition, LongStrumLandsOnTheLastSample)
{
    auto host = hostWithBlocks (4096);
    usePlainSustainStyle (processor);
    setVoicing (processor, 1, { { 60, 90, 0.0, true }, { 64, 90, 1.0, false } });
    processor.startChordAudition (1);

    // A delay of one beat is 32768 samples, far beyond this 4096-sample block. It is cut to 4095
    // because the whole chord is started within one block.
    const std::vector<SentEvent> expected = { on (0, 60, 90), on (4095, 64, 90) };
    EXPECT_EQ (host.block(), expected);
}

TEST_F (Audition, HeldChordFollowsTheOctaveShiftFoldedIntoRange)
{
    usePlainSustainStyle (processor);

    struct Case
    {
        int shift;
        std::vector<int> pitches;
    };

    // Slot 1 holds 40, 55, 64, 100; the preview keeps every pitch within 24..108 by whole octaves.
    const Case cases[] = {
        { 0, { 40, 55, 64, 100 } },
        { 1, { 52, 67, 76, 100 } },  // 112 -> 100
        { 2, { 64, 79, 88, 100 } },  // 124 -> 112 -> 100
        { -2, { 28, 31, 40, 76 } },  // 16 -> 28
        { 7, { 64, 79, 88, 100 } },  // clamped to +2
        { -9, { 28, 31, 40, 76 } },  // clamped to -2
    };

    for (const auto& c : cases)
    {
        processor.octaveShift.exchange (c.shift);
        processor.startChordAudition (1);
        // No block is needed: the start call has already written the shifted notes for the audio
        // side to pick up.
        const auto notes = previewNotes();

        // Must stop the test on a mismatch, because the loop and the checks after it index up to
        // note 3.
        ASSERT_EQ (notes.size(), 4u);
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ (notes[i].pitch, c.pitches[i]) << "shift " << c.shift << " note " << i;

        // Shifting changes only the pitch; velocity, strum delay and bass flag carry over.
        EXPECT_EQ (notes[2].velocity, 81);
        EXPECT_DOUBLE_EQ (notes[2].offsetBeats, 0.05);
        EXPECT_TRUE (notes[0].isBass);
    }

    // The slot's own voicing stays as it was.
    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    EXPECT_EQ (processor.progression[1].notes[3].pitch, 100);
}

TEST_F (Audition, SlotOutOfRangeDoesNothing)
{
    // The fixture has five slots, 0 to 4, so 5 is the first index past the end.
    for (int slot : { -1, 5, 99 })
    {
        processor.startChordAudition (slot);
        EXPECT_EQ (processor.auditionChordIndex.load(), -1);
        EXPECT_FALSE (processor.auditionLooping);
        EXPECT_FALSE (processor.previewStartRequested);
    }
}

TEST_F (Audition, VanishedSlotPlaysNothingAndItsRingWaits)
{
    auto host = hostWithBlocks (4096);
    processor.startChordAudition (1);
    host.block();
    processor.stopChordAudition (true);

    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        // Only slot 0 is left, so the span being auditioned no longer has a slot to take its range
        // from.
        processor.progression.resize (1); // merged away
    }

    EXPECT_TRUE (host.blocks (20).empty());
    EXPECT_TRUE (processor.auditionLooping);
    // The ring does not count down while its slot is gone. The sounding 60 is therefore kept too,
    // even past beat 4.5, where the phrase would have ended it.
    EXPECT_EQ (processor.auditionHoldSamples, spanRing);

    processor.stopChordAudition (false);
    // One block before the resize and twenty after it put the next block at 21 * 4096. An
    // immediate release needs no slot, so it still ends the note.
    const std::vector<SentEvent> expected = { off (21 * 4096, 60) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_FALSE (processor.auditionLooping);
}

TEST_F (Audition, AllNotesOffEndsAuditionAndPreviewWithoutStoppingThem)
{
    auto host = hostWithBlocks (4096);
    setVoicing (processor, 0, { { 84, 60, 0.0, false } });
    processor.startChordAudition (1);
    host.block();

    {
        // A preview as a re-roll starts it, then a requested all-notes-off.
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        // Filling the notes and raising the request under one lock keeps the audio side from
        // seeing the request with the old notes.
        processor.previewNotes = processor.progression[0].notes;
        processor.previewStartRequested = true;
    }

    host.block();

    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.allNotesOffRequested = true;
    }

    // The span's 60 and the preview's 84 both end on the first sample of the third block, while
    // the looping flag and the ring count carry on.
    const std::vector<SentEvent> expected = { off (8192, 60), off (8192, 84) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_TRUE (processor.auditionLooping);
    EXPECT_GT (processor.previewHoldSamples, 0);

    // With the span stopped, the running preview ring later finds nothing left to end.
    processor.stopChordAudition (false);
    // Without the stop, the span would play 64 at sample 32768, which falls within these eight
    // blocks. The preview ring ends at 36043, also within them, and sends no second note-off for
    // 84.
    EXPECT_TRUE (host.blocks (8).empty());
    EXPECT_EQ (processor.previewHoldSamples, 0);
}

TEST_F (Audition, PreviewedChordStaysMarkedWhileItRings)
{
    auto host = hostWithBlocks (4096);

    {
        // As a re-roll of slot 1 leaves it.
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.previewNotes = processor.progression[1].notes;
        processor.previewStartRequested = true;
        processor.currentChordIndex.exchange (1);
    }

    EXPECT_EQ (host.block(), heldChordOn);
    host.blocks (5);
    // Six blocks have played, 24576 samples, and the ring lasts until sample 31947, so the mark
    // must still be there.
    EXPECT_EQ (processor.currentChordIndex.load(), 1);

    // The 0.85 s ring ends in block 7, and with it the mark.
    EXPECT_EQ (host.blocks (2), heldChordOff (4096 + spanRing - 1));
    EXPECT_EQ (processor.currentChordIndex.load(), -1);
}

TEST (AuditionReroll, RerolledChordSoundsForTheShortRing)
{
    VornAudioProcessor processor;
    processor.bpm.exchange (60.0);
    TestHost host (processor, exactRate, 4096);
    host.block();

    processor.rerollChordAt (2);
    // The mark is set by the re-roll itself, before the block that sounds the chord.
    EXPECT_EQ (processor.currentChordIndex.load(), 2);
    // The new voicing is generated, so the expected pitches are read back from the processor
    // instead of being written out here.
    const auto chord = processor.copyProgression()[2];

    const auto started = host.block();
    ASSERT_EQ (started.size(), chord.notes.size());

    for (std::size_t i = 0; i < started.size(); ++i)
    {
        EXPECT_TRUE (started[i].isNoteOn);
        EXPECT_EQ (started[i].pitch, chord.notes[i].pitch);
    }

    const auto ended = host.blocks (7);
    ASSERT_EQ (ended.size(), chord.notes.size());

    for (const auto& e : ended)
    {
        EXPECT_FALSE (e.isNoteOn);
        // The chord starts in block 1 and the ring counts from block 2, at sample 8192. Its last
        // sample is 8192 + 27851 = 36043, inside the seven blocks played above.
        EXPECT_EQ (e.sample, 2 * 4096 + spanRing - 1);
    }
}
