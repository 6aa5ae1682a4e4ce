#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Vorn;
using namespace VornTest;

namespace
{
    constexpr int blockSize = 1024;
    // At 60 BPM a beat is 32768 samples, so a block is 1024 / 32768 = 1/32 beat, which is exact in
    // binary and adds up without rounding.
    constexpr double blockBeats = double (blockSize) / samplesPerBeat;

    // A processor driven by a host's play head, in blocks of blockSize.
    struct HostedProcessor
    {
        HostedProcessor() { processor.setPlayHead (&playHead); }

        // Declared before host, which takes the processor when it is built; the constructor body
        // runs once both exist.
        VornAudioProcessor processor;
        TestPlayHead playHead;
        TestHost host { processor, exactRate, blockSize };
    };

    struct HostSync : ::testing::Test, HostedProcessor
    {
        HostSync()
        {
            usePhrase (processor, 1, { 2.0, 2.0 },
                       { noteOnAt (0.0, 48, 90), noteOnAt (2.0, 60, 80), noteOnAt (2.0 + beatOfSample (100.0), 62, 70) });
        }
    };
}

TEST_F (HostSync, HostStartDrivesPlaybackFromItsPosition)
{
    playHead.set (true, 2.0, 60.0);

    const std::vector<SentEvent> fromBeatTwo = { on (0, 60, 80), on (100, 62, 70) };
    EXPECT_EQ (host.block(), fromBeatTwo);
    EXPECT_TRUE (processor.playing.load());
    EXPECT_TRUE (processor.hostWasPlaying);
    EXPECT_EQ (processor.currentChordIndex.load(), 1);
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), 2.0 + blockBeats);

    // The host's position wins over the processor's own in every block; the notes of the old position end.
    playHead.set (true, 0.0, 60.0);
    // The jump lands at the first sample of the second block, 1024, and the note-offs come before
    // the new note-on of that sample.
    const std::vector<SentEvent> fromBeatZero = { off (blockSize, 60), off (blockSize, 62), on (blockSize, 48, 90) };
    EXPECT_EQ (host.block(), fromBeatZero);
    EXPECT_EQ (processor.currentChordIndex.load(), 0);
}

TEST_F (HostSync, HostDrivenPlaybackWrapsEvenWithoutLoop)
{
    processor.setLoop (false);

    // 100 samples before the loop end of 4 beats.
    playHead.set (true, 4.0 - beatOfSample (100.0), 60.0);
    // Beat 0 comes round 100 samples into the block; the other 924 samples leave the playhead at
    // beatOfSample (924).
    const std::vector<SentEvent> expected = { on (100, 48, 90) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_TRUE (processor.playing.load());
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), beatOfSample (blockSize - 100));
}

TEST_F (HostSync, HostStopAfterDrivingEndsNotesAndStops)
{
    playHead.set (true, 0.0, 60.0);
    host.block();

    playHead.set (false, blockBeats, 60.0);
    const std::vector<SentEvent> ended = { off (blockSize, 48) };
    EXPECT_EQ (host.block(), ended);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_FALSE (processor.hostWasPlaying);
    EXPECT_EQ (processor.currentChordIndex.load(), -1);

    // From now the stopped host no longer counts as having driven: the user can play.
    processor.setPlaying (true);
    // The user's start begins at beat 0 in the third block, although the host reports a stopped
    // position of one block.
    const std::vector<SentEvent> userStart = { on (2 * blockSize, 48, 90) };
    EXPECT_EQ (host.block(), userStart);
    EXPECT_TRUE (processor.playing.load());
}

TEST_F (HostSync, StoppedHostThatNeverDroveLeavesTheTransportAlone)
{
    // Beat 17 is far from the processor's own position, so hearing the note of beat 0 shows that a
    // stopped host's position is not taken over.
    playHead.set (false, 17.0, 60.0);
    processor.setPlaying (true);

    const std::vector<SentEvent> expected = { on (0, 48, 90) };
    EXPECT_EQ (host.block(), expected);
    EXPECT_TRUE (processor.playing.load());
    EXPECT_FALSE (processor.hostWasPlaying);
}

TEST_F (HostSync, HostTempoIsTakenOnlyInsideItsRange)
{
    // Both limits are inclusive, and NaN leaves the tempo as it was. The host is stopped here, so
    // its tempo counts even while its transport does not run.
    const std::pair<double, double> cases[] = { { 19.9, 92.0 }, { 20.0, 20.0 }, { 999.0, 999.0 },
                                                { 1000.0, 92.0 }, { std::numeric_limits<double>::quiet_NaN(), 92.0 } };

    for (const auto& [hostTempo, expected] : cases)
    {
        // Reset so that a refused tempo is compared with 92 and not with what the previous case
        // left behind.
        processor.bpm.exchange (92.0);
        playHead.set (false, 0.0, hostTempo);
        host.block();
        EXPECT_DOUBLE_EQ (processor.bpm.load(), expected) << "host tempo " << hostTempo;
    }
}

TEST_F (HostSync, HostTempoTimesTheBlock)
{
    // At 120 BPM a beat is 16384 samples.
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (beatOfSample (2048.0), 60, 90) });
    playHead.set (false, 0.0, 120.0);
    processor.setPlaying (true);

    // The note lies 2048 / 32768 = 0.0625 beat in, and 0.0625 * 16384 = 1024: the first sample of
    // the second block.
    const std::vector<SentEvent> expected = { on (1024, 60, 90) };
    EXPECT_EQ (host.blocks (2), expected);
}

TEST_F (HostSync, WithoutPlayheadOrPositionTheProcessorRunsOnItsOwn)
{
    processor.bpm.exchange (60.0);

    processor.setPlayHead (nullptr);
    processor.setPlaying (true);
    const std::vector<SentEvent> expected = { on (0, 48, 90) };
    EXPECT_EQ (host.block(), expected);

    processor.setPlayHead (&playHead); // a playhead that reports no position
    // Silent because the next note is at beat 2, but the playhead must still have moved on by a
    // block.
    EXPECT_TRUE (host.block().empty());
    EXPECT_TRUE (processor.playing.load());
    EXPECT_DOUBLE_EQ (processor.bpm.load(), 60.0);
    EXPECT_DOUBLE_EQ (processor.playheadBeat.load(), 2.0 * blockBeats);
}

TEST_F (HostSync, PlayingHostWithoutAUsablePositionChangesNothing)
{
    // The three cases share one processor: none of them starts playback, so the next one begins
    // from the same stopped state.
    const juce::Optional<double> positions[] = { juce::nullopt, std::numeric_limits<double>::quiet_NaN(),
                                                 std::numeric_limits<double>::infinity() };

    for (const auto& ppq : positions)
    {
        playHead.set (true, ppq, 60.0);
        EXPECT_TRUE (host.block().empty());
        EXPECT_FALSE (processor.playing.load());
        EXPECT_FALSE (processor.hostWasPlaying);
    }
}

TEST_F (HostSync, HostSyncOffIgnoresTheHost)
{
    processor.setHostSync (false);
    playHead.set (true, 2.0, 120.0);

    // If the host got through, 60 would sound at sample 0 and the tempo would be 120.
    EXPECT_TRUE (host.block().empty());
    EXPECT_FALSE (processor.playing.load());
    EXPECT_DOUBLE_EQ (processor.bpm.load(), 92.0);
}

TEST_F (HostSync, TurningHostSyncOffEndsHostDrivenPlayback)
{
    playHead.set (true, 0.0, 60.0);
    host.block();
    ASSERT_EQ (processor.currentChordIndex.load(), 0);

    // The transport state is cleared at once, outside a block; the note-off for 48 goes out with
    // the next block.
    processor.setHostSync (false);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_FALSE (processor.hostWasPlaying);
    EXPECT_EQ (processor.currentChordIndex.load(), -1);

    const std::vector<SentEvent> ended = { off (blockSize, 48) };
    EXPECT_EQ (host.block(), ended);

    // Back on, the still-playing host drives again.
    processor.setHostSync (true);
    playHead.set (true, 2.0, 60.0);
    const std::vector<SentEvent> again = { on (2 * blockSize, 60, 80), on (2 * blockSize + 100, 62, 70) };
    EXPECT_EQ (host.block(), again);
}

TEST_F (HostSync, HostSyncFoundOffByTheBlockEndsHostDrivenPlayback)
{
    playHead.set (true, 0.0, 60.0);
    host.block();

    // Written straight to the flag, past setHostSync and what it clears, so the block itself has
    // to notice the change, end the notes and clear both flags.
    processor.hostSync.exchange (false);
    const std::vector<SentEvent> ended = { off (blockSize, 48) };
    EXPECT_EQ (host.block(), ended);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_FALSE (processor.hostWasPlaying);
}

TEST_F (HostSync, QueuedJumpWaitsWhileTheHostDrives)
{
    playHead.set (true, 0.0, 60.0);
    host.block();
    processor.jumpToChord (1);

    // With the first block these make 40 / 32 = 1.25 beats. Beat 1 goes by, yet the jump is
    // neither carried out nor dropped, and the host stays inside slot 0, which ends at beat 2.
    for (int i = 1; i < 40; ++i)
    {
        playHead.set (true, i * blockBeats, 60.0);
        host.block();
    }

    EXPECT_EQ (processor.queuedChordIndex.load(), 1);
    EXPECT_EQ (processor.currentChordIndex.load(), 0);
}

TEST (HostSyncStandalone, StandaloneIgnoresTheHost)
{
    // The wrapper type is fixed during construction, so it is set just before and put back right
    // after, or later processors would count as standalone too. The HostSync fixture cannot be
    // used, since it builds its processor before the test body runs.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VornAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    TestHost host (processor, exactRate, blockSize);
    usePhrase (processor, 1, { 2.0, 2.0 }, { noteOnAt (0.0, 48, 90), noteOnAt (2.0, 60, 80) });

    playHead.set (true, 2.0, 120.0);
    EXPECT_TRUE (host.block().empty());
    EXPECT_FALSE (processor.playing.load());
    EXPECT_DOUBLE_EQ (processor.bpm.load(), 92.0);

    // Own transport from beat 0; a host that stops after that changes nothing either.
    processor.setPlaying (true);
    const std::vector<SentEvent> expected = { on (blockSize, 48, 90) };
    EXPECT_EQ (host.block(), expected);
    playHead.set (false, 0.0, 120.0);
    EXPECT_TRUE (host.block().empty());
    EXPECT_TRUE (processor.playing.load());

    // Switching host sync off ends host-driven playback only; the user's own keeps running.
    processor.setHostSync (false);
    EXPECT_TRUE (processor.playing.load());
}

namespace
{
    // Two bars: 48 over beats 0 to 3, 60 over beats 6 to 7.9.
    struct HostJumps : HostSync
    {
        HostJumps()
        {
            // Replaces the phrase the base constructor loaded. This one carries its own note-offs,
            // so a jump can skip one.
            usePhrase (processor, 2, { 4.0, 4.0 },
                       { noteOnAt (0.0, 48, 90, laneBass, 0), noteOffAt (3.0, 48, laneBass, 0),
                         noteOnAt (6.0, 60, 80, laneChords, 1), noteOffAt (7.9, 60, laneChords, 1) });
        }

        // Blocks whose host position runs on from a beat, as a playing host reports it.
        std::vector<SentEvent> hostPlays (double fromBeat, int blocks)
        {
            std::vector<SentEvent> events;

            for (int i = 0; i < blocks; ++i)
            {
                // Worked out from i and not from the processor's playhead, so a call that starts
                // elsewhere reaches the processor as a jump.
                playHead.set (true, fromBeat + i * blockBeats, 60.0);
                for (const auto& e : host.block())
                    events.push_back (e);
            }

            return events;
        }
    };
}

TEST_F (HostJumps, AJumpBackEndsTheSoundingNotesAtTheFirstSample)
{
    // Eight blocks lead from beat 6 to 6.25, inside the note 60; the jump then skips its note-off
    // at 7.9.
    EXPECT_EQ (hostPlays (6.0, 8), (std::vector<SentEvent> { on (0, 60, 80) }));

    const int jump = host.elapsed;
    EXPECT_EQ (hostPlays (0.0, 1), (std::vector<SentEvent> { off (jump, 60), on (jump, 48, 90) }));
}

TEST_F (HostJumps, AJumpForwardEndsTheSoundingNotesAtTheFirstSample)
{
    EXPECT_EQ (hostPlays (0.0, 4), (std::vector<SentEvent> { on (0, 48, 90) }));

    const int jump = host.elapsed;
    // Going from beat 0.125 to 5 passes over the note-off at beat 3, so the jump has to end 48. No
    // note starts in this block.
    EXPECT_EQ (hostPlays (5.0, 1), (std::vector<SentEvent> { off (jump, 48) }));
}

// Off by up to a block either way (a host's rounding, a tempo change within the block) counts as no jump.
struct HostJumpTolerance : HostJumps, ::testing::WithParamInterface<double> {};

TEST_P (HostJumpTolerance, APositionWithinABlockOfTheExpectedOneIsNoJump)
{
    EXPECT_EQ (hostPlays (0.0, 4), (std::vector<SentEvent> { on (0, 48, 90) }));
    // The expected position is 4 blocks in; 1.0 and -1.0 put the host at 5 and 3, so the limit
    // itself is still no jump. A jump would show as a note-off for 48.
    EXPECT_TRUE (hostPlays ((4.0 + GetParam()) * blockBeats, 1).empty());
}

INSTANTIATE_TEST_SUITE_P (HostJumps, HostJumpTolerance, ::testing::Values (0.5, -0.5, 1.0, -1.0));

// A host cycling beats 0 to 7 of the 8-beat phrase: the note sounding at each jump back ends there.
TEST_F (HostJumps, AHostCycleLeavesNothingSounding)
{
    // 7 beats * 32 blocks = 224, a whole number, so a cycle ends exactly at beat 7, before the
    // note-off at 7.9.
    constexpr int blocksPerCycle = static_cast<int> (7.0 / blockBeats);
    std::vector<SentEvent> events;

    for (int pass = 0; pass < 3; ++pass)
        for (const auto& e : hostPlays (0.0, blocksPerCycle))
            events.push_back (e);

    // One block of a fourth cycle, whose jump back ends the 60 of the third.
    for (const auto& e : hostPlays (0.0, 1))
        events.push_back (e);

    std::vector<SentEvent> expected;
    for (int pass = 0; pass < 3; ++pass)
    {
        // A pass lasts 224 * 1024 = 229376 samples. The first follows no jump and so has no
        // leading note-off.
        const int start = pass * blocksPerCycle * blockSize;
        if (pass > 0)
            expected.push_back (off (start, 60));
        expected.push_back (on (start, 48, 90));
        expected.push_back (off (start + 3 * samplesPerBeat, 48));
        expected.push_back (on (start + 6 * samplesPerBeat, 60, 80));
    }
    expected.push_back (off (3 * blocksPerCycle * blockSize, 60));
    expected.push_back (on (3 * blocksPerCycle * blockSize, 48, 90));

    EXPECT_EQ (events, expected);
}

// A host that simply plays on hears exactly what the processor's own transport plays, loop wraps included.
TEST (HostDrivenPlayback, MatchesTheProcessorsOwnTransport)
{
    // The comparison relies on two fresh processors holding the same phrase, so that only the
    // driver of the transport differs.
    VornAudioProcessor hosted, ownTransport;
    TestPlayHead playHead;
    hosted.setPlayHead (&playHead);
    ownTransport.bpm.exchange (60.0);
    ownTransport.setPlaying (true);

    TestHost hostedHost (hosted, exactRate, blockSize), ownHost (ownTransport, exactRate, blockSize);
    const int blocks = 40 * samplesPerBeat / blockSize; // past the 32-beat loop end

    for (int i = 0; i < blocks; ++i)
    {
        // The host's beat runs on to 40 without wrapping, so folding it into the loop is left to
        // the hosted processor.
        playHead.set (true, i * blockBeats, 60.0);
        ASSERT_EQ (hostedHost.block(), ownHost.block()) << "block " << i;
    }
}

namespace
{
    // One block of a playing host whose song position is `shift` samples off the exact one, after blocks that
    // were exact; a host rounding to ticks does this.
    struct ShiftedStart
    {
        const char* name;
        int shift;
        std::vector<SentEvent> expected;
    };

    std::vector<SentEvent> playWithOneShiftedStart (TestHost& host, TestPlayHead& playHead, int exactBlocks, int shift)
    {
        std::vector<SentEvent> events;

        for (int i = 0; i <= exactBlocks; ++i)
        {
            playHead.set (true, i * blockBeats + (i == exactBlocks ? beatOfSample (shift) : 0.0), 60.0);

            for (const auto& e : host.block())
                events.push_back (e);
        }

        return events;
    }
}

// The block plays on from where the last one ended to where the host says it ends: an event the host's start
// has passed goes out at sample 0, one the last block played is not played again, the others keep the host's
// timing.
TEST (HostShiftedStart, PlaysEveryEventOnceOnTheHostsClock)
{
    const std::vector<ShiftedStart> cases {
        { "exact", 0, { on (1020, 60, 80), on (1029, 62, 70) } },
        { "8 samples ahead", 8, { on (1020, 60, 80), on (1024, 62, 70) } },
        { "40 samples ahead", 40, { on (1020, 60, 80), on (1024, 62, 70) } },
        { "8 samples behind", -8, { on (1020, 60, 80), on (1024 + 13, 62, 70) } },
        { "40 samples behind", -40, { on (1020, 60, 80), on (1024 + 45, 62, 70) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedProcessor fresh;
        usePhrase (fresh.processor, 1, { 4.0 },
                   { noteOnAt (beatOfSample (1020.0), 60, 80), noteOnAt (beatOfSample (1029.0), 62, 70) });

        EXPECT_EQ (playWithOneShiftedStart (fresh.host, fresh.playHead, 1, c.shift), c.expected);
        EXPECT_DOUBLE_EQ (fresh.processor.playheadBeat.load(), beatOfSample (2 * blockSize + c.shift));
    }
}

// The same across the loop end: the last block wrapped, and the host's next start lies a little past the loop
// start or still a little before the loop end.
TEST (HostShiftedStart, AtTheLoopEndWrapsOnce)
{
    constexpr int loopSamples = 4 * samplesPerBeat;
    const std::vector<SentEvent> firstPass = { on (0, 48, 90), off (samplesPerBeat, 48), on (loopSamples - 4, 50, 70),
                                               off (loopSamples - 1, 50) };
    const auto then = [&] (SentEvent e)
    {
        auto events = firstPass;
        events.push_back (e);
        return events;
    };

    const std::vector<ShiftedStart> cases {
        { "exact", 0, then (on (loopSamples, 48, 90)) },
        { "8 samples ahead", 8, then (on (loopSamples, 48, 90)) },
        { "8 samples behind", -8, then (on (loopSamples + 8, 48, 90)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedProcessor fresh;
        usePhrase (fresh.processor, 1, { 4.0 },
                   { noteOnAt (0.0, 48, 90, laneBass, 0), noteOffAt (1.0, 48, laneBass, 0),
                     noteOnAt (4.0 - beatOfSample (4.0), 50, 70, laneChords, 1) });

        EXPECT_EQ (playWithOneShiftedStart (fresh.host, fresh.playHead, loopSamples / blockSize, c.shift), c.expected);
    }
}
