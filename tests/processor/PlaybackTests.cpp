#include "PhraseEvents.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <tuple>

using namespace Vorn;
using namespace VornTest;

namespace
{
    // Fixture for tests with whole-number arithmetic. At 60 BPM a beat lasts one second, so at
    // exactRate it is 32768 samples. That is a power of two, so a sample number divided by it is
    // an exact double, and a position such as 2.5 samples really is a half when the player rounds
    // it.
    struct ExactHost : ::testing::Test
    {
        ExactHost() { processor.bpm.exchange (60.0); }

        VornAudioProcessor processor;
    };
}

TEST (Playback, SampleExactMidiAtTheDefaultTempo)
{
    VornAudioProcessor processor;
    TestHost host (processor, 44100.0, 512);

    // One bar, two slots. At 92 BPM and 44.1 kHz a beat is 44100 x 60 / 92 = 28760.8696 samples.
    usePhrase (processor, 1, { 2.0, 2.0 },
               { noteOnAt (0.0, 60, 100), noteOnAt (0.0, 48, 90, laneBass), noteOffAt (0.5, 60),
                 noteOnAt (1.0, 64, 80), noteOffAt (1.75, 48, laneBass), noteOffAt (2.25, 64),
                 noteOnAt (3.1, 67, 140), noteOffAt (3.9, 67) });
    processor.setPlaying (true);

    // 226 blocks of 512 are 115712 samples: enough to pass the loop end at 115043.48 and catch the
    // restart, but well short of the second pass's next event, the note-off at beat 0.5 near
    // sample 129424.
    const auto events = host.blocks (226);

    const std::vector<SentEvent> expected = {
        on (0, 60, 100), on (0, 48, 90),
        off (14380, 60),       // 0.5 beat = 14380.43
        on (28761, 64, 80),    // 1.0 = 28760.87
        off (50332, 48),       // 1.75 = 50331.52
        off (64712, 64),       // 2.25 = 64711.96
        on (89159, 67, 127),   // 3.1 = 89158.70, velocity capped at 127
        off (112167, 67),      // 3.9 = 112167.39
        // The loop end at 4 beats = 115043.48 falls 355.48 samples into block 224 (from 114688):
        // the beat-0 events of the next pass land on its sample 355.
        on (115043, 60, 100), on (115043, 48, 90),
    };

    EXPECT_EQ (events, expected);
}

TEST (Playback, NotesGoOutOnChannelOneAndNoteOffsHaveVelocityZero)
{
    VornAudioProcessor processor;
    TestHost host (processor, 44100.0, 512);
    // 0.001 beat is about 29 samples at this tempo and rate, so the note-on and its note-off both
    // fall into the single block run below.
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 60, 100), noteOffAt (0.001, 60) });
    processor.setPlaying (true);

    host.block();
    int notes = 0;

    for (const auto metadata : host.lastOutput)
    {
        const auto* raw = metadata.data;
        ASSERT_EQ (metadata.numBytes, 3);
        // The low four bits of the status byte hold the channel, 0 meaning channel 1. A note must
        // end with a real note-off status (0x80), not with a note-on of velocity 0.
        EXPECT_EQ (raw[0], notes == 0 ? 0x90 : 0x80);
        EXPECT_EQ (raw[1], 60);
        EXPECT_EQ (raw[2], notes == 0 ? 100 : 0);
        ++notes;
    }

    // Without this count an empty output would pass, as the loop above would check nothing.
    EXPECT_EQ (notes, 2);
}

TEST_F (ExactHost, OffsetsRoundHalvesAwayFromZero)
{
    TestHost host (processor, exactRate, 256);

    // Block 0 covers beats [0, 256/32768); block 1 starts there.
    usePhrase (processor, 1, { 4.0 },
               { noteOnAt (beatOfSample (2.5), 60, 90), noteOnAt (beatOfSample (3.5), 62, 90),
                 noteOnAt (beatOfSample (256.0), 64, 90), noteOnAt (beatOfSample (256.5), 65, 90),
                 noteOnAt (beatOfSample (511.7), 67, 90) });
    processor.setPlaying (true);

    const auto events = host.blocks (2);

    // 2.5 -> 3 and 3.5 -> 4 (not to even); the event at block 0's end beat plays in block 1 (half-open
    // range); 0.5 into block 1 -> 1; 255.7 into block 1 rounds to 256 and is held on the last sample.
    const std::vector<SentEvent> expected = { on (3, 60, 90), on (4, 62, 90), on (256, 64, 90),
                                              on (257, 65, 90), on (511, 67, 90) };
    EXPECT_EQ (events, expected);
}

// The phrase holds no note-offs, so those expected here come from the player itself, which ends a
// sounding pitch before striking it again. The gap of one sample is only possible inside a block:
// at sample 256, the first of block 1, there is no earlier sample left to write to, so note-off
// and note-on share it, note-off first.
TEST_F (ExactHost, ReStruckPitchEndsOneSampleEarlier)
{
    TestHost host (processor, exactRate, 256);

    // 60 starts again at sample 100 while sounding; 62 starts again at the first sample of block 1.
    usePhrase (processor, 1, { 4.0 },
               { noteOnAt (0.0, 60, 90), noteOnAt (0.0, 62, 90), noteOnAt (beatOfSample (100.0), 60, 91),
                 noteOnAt (beatOfSample (256.0), 62, 92) });
    processor.setPlaying (true);

    const std::vector<SentEvent> expected = { on (0, 60, 90), on (0, 62, 90), off (99, 60), on (100, 60, 91),
                                              off (256, 62), on (256, 62, 92) };
    EXPECT_EQ (host.blocks (2), expected);
}

// By the time the second note-on is handled, the phrase's own note-off has already ended the
// pitch. The player must notice this and add no note-off of its own at sample 49.
TEST_F (ExactHost, NoteOffBeforeNoteOnAtTheSameBeatIsNotDoubled)
{
    TestHost host (processor, exactRate, 256);

    // Two adjacent notes of one pitch, as the renderer's events give them.
    usePhrase (processor, 1, { 4.0 },
               { noteOnAt (0.0, 60, 90), noteOffAt (beatOfSample (50.0), 60), noteOnAt (beatOfSample (50.0), 60, 95),
                 noteOffAt (beatOfSample (80.0), 60) });
    processor.setPlaying (true);

    const std::vector<SentEvent> expected = { on (0, 60, 90), off (50, 60), on (50, 60, 95), off (80, 60) };
    EXPECT_EQ (host.block(), expected);
}

TEST_F (ExactHost, LoopWrapEndsEverySoundingNoteAtTheWrapSample)
{
    // One bar = 131072 samples; blocks of 1000 put the loop end at sample 72 of block 131.
    TestHost host (processor, exactRate, 1000);
    usePlainSustainStyle (processor);
    // None of these notes has a note-off, so each sounds on until the loop end has to finish it.
    usePhrase (processor, 1, { 2.0, 2.0 },
               { noteOnAt (0.0, 48, 90, laneBass), noteOnAt (3.0, 67, 80), noteOnAt (beatOfSample (100.0), 72, 70) });
    setVoicing (processor, 0, { { 84, 60, 0.0, false } });
    processor.setPlaying (true);

    // Blocks 0 to 130 cover samples 0 to 130999. All three notes start in there (67 at sample
    // 98304), so all are sounding when the block with the loop end begins.
    host.blocks (131);
    processor.startChordAudition (0); // a held preview note that the wrap must end as well
    const auto events = host.block();

    const std::vector<SentEvent> expected = {
        on (131000, 84, 60),                                      // the preview note
        off (131072, 48), off (131072, 67), off (131072, 72),     // playback notes, by pitch
        off (131072, 84),                                         // the preview note
        on (131072, 48, 90), on (131172, 72, 70),                 // the next pass from beat 0
    };

    EXPECT_EQ (events, expected);
    EXPECT_TRUE (processor.playing.load());
    // The wrap happens inside the block, and the remaining 928 samples already belong to the next
    // pass. A playhead of exactly 0 here would mean that this rest was lost.
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), beatOfSample (1000 - 72));
    EXPECT_EQ (processor.currentChordIndex.load(), 0);
}

// Same timing as the looping case, with the loop end at sample 72 of block 131, but nothing may
// follow the note-offs: the note at beat 0 must not start again in the remaining 928 samples.
TEST_F (ExactHost, WithoutLoopPlaybackStopsAtTheLoopEnd)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 1, { 2.0, 2.0 }, { noteOnAt (0.0, 48, 90), noteOnAt (3.0, 67, 80) });
    processor.setLoop (false);
    processor.setPlaying (true);

    host.blocks (131);
    // After 131000 samples the playhead is just short of beat 4, inside the second slot, which
    // spans beats 2 to 4.
    EXPECT_EQ (processor.currentChordIndex.load(), 1);

    const std::vector<SentEvent> expected = { off (131072, 48), off (131072, 67) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), 0.0);
    EXPECT_EQ (processor.currentChordIndex.load(), 0); // the slot holding beat 0
    EXPECT_TRUE (host.block().empty());
    // The chord index becomes -1 only in the first block that runs while stopped; the block that
    // reached the end still reports a slot.
    EXPECT_EQ (processor.currentChordIndex.load(), -1);
}

// Slot 2 begins at beat 2 + 2 = 4. Taking the jump at beat 1 ends what sounds and goes on from
// beat 4 within the same block, so the events of beat 4 land on the jump sample, later ones keep
// their distance from it, and the note at beat 2 is skipped.
TEST_F (ExactHost, QueuedJumpIsTakenAtTheNextWholeBeat)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 2, { 2.0, 2.0, 4.0 },
               { noteOnAt (0.0, 48, 90), noteOnAt (2.0, 60, 80), noteOnAt (4.0, 64, 70),
                 noteOnAt (4.0 + beatOfSample (100.0), 67, 60) });
    processor.setPlaying (true);
    host.blocks (10);

    processor.jumpToChord (2);
    EXPECT_EQ (processor.queuedChordIndex.load(), 2);

    // Beat 1 is sample 32768 = sample 768 of block 32; until then the jump waits.
    EXPECT_TRUE (host.blocks (22).empty());
    EXPECT_EQ (processor.queuedChordIndex.load(), 2);

    const std::vector<SentEvent> expected = { off (32768, 48), on (32768, 64, 70), on (32868, 67, 60) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_EQ (processor.queuedChordIndex.load(), -1);
    // The jump uses up 768 samples of the block, and the other 232 are played from the slot's
    // start.
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), 4.0 + beatOfSample (1000 - 768));
    EXPECT_EQ (processor.currentChordIndex.load(), 2);
}

TEST_F (ExactHost, QueuedIndexPastTheSlotsIsIgnored)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (beatOfSample (33000.0), 60, 90) });
    processor.setPlaying (true);
    // The index is written directly because jumpToChord does not queue a slot that does not exist.
    // The 34 blocks cross the whole beat at sample 32768, where a valid jump would be taken;
    // instead the note at 33000 plays on time and the index stays queued.
    processor.queuedChordIndex.exchange (5);

    const auto events = host.blocks (34);
    const std::vector<SentEvent> expected = { on (33000, 60, 90) };
    EXPECT_EQ (events, expected);
    EXPECT_EQ (processor.queuedChordIndex.load(), 5);
}

// While stopped there is no beat to wait for, so the jump bypasses the queue: it sets the playhead
// to the slot's start and starts playback before any block runs. The first block then begins with
// the events of beat 2, not those of beat 0.
TEST_F (ExactHost, JumpWhileStoppedStartsAtTheSlotAtOnce)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 1, { 2.0, 2.0 }, { noteOnAt (0.0, 48, 90), noteOnAt (2.0, 60, 80) });

    processor.jumpToChord (1);
    EXPECT_TRUE (processor.playing.load());
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), 2.0);
    EXPECT_EQ (processor.queuedChordIndex.load(), -1);

    const std::vector<SentEvent> expected = { on (0, 60, 80) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_EQ (processor.currentChordIndex.load(), 1);
}

TEST_F (ExactHost, JumpToASlotOutOfRangeDoesNothing)
{
    usePhrase (processor, 1, { 2.0, 2.0 }, {});

    // With two slots the valid indices are 0 and 1, so 2 is the first one past the end and -1 the
    // last one before the start.
    for (int slot : { -1, 2, 1000 })
    {
        processor.jumpToChord (slot);
        EXPECT_FALSE (processor.playing.load());
        EXPECT_EQ (processor.queuedChordIndex.load(), -1);
    }

    // Repeated while playing, where a valid slot would be queued instead of started, so the range
    // must hold on both ways through.
    processor.setPlaying (true);
    processor.jumpToChord (2);
    EXPECT_EQ (processor.queuedChordIndex.load(), -1);
}

TEST_F (ExactHost, StartAlwaysFromBeatZeroStopEndsNotesInTheNextBlock)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 48, 90), noteOnAt (1.0, 60, 80) });

    processor.setPlaying (true);
    // 40000 samples pass beat 1 at 32768, so both notes are sounding when playback is stopped.
    host.blocks (40);
    // If this second start moved the playhead back to 0, pitch 48 would be struck again in the
    // next block, which therefore has to be empty.
    processor.setPlaying (true); // already playing: nothing restarts
    EXPECT_TRUE (host.block().empty());

    processor.setPlaying (false);
    // setPlaying sends no MIDI itself. The notes end on the first sample of the next block, here
    // 41000 after 41 blocks.
    const std::vector<SentEvent> ended = { off (41000, 48), off (41000, 60) };
    EXPECT_EQ (host.block(), ended);
    EXPECT_EQ (processor.currentChordIndex.load(), -1);

    processor.setPlaying (true);
    const std::vector<SentEvent> restarted = { on (42000, 48, 90) };
    EXPECT_EQ (host.block(), restarted);
}

TEST_F (ExactHost, StartClearsAQueuedJump)
{
    usePhrase (processor, 1, { 2.0, 2.0 }, {});
    processor.setPlaying (true);
    // No block runs between this jump and the stop, so playback cannot have taken the jump; the
    // queue must be emptied by the change of the playing state alone.
    processor.jumpToChord (1);
    processor.setPlaying (false);
    EXPECT_EQ (processor.queuedChordIndex.load(), -1);
}

// With no slots left there is nothing to play, yet a note already sounding must not hang: it ends
// on the first sample of the next block. Playback stays on and sends nothing further.
TEST_F (ExactHost, EmptyProgressionEndsPlaybackNotesAndKeepsPlaying)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 48, 90) });
    processor.setPlaying (true);
    host.block();

    {
        // The inner scope releases the mutex before the same thread runs the next block.
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.progression.clear();
    }

    const std::vector<SentEvent> expected = { off (1000, 48) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_TRUE (processor.playing.load());
    EXPECT_TRUE (host.block().empty());
}

TEST_F (ExactHost, RequestedAllNotesOffEndsNotesFirst)
{
    TestHost host (processor, exactRate, 1000);
    // The second note falls on the first sample of block 1, exactly where the requested note-offs
    // go. The order matters: note-offs written after it would end the new note as well.
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 48, 90), noteOnAt (beatOfSample (1000.0), 50, 90) });
    processor.setPlaying (true);
    host.block();

    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.allNotesOffRequested = true;
    }

    const std::vector<SentEvent> expected = { off (1000, 48), on (1000, 50, 90) };
    EXPECT_EQ (host.block(), expected);
}

TEST_F (ExactHost, IncomingMidiPassesThroughAheadOfGeneratedEvents)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 48, 90), noteOnAt (beatOfSample (10.0), 50, 90) });
    processor.setPlaying (true);

    // The note and the controller share samples 0 and 10 with generated notes, so the order within
    // one sample is tested too. Channel 3 tells the incoming messages from the generated ones on
    // channel 1.
    const auto incoming = midiOf ({ { juce::MidiMessage::noteOn (3, 70, (juce::uint8) 33), 0 },
                                    { juce::MidiMessage::controllerEvent (3, 1, 64), 10 },
                                    { juce::MidiMessage::noteOff (3, 70, (juce::uint8) 0), 500 } });
    host.block (incoming);

    std::vector<std::pair<int, juce::MidiMessage>> output;

    for (const auto metadata : host.lastOutput)
        output.emplace_back (metadata.samplePosition, metadata.getMessage());

    // Three incoming messages and two generated notes. At samples 0 and 10 the incoming one must
    // come first.
    ASSERT_EQ (output.size(), 5u);
    EXPECT_EQ (output[0].first, 0);
    EXPECT_EQ (output[0].second.getChannel(), 3);
    EXPECT_EQ (output[1].first, 0);
    EXPECT_EQ (output[1].second.getNoteNumber(), 48);
    EXPECT_EQ (output[2].first, 10);
    EXPECT_TRUE (output[2].second.isController());
    EXPECT_EQ (output[3].first, 10);
    EXPECT_EQ (output[3].second.getNoteNumber(), 50);
    EXPECT_EQ (output[4].first, 500);
    EXPECT_TRUE (output[4].second.isNoteOff());
}

TEST_F (ExactHost, EmptyBlockDoesNothing)
{
    TestHost host (processor, exactRate, 1000);
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 48, 90) });
    processor.setPlaying (true);

    // Two channels of zero samples, passed straight to processBlock. The note at beat 0 must not
    // be sent and the playhead must not move, or the next real block would start without it.
    juce::AudioBuffer<float> audio (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), 0.0);

    // The load measurer divides by the block length: an empty block must leave it a number.
    host.block();
    EXPECT_TRUE (std::isfinite (processor.loadMeasurer.getLoadAsProportion()));
}

TEST_F (ExactHost, RenderedPhrasePlaysEveryEventAtItsSample)
{
    // The constructor's own 8-bar phrase: every note-on of the first pass, at its beat's sample.
    TestHost host (processor, exactRate, 4096);
    std::vector<PhraseEvent> events;

    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.rebuildPhrase();
        events = processor.phraseEvents;
    }

    processor.setPlaying (true);
    // 32 beats of 32768 samples fill exactly 256 blocks of 4096, so the run ends at the loop end
    // and no note-on of a second pass is counted.
    const auto sent = host.blocks (32 * samplesPerBeat / 4096);

    std::vector<SentEvent> sentOns;
    for (const auto& e : sent)
        if (e.isNoteOn)
            sentOns.push_back (e);

    // Only note-ons are compared. Note-offs can move or be dropped when a pitch is struck again,
    // so they do not all stay at their event's beat.
    std::vector<SentEvent> expectedOns;
    for (const auto& e : events)
        if (e.isNoteOn)
            expectedOns.push_back (on (static_cast<int> (std::round (e.beat * samplesPerBeat)), e.pitch, e.velocity));

    ASSERT_FALSE (expectedOns.empty());
    ASSERT_EQ (sentOns.size(), expectedOns.size());

    for (std::size_t i = 0; i < sentOns.size(); ++i)
    {
        EXPECT_EQ (sentOns[i].sample, expectedOns[i].sample) << i;
        EXPECT_EQ (sentOns[i].pitch, expectedOns[i].pitch) << i;
    }
}

namespace
{
    // The phrase of exactly these notes, through the same event building as a rendered phrase.
    void usePhraseNotes (VornAudioProcessor& processor, int bars, std::initializer_list<double> slotLengths,
                         const std::vector<PhraseNote>& notes)
    {
        // A bar counts as four beats. As makePhraseEvents keeps notes inside that loop, a note
        // reaching the end of one bar gets its note-off at beat 3.998, not 4.
        usePhrase (processor, bars, slotLengths, makePhraseEvents (notes, bars * 4.0));
    }

    PhraseNote note (int pitch, int velocity, double start, double length)
    {
        return { pitch, velocity, start, length, laneChords, 0 };
    }

    // Rounds halves away from zero, as the player does with its offsets, so expected and sent
    // samples agree on ties.
    int sampleOf (double beat) { return static_cast<int> (std::round (beat * samplesPerBeat)); }

    // Two bars of exactly these notes played from beat 0 in blocks of 1000 samples: no re-strike on a block's
    // first sample.
    std::vector<SentEvent> playedNotes (const std::vector<PhraseNote>& notes, int blocks)
    {
        VornAudioProcessor fresh;
        fresh.bpm.exchange (60.0);
        TestHost host (fresh, exactRate, 1000);
        usePhraseNotes (fresh, 2, { 8.0 }, notes);
        fresh.setPlaying (true);
        return host.blocks (blocks);
    }

    struct NotesCase
    {
        const char* name;
        std::vector<PhraseNote> notes;
        std::vector<SentEvent> expected;
    };
}

// A note-on of a sounding pitch re-strikes it; the note-off of a note that is no longer sounding is not
// sent, so it cannot cut a later note of its pitch short.
TEST_F (ExactHost, OverlappingNotesOfOnePitchEachEndOnce)
{
    const std::vector<NotesCase> cases {
        { "B starts while A sounds", { note (60, 90, 0.0, 4.0), note (60, 91, 2.0, 4.0) },
          { on (0, 60, 90), off (sampleOf (2.0) - 1, 60), on (sampleOf (2.0), 60, 91), off (sampleOf (6.0), 60) } },
        { "three overlapping", { note (60, 90, 0.0, 6.0), note (60, 91, 2.0, 2.0), note (60, 92, 3.0, 4.0) },
          { on (0, 60, 90), off (sampleOf (2.0) - 1, 60), on (sampleOf (2.0), 60, 91), off (sampleOf (3.0) - 1, 60),
            on (sampleOf (3.0), 60, 92), off (sampleOf (7.0), 60) } },
        { "a short note inside a long one", { note (60, 90, 0.0, 6.0), note (60, 91, 2.0, 1.0) },
          { on (0, 60, 90), off (sampleOf (2.0) - 1, 60), on (sampleOf (2.0), 60, 91), off (sampleOf (3.0), 60) } },
        { "two starting together", { note (60, 90, 1.0, 2.0), note (60, 91, 1.0, 4.0) },
          { on (sampleOf (1.0), 60, 91), off (sampleOf (5.0), 60) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (playedNotes (c.notes, 246), c.expected);
    }
}

// A receiver keeps one state per key, so notes of one pitch that start at one sample go out as one note,
// as loud as the loudest and ending with the last; a note-on and its note-off never share a sample.
TEST_F (ExactHost, NotesOfOnePitchAtOneSampleAreOneNote)
{
    const double withinTheSample = beatOfSample (0.4);
    const double nextSample = beatOfSample (1.0);

    const std::vector<NotesCase> cases {
        { "the louder one ends first", { note (60, 95, 1.0, 2.0), note (60, 80, 1.0, 4.0) },
          { on (sampleOf (1.0), 60, 95), off (sampleOf (5.0), 60) } },
        { "three together", { note (60, 70, 1.0, 1.0), note (60, 99, 1.0, 3.0), note (60, 80, 1.0, 2.0) },
          { on (sampleOf (1.0), 60, 99), off (sampleOf (4.0), 60) } },
        { "different beats, one sample", { note (60, 90, 1.0, 2.0), note (60, 91, 1.0 + withinTheSample, 1.0) },
          { on (sampleOf (1.0), 60, 91), off (sampleOf (3.0), 60) } },
        { "other pitches between them", { note (60, 90, 1.0, 1.0), note (64, 90, 1.0, 1.0), note (60, 100, 1.0, 2.0) },
          { on (sampleOf (1.0), 60, 100), on (sampleOf (1.0), 64, 90), off (sampleOf (2.0), 64), off (sampleOf (3.0), 60) } },
        { "one sample apart", { note (60, 90, 1.0, 2.0), note (60, 91, 1.0 + nextSample, 2.0) },
          { on (sampleOf (1.0), 60, 90), off (sampleOf (1.0) + 1, 60), on (sampleOf (1.0) + 1, 60, 91),
            off (sampleOf (3.0) + 1, 60) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (playedNotes (c.notes, 200), c.expected);
    }
}

// Both notes of one pitch end at the loop end; only the one sounding sends its note-off, and the next passes
// play the same again.
TEST_F (ExactHost, ReStrikeBeforeTheLoopEndEndsOnceInEveryPass)
{
    TestHost host (processor, exactRate, 1000);
    // Both notes are cut to beat 3.998, sample 131006, so two note-offs of pitch 60 fall together
    // there. The first note was already ended by the re-strike at 3.5, which leaves one to send.
    usePhraseNotes (processor, 1, { 4.0 }, { note (60, 90, 0.0, 4.0), note (60, 91, 3.5, 1.0) });
    processor.setPlaying (true);

    const int pass = sampleOf (4.0);
    const std::vector<SentEvent> expected = {
        on (0, 60, 90), off (sampleOf (3.5) - 1, 60), on (sampleOf (3.5), 60, 91), off (sampleOf (3.998), 60),
        on (pass, 60, 90), off (pass + sampleOf (3.5) - 1, 60), on (pass + sampleOf (3.5), 60, 91),
        off (pass + sampleOf (3.998), 60), on (2 * pass, 60, 90),
    };
    // 263000 samples reach just past the start of the third pass at 262144, whose first note-on
    // shows that the second pass ended cleanly too.
    EXPECT_EQ (host.blocks (263), expected);
}

TEST_F (ExactHost, AuditionSpanEndsOverlappingNotesOfOnePitchOnce)
{
    TestHost host (processor, exactRate, 1000);
    usePhraseNotes (processor, 2, { 4.0, 4.0 }, { note (60, 90, 0.0, 3.0), note (60, 91, 1.0, 2.5) });
    // Playback is never started: the audition alone plays the phrase's events within the slot,
    // here beats 0 to 4, and must follow the same re-strike rule as playback.
    processor.startChordAudition (0);

    const std::vector<SentEvent> expected = { on (0, 60, 90), off (sampleOf (1.0) - 1, 60), on (sampleOf (1.0), 60, 91),
                                              off (sampleOf (3.5), 60) };
    // 127 blocks end near beat 3.88, after the last note-off at 3.5 and before the slot's end at
    // beat 4.
    EXPECT_EQ (host.blocks (sampleOf (3.9) / 1000), expected);
}

namespace
{
    // One note as heard, with start and end as absolute sample numbers. The order and the equality
    // use all three fields, so two sorted lists of the same notes compare equal even when notes
    // share a start or a pitch.
    struct SoundedNote
    {
        int pitch, start, end;

        bool operator< (const SoundedNote& o) const { return std::tie (start, pitch, end) < std::tie (o.start, o.pitch, o.end); }
        bool operator== (const SoundedNote& o) const { return std::tie (start, pitch, end) == std::tie (o.start, o.pitch, o.end); }
    };

    // Lets GoogleTest print the notes in readable form when two lists differ.
    std::ostream& operator<< (std::ostream& out, const SoundedNote& n)
    {
        return out << "{" << n.pitch << ": " << n.start << " to " << n.end << "}";
    }

    // The notes as a receiver of the MIDI hears them; every note-off must end a sounding note that has
    // sounded for a sample at least, and no note-on may come for a pitch that still sounds.
    std::vector<SoundedNote> soundedNotes (const std::vector<SentEvent>& events)
    {
        std::vector<SoundedNote> notes;
        int startOf[128];
        std::fill (std::begin (startOf), std::end (startOf), -1);

        for (const auto& e : events)
        {
            if (e.isNoteOn)
            {
                EXPECT_EQ (startOf[e.pitch], -1) << "a second note-on while sounding: " << e;
                startOf[e.pitch] = e.sample;
            }
            else
            {
                EXPECT_NE (startOf[e.pitch], -1) << "a note-off without a sounding note: " << e;
                EXPECT_NE (startOf[e.pitch], e.sample) << "a note of no length: " << e;
                if (startOf[e.pitch] >= 0)
                    notes.push_back ({ e.pitch, startOf[e.pitch], e.sample });
                startOf[e.pitch] = -1;
            }
        }

        for (int pitch = 0; pitch < 128; ++pitch)
            EXPECT_EQ (startOf[pitch], -1) << "pitch " << pitch << " never ends";

        std::sort (notes.begin(), notes.end());
        return notes;
    }

    // Each note of the phrase sounds from its note-on to its note-off, unless a later note of its pitch
    // starts before that: then it ends one sample before that start, but never before the block of that
    // start nor before its own start.
    std::vector<SoundedNote> expectedNotes (const std::vector<PhraseEvent>& events, int passes, int passSamples,
                                            int blockSize)
    {
        // Joins each note-on with its own note-off by note number, since pitch alone is ambiguous
        // when notes overlap. Both must be present, as they are dereferenced below. The pointers
        // refer into events and are used only within this call.
        std::map<int, std::pair<const PhraseEvent*, const PhraseEvent*>> byNote;
        for (const auto& e : events)
            (e.isNoteOn ? byNote[e.note].first : byNote[e.note].second) = &e;

        std::vector<SoundedNote> notes;

        for (const auto& [number, ends] : byNote)
        {
            const auto* noteOn = ends.first;
            const auto* noteOff = ends.second;

            for (int pass = 0; pass < passes; ++pass)
            {
                const int offset = pass * passSamples;
                const int start = offset + sampleOf (noteOn->beat);
                int end = offset + sampleOf (noteOff->beat);

                for (const auto& [otherNumber, other] : byNote)
                {
                    const auto* otherOn = other.first;
                    // When two notes start on the same beat, the higher note number counts as the
                    // later one and so re-strikes the other.
                    const bool later = otherOn->beat > noteOn->beat || (! (otherOn->beat < noteOn->beat) && otherNumber > number);

                    // The start must lie strictly before the note-off. A note starting exactly
                    // where this one ends is an ordinary neighbour and does not shorten it.
                    if (otherOn->pitch == noteOn->pitch && later && otherOn->beat < noteOff->beat)
                    {
                        const int restrike = offset + sampleOf (otherOn->beat);
                        // With blocks of 1000, a re-strike at 65536 gives an end of 65535, while
                        // one at 66000 opens a block and keeps the end at 66000. If both notes
                        // start at 32768, the end is 32768 and not 32767. The outer minimum keeps
                        // the earliest end when several later notes overlap this one.
                        end = std::min (end, std::max ({ restrike - 1, restrike - restrike % blockSize, start }));
                    }
                }

                notes.push_back ({ noteOn->pitch, start, end });
            }
        }

        std::sort (notes.begin(), notes.end());
        return notes;
    }

    // A 4-bar phrase at 60 BPM, generated from the seed and rendered in the play style.
    void renderPhrase (VornAudioProcessor& processor, int style, std::uint32_t seed)
    {
        processor.bpm.exchange (60.0);
        processor.setLengthBars (4);
        processor.generateProgression (seed);
        processor.setPlayStyle (style);
    }

    std::vector<PhraseEvent> phraseEventsOf (VornAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        return processor.phraseEvents;
    }
}

// Over rendered phrases of every play style, two passes as a host hears them: every note-off ends a
// sounding note, and every note sounds for its rendered length unless a later note of its pitch re-strikes it.
TEST (PlaybackOfRenderedPhrases, EveryNoteEndsOnceAndSoundsItsLength)
{
    for (int style = 0; style < numPlayStyles; ++style)
        for (const std::uint32_t seed : { 11u, 12u, 13u })
        {
            SCOPED_TRACE (::testing::Message() << "style " << style << " seed " << seed);
            VornAudioProcessor processor;
            renderPhrase (processor, style, seed);
            processor.setPlaying (true);

            // Blocks of 1000 samples put the passes' re-strikes at every position within a block.
            const int passSamples = 16 * samplesPerBeat;
            constexpr int blockSize = 1000;
            TestHost host (processor, exactRate, blockSize);
            auto sent = host.blocks (2 * passSamples / blockSize + 1);
            sent.erase (std::remove_if (sent.begin(), sent.end(), [&] (const SentEvent& e) { return e.sample >= 2 * passSamples; }),
                        sent.end());

            const auto events = phraseEventsOf (processor);

            ASSERT_FALSE (events.empty());
            EXPECT_EQ (soundedNotes (sent), expectedNotes (events, 2, passSamples, blockSize));
        }
}

// The same under a host that reports each block's start rounded to 1/1920 beat: every note-off still ends a
// sounding note, and every note starts and ends within the rounding of where it does for an exact host.
TEST (PlaybackOfRenderedPhrases, UnderARoundingHostEveryNoteEndsOnceAndSoundsItsLength)
{
    constexpr int ticksPerBeat = 1920;
    constexpr int blockSize = 100;
    const int passSamples = 16 * samplesPerBeat;

    // Half a tick for the block's start, a sample for rounding to samples, one for a re-strike's note-off.
    const int mostApart = static_cast<int> (std::ceil (samplesPerBeat / double (ticksPerBeat) / 2.0)) + 2;

    const auto byPitch = [] (std::vector<SoundedNote> notes)
    {
        std::sort (notes.begin(), notes.end(),
                   [] (const SoundedNote& a, const SoundedNote& b) { return std::tie (a.pitch, a.start, a.end) < std::tie (b.pitch, b.start, b.end); });
        return notes;
    };

    for (int style = 0; style < numPlayStyles; ++style)
        for (const std::uint32_t seed : { 11u, 12u, 13u })
        {
            SCOPED_TRACE (::testing::Message() << "style " << style << " seed " << seed);
            VornAudioProcessor processor;
            renderPhrase (processor, style, seed);

            TickHost tickHost (processor, exactRate, blockSize, 60.0, ticksPerBeat);
            auto sent = tickHost.playFrom (0.0, 2 * passSamples / blockSize + 1);

            // Note-offs come at least 0.002 beat before the loop end, the next pass's note-ons at it.
            const int cut = 2 * passSamples - samplesPerBeat / 1000;
            sent.erase (std::remove_if (sent.begin(), sent.end(), [&] (const SentEvent& e) { return e.sample >= cut; }),
                        sent.end());

            const auto events = phraseEventsOf (processor);

            const auto heard = byPitch (soundedNotes (sent));
            const auto expected = byPitch (expectedNotes (events, 2, passSamples, blockSize));
            ASSERT_FALSE (expected.empty());
            ASSERT_EQ (heard.size(), expected.size());

            for (std::size_t i = 0; i < heard.size(); ++i)
            {
                EXPECT_EQ (heard[i].pitch, expected[i].pitch) << expected[i];
                EXPECT_LE (std::abs (heard[i].start - expected[i].start), mostApart) << expected[i] << " heard " << heard[i];
                EXPECT_LE (std::abs (heard[i].end - expected[i].end), mostApart) << expected[i] << " heard " << heard[i];
            }
        }
}

// A chord auditioned and released while a rendered phrase plays over the loop end, in both audition forms,
// under an exact host and under one that rounds its position: the output never strikes a sounding key, every
// note-off ends a sounding note of some length, and once the host stops and the ring is over nothing sounds.
TEST (PlaybackOfRenderedPhrases, AChordAuditionedMidPlaybackStrikesNoKeyTwice)
{
    constexpr int blockSize = 250;

    for (const int ticksPerBeat : { 0, 1920 })
        for (const bool heldChord : { false, true })
            for (const bool letRing : { false, true })
                for (int style = 0; style < (heldChord ? 1 : numPlayStyles); ++style)
                    for (const std::uint32_t seed : { 11u, 12u })
                    {
                        SCOPED_TRACE (::testing::Message() << "ticks " << ticksPerBeat << (heldChord ? " held chord" : " span")
                                                           << (letRing ? " let ring" : "") << " style " << style
                                                           << " seed " << seed);
                        VornAudioProcessor processor;
                        renderPhrase (processor, style, seed);

                        if (heldChord)
                        {
                            processor.setBassStyle (0);
                            processor.setToplineMode (0);
                            ASSERT_TRUE (processor.isPlainSustainStyle());
                        }

                        TickHost tickHost (processor, exactRate, blockSize, 60.0, ticksPerBeat);
                        std::vector<SentEvent> sent;
                        const auto play = [&] (int fromBlock, int toBlock)
                        {
                            for (int block = fromBlock; block < toBlock; ++block)
                                for (const auto& e : tickHost.playFrom (block * tickHost.blockBeats, 1))
                                    sent.push_back (e);
                        };
                        const auto blockAt = [&] (double beat) { return static_cast<int> (beat / tickHost.blockBeats); };

                        // The phrase loops every 16 beats; the audition sounds across the loop end.
                        play (0, blockAt (13.3));
                        processor.startChordAudition (std::max (processor.currentChordIndex.load(), 0));
                        play (blockAt (13.3), blockAt (16.6));
                        processor.stopChordAudition (letRing);
                        play (blockAt (16.6), blockAt (18.0));

                        for (const auto& e : tickHost.stopAt (18.0, blockAt (1.0)))
                            sent.push_back (e);

                        soundedNotes (sent);
                    }
}
