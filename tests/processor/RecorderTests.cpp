/*
 * Plays MIDI through the processor block by block and checks the take it records. toggleRecording
 * arms the recorder, or starts it at once while something already plays; when armed, the first
 * note-on starts the clock, and the next toggle stops it and closes held notes. The fixture runs
 * at 60 BPM and 32768 Hz, where a beat lasts one second and 32 blocks, so expected times follow
 * from counted samples. Tests compare the finished notes through getTake() and the clock through
 * the processor's atomics.
 */
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vorn;
using namespace VornTest;

namespace
{
    constexpr int blockSize = 1024; // 1/32 beat

    juce::MidiMessage noteOn (int pitch, int velocity, int channel = 1)
    {
        // The cast selects JUCE's overload with a velocity from 0 to 127; a plain int would be
        // ambiguous with the float one. JUCE treats a note-on of velocity 0 as a note-off, which
        // some tests rely on.
        return juce::MidiMessage::noteOn (channel, pitch, static_cast<juce::uint8> (velocity));
    }

    juce::MidiMessage noteOff (int pitch, int channel = 1)
    {
        return juce::MidiMessage::noteOff (channel, pitch, static_cast<juce::uint8> (0));
    }

    PhraseNote taken (int pitch, int velocity, double start, double length, int lane)
    {
        return { pitch, velocity, start, length, lane, 0 };
    }

    struct Recorder : ::testing::Test
    {
        // Runs after both members exist, so the processor is already prepared when its tempo and
        // phrase are replaced. The phrase has no events, so a take holds only what a test sends
        // in, unless it sets up notes of its own.
        Recorder()
        {
            processor.bpm.exchange (60.0);
            usePhrase (processor, 1, { 4.0 }, {});
        }

        // Compares position by position, so the expected notes must be in take order: by start
        // beat, then by pitch.
        void expectTake (const std::vector<PhraseNote>& expected)
        {
            const auto notes = processor.getTake();
            // Protects the indexing below, but leaves only this function; the calling test goes
            // on.
            ASSERT_EQ (notes.size(), expected.size());

            for (std::size_t i = 0; i < notes.size(); ++i)
            {
                EXPECT_EQ (notes[i].pitch, expected[i].pitch) << i;
                EXPECT_EQ (notes[i].velocity, expected[i].velocity) << i;
                EXPECT_DOUBLE_EQ (notes[i].startBeat, expected[i].startBeat) << i;
                EXPECT_DOUBLE_EQ (notes[i].lengthBeats, expected[i].lengthBeats) << i;
                EXPECT_EQ (notes[i].lane, expected[i].lane) << i;
                // The fixture's phrase has a single slot, so every note belongs to chord 0.
                EXPECT_EQ (notes[i].chordIndex, 0) << i;
            }
        }

        VornAudioProcessor processor;
        // Must follow processor: it keeps a reference to it and calls prepareToPlay on
        // construction.
        TestHost host { processor, exactRate, blockSize };
    };
}

TEST_F (Recorder, ArmedRecordingStartsWithTheFirstNote)
{
    processor.toggleRecording();
    EXPECT_EQ (processor.recordState.load(), recordArmed);
    // While armed, empty blocks don't move the clock.
    host.blocks (3);
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 0.0);

    // The first note at sample 300 is beat 0; the block adds its remaining 724 samples.
    host.block (midiOf ({ { noteOn (60, 100, 5), 300 } }));
    EXPECT_EQ (processor.recordState.load(), recordRecording);
    // The length is already readable during the recording and grows with each block; it doesn't
    // wait for the stop.
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), beatOfSample (724));
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 724 / exactRate);

    host.blocks (18);
    // The release lies 19256 samples after the start, about 0.588 beat. The rest of this block
    // still counts for the take, which ends at 20180 samples, about 0.616 beat.
    host.block (midiOf ({ { noteOff (60, 5), 100 } }));
    processor.toggleRecording();

    // Released 724 + 18 x 1024 + 100 samples after it began; the take ends with the clock.
    expectTake ({ taken (60, 100, 0.0, beatOfSample (724 + 18 * 1024 + 100), laneChords) });
    EXPECT_EQ (processor.recordState.load(), recordIdle);
    EXPECT_TRUE (processor.hasTake.load());
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), beatOfSample (724 + 19 * 1024));
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), (724 + 19 * 1024) / exactRate);
}

TEST_F (Recorder, ReStruckHeldPitchClosesTheFirstNote)
{
    processor.toggleRecording();
    host.block (midiOf ({ { noteOn (60, 90), 0 }, { noteOn (62, 91), 0 }, { noteOn (60, 92), 10 } }));
    // Sample 976 of the second block is 2000 from the start, about 0.061 beat and above the
    // minimum of 0.04. The first 60 lasted only 10 samples and is raised to 0.04, so it overlaps
    // the 60 that replaced it.
    host.block (midiOf ({ { noteOn (62, 93), 976 } }));
    host.blocks (30);
    processor.toggleRecording();

    // 60 again after 10 samples: at least 0.04 beat; 62 again after 2000 samples: as played.
    // The held notes close at the stop, one beat in.
    expectTake ({ taken (60, 90, 0.0, 0.04, laneChords), taken (62, 91, 0.0, beatOfSample (2000), laneChords),
                  taken (60, 92, beatOfSample (10), 1.0 - beatOfSample (10), laneChords),
                  taken (62, 93, beatOfSample (2000), 1.0 - beatOfSample (2000), laneChords) });
}

// A released note gets at least 0.05 beat, a longer minimum than the 0.04 of a re-struck one. The
// single block is 0.03125 beat long, so the whole take is stretched to 0.25, and the held 64 is
// measured to that stretched end.
TEST_F (Recorder, ShortNotesAndShortTakesGetTheirMinimumLengths)
{
    processor.toggleRecording();
    host.block (midiOf ({ { noteOn (60, 90), 0 }, { noteOff (60), 500 }, { noteOn (64, 90), 600 } }));
    processor.toggleRecording();

    // Released after 500 samples (0.015 beat): 0.05. Stopped after 1/32 beat: the take ends at 0.25,
    // and the note still held at the stop reaches there.
    expectTake ({ taken (60, 90, 0.0, 0.05, laneChords),
                  taken (64, 90, beatOfSample (600), 0.25 - beatOfSample (600), laneChords) });
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 0.25);
}

TEST_F (Recorder, NotesHeldAtTheStopCloseAtTheStopTime)
{
    processor.toggleRecording();
    host.block (midiOf ({ { noteOn (60, 90), 0 } }));
    host.blocks (62);
    // The note starts 63 x 1024 + 1000 = 65512 samples in, and the block ends at 65536, which is
    // beat 2.
    host.block (midiOf ({ { noteOn (62, 90), 1000 } }));
    processor.toggleRecording();

    // Stop at beat 2: 60 lasts 2 beats, 62 began 24 samples before the stop: 0.06 beat.
    expectTake ({ taken (60, 90, 0.0, 2.0, laneChords), taken (62, 90, beatOfSample (65512), 0.06, laneChords) });
    // The minimum of 0.06 beat carries the second note past the stop, but the take isn't
    // lengthened for it.
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 2.0);
}

TEST_F (Recorder, StopWithoutNotesLeavesNoTake)
{
    // With playback on, the toggle skips the armed state and the clock runs without any note.
    processor.setPlaying (true);
    processor.toggleRecording();
    EXPECT_EQ (processor.recordState.load(), recordRecording);

    host.blocks (10);
    processor.toggleRecording();

    EXPECT_FALSE (processor.hasTake.load());
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 0.0);
    // The clock keeps its ten blocks, 0.3125 second, after the stop, while the take length falls
    // back to 0 because nothing was captured.
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 10 * blockSize / exactRate);
    EXPECT_TRUE (processor.getTake().empty());
}

TEST_F (Recorder, TakeBarsRoundsUpAndStaysInRange)
{
    // Beats are divided by four and rounded up, then held between 1 and 64: 17 beats are 4.25 bars
    // and give 5, while 256.5 beats would give 65 and stay at 64. An empty take still counts as
    // one bar.
    const std::pair<double, int> cases[] = { { 0.0, 1 },  { 0.5, 1 },  { 4.0, 1 },    { 4.01, 2 },
                                             { 17.0, 5 }, { 252.0, 63 }, { 256.5, 64 }, { 1000.0, 64 } };

    for (const auto& [beats, bars] : cases)
    {
        processor.takeLengthBeats.exchange (beats);
        EXPECT_EQ (processor.takeBars(), bars) << beats << " beats";
    }
}

TEST_F (Recorder, IdleAndArmedIgnoreWhatTheyMust)
{
    // Idle: a note-on is not captured.
    host.block (midiOf ({ { noteOn (60, 90), 0 } }));
    EXPECT_EQ (processor.recordState.load(), recordIdle);

    // Armed: note-offs (also as note-ons of velocity 0) neither start nor close anything.
    processor.toggleRecording();
    host.block (midiOf ({ { noteOff (60), 0 }, { noteOn (61, 0), 5 } }));
    EXPECT_EQ (processor.recordState.load(), recordArmed);
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 0.0);

    host.block (midiOf ({ { noteOn (62, 90), 0 } }));
    host.block();
    // Once recording, a note-on of velocity 0 does close the note: it started two blocks earlier,
    // so it lasts 2048 samples or 0.0625 beat.
    host.block (midiOf ({ { noteOn (62, 0), 0 } }));
    processor.toggleRecording();
    expectTake ({ taken (62, 90, 0.0, beatOfSample (2 * blockSize), laneChords) });
}

TEST_F (Recorder, OwnAndIncomingNotesAreCapturedWithTheirLanes)
{
    // The phrase supplies one note for each of three lanes. Playback starts before the recording
    // and no block runs in between, so phrase beats and take beats agree.
    usePhrase (processor, 1, { 4.0 },
               { noteOnAt (0.0, 48, 100, laneBass), noteOnAt (0.25, 60, 90), noteOffAt (0.5, 48, laneBass),
                 noteOnAt (0.5, 72, 80, laneTopline), noteOffAt (0.625, 72, laneTopline), noteOffAt (0.75, 60) });
    processor.setPlaying (true);
    processor.toggleRecording();

    // Incoming notes on any channel: lane 1. 50 starts with 60 and sorts before it.
    host.blocks (8);
    // Eight blocks have passed, so the note begins at beat 0.25. Its release comes four blocks
    // later, at beat 0.375, and the 32 blocks in total end the take at beat 1.
    host.block (midiOf ({ { noteOn (50, 70, 10), 0 } }));
    host.blocks (3);
    host.block (midiOf ({ { noteOff (50, 10), 0 } }));
    host.blocks (19);
    processor.toggleRecording();

    expectTake ({ taken (48, 100, 0.0, 0.5, laneBass), taken (50, 70, 0.25, 0.125, laneChords),
                  taken (60, 90, 0.25, 0.5, laneChords), taken (72, 80, 0.5, 0.125, laneTopline) });
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 1.0);
}

TEST_F (Recorder, PreviewNotesAreCapturedOnTheBassLaneOnlyWhenFirstAndLow)
{
    struct Case
    {
        std::vector<VoicedNote> voicing;
        std::vector<int> lanes;
    };

    // The highest first note that still goes to the bass lane is 51; 52 goes to the chords. In the
    // first row 48 is low enough but isn't the first note, so it stays with the chords.
    const Case cases[] = {
        { { { 40, 90, 0.0, true }, { 55, 80, 0.0, false }, { 48, 80, 0.0, false } }, { laneBass, laneChords, laneChords } },
        { { { 51, 90, 0.0, true }, { 64, 80, 0.0, false } }, { laneBass, laneChords } },
        { { { 52, 90, 0.0, true }, { 64, 80, 0.0, false } }, { laneChords, laneChords } },
    };

    usePlainSustainStyle (processor);

    for (const auto& c : cases)
    {
        setVoicing (processor, 0, c.voicing);
        // Arming comes before the audition, because a toggle during one starts recording at once.
        // From the second round on, it also drops the take of the round before.
        processor.toggleRecording();
        processor.startChordAudition (0); // arms -> recording at the first preview note
        host.block();
        EXPECT_EQ (processor.recordState.load(), recordRecording);
        host.blocks (3);
        // Four blocks have sounded by now. The note-offs go out at the start of the next block,
        // which gives each note a length of 4096 samples or 0.125 beat.
        processor.stopChordAudition (false);
        host.block();
        processor.toggleRecording();

        const auto notes = processor.getTake();
        ASSERT_EQ (notes.size(), c.voicing.size());

        for (std::size_t i = 0; i < c.voicing.size(); ++i)
        {
            // Looks notes up by pitch because the take is sorted: the voicing 40, 55, 48 comes
            // back as 40, 48, 55.
            const auto found = std::find_if (notes.begin(), notes.end(),
                                             [&] (const PhraseNote& n) { return n.pitch == c.voicing[i].pitch; });
            ASSERT_NE (found, notes.end());
            EXPECT_EQ (found->lane, c.lanes[i]) << "pitch " << c.voicing[i].pitch;
            EXPECT_DOUBLE_EQ (found->startBeat, 0.0);
            EXPECT_DOUBLE_EQ (found->lengthBeats, beatOfSample (4 * blockSize));
        }
    }
}

TEST_F (Recorder, ClockFollowsTheHostTempo)
{
    TestPlayHead playHead;
    // The host reports a tempo of 120 without playing, and that tempo still replaces the
    // processor's own 60 for the clock.
    playHead.set (false, 0.0, 120.0);
    processor.setPlayHead (&playHead);

    processor.toggleRecording();
    host.block (midiOf ({ { noteOn (60, 90), 0 } }));
    host.block();

    // Two blocks at 120 BPM: 2048 samples = 1/8 beat, 1/16 second.
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 0.125);
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 0.0625);
}

TEST_F (Recorder, RecordingStartsAtOnceWhileASpanLoops)
{
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 60, 90), noteOffAt (0.5, 60) });
    processor.startChordAudition (0);
    // Sends the note-on of 60 before the recorder starts, so that only its note-off falls into the
    // recording.
    host.block();

    processor.toggleRecording();
    EXPECT_EQ (processor.recordState.load(), recordRecording);
    host.blocks (32);

    // 60 began before the recording: its note-off at beat 0.5 finds nothing held, so the take stays
    // empty while the clock runs one beat.
    processor.toggleRecording();
    EXPECT_FALSE (processor.hasTake.load());
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 1.0);
}

// A second toggle before any note cancels the arming and leaves no trace in the clock or the take.
TEST_F (Recorder, ArmedToggleReturnsToIdle)
{
    processor.toggleRecording();
    processor.toggleRecording();
    EXPECT_EQ (processor.recordState.load(), recordIdle);
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 0.0);
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 0.0);
    EXPECT_FALSE (processor.hasTake.load());
}

TEST_F (Recorder, ArmingAgainDropsTheOldTake)
{
    processor.toggleRecording();
    host.block (midiOf ({ { noteOn (60, 90), 0 } }));
    processor.toggleRecording();
    ASSERT_TRUE (processor.hasTake.load());

    // The old take is gone as soon as the recorder is armed, not only when the first new note
    // arrives.
    processor.toggleRecording();
    EXPECT_EQ (processor.recordState.load(), recordArmed);
    EXPECT_FALSE (processor.hasTake.load());
    EXPECT_TRUE (processor.getTake().empty());
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 0.0);
}

TEST_F (Recorder, ClearTakeDropsEverythingEvenWhileRecording)
{
    processor.toggleRecording();
    // Leaves one finished note and one still held, so clearTake() has to drop both kinds.
    host.block (midiOf ({ { noteOn (60, 90), 0 }, { noteOff (60), 900 }, { noteOn (62, 90), 1000 } }));
    processor.clearTake();

    EXPECT_EQ (processor.recordState.load(), recordIdle);
    EXPECT_FALSE (processor.hasTake.load());
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 0.0);
    EXPECT_DOUBLE_EQ (processor.takeLengthBeats.load(), 0.0);
    EXPECT_TRUE (processor.getTake().empty());

    // After clearing, the recorder is idle and not armed, so a new note-on can't start it.
    host.block (midiOf ({ { noteOn (64, 90), 0 } }));
    EXPECT_TRUE (processor.getTake().empty());
    EXPECT_EQ (processor.recordState.load(), recordIdle);
    EXPECT_DOUBLE_EQ (processor.recordedSeconds.load(), 0.0);

    // A new take holds nothing of the cleared one.
    processor.toggleRecording();
    host.block (midiOf ({ { noteOn (65, 90), 0 } }));
    processor.toggleRecording();
    // Neither 60 nor the held 62 comes back. The one-block take is stretched to 0.25 beat, and the
    // held 65 with it.
    expectTake ({ taken (65, 90, 0.0, 0.25, laneChords) });
}
