#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace Vorn;
using namespace VornTest;

namespace
{
    constexpr double hostRate = 48000.0;

    // The constructor's phrase, cut to two bars so that the ten beats played pass the loop end.
    void useTwoBarPhrase (VornAudioProcessor& processor)
    {
        processor.setLengthBars (2);
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.allNotesOffRequested = false;
    }

    int blocksFor (double beats, double tempo, int blockSize)
    {
        return static_cast<int> (std::ceil (beats * 60.0 / tempo * hostRate / blockSize));
    }

    // The latest sample at or before `latest` that lies further than `margin` from every event.
    int sampleClearOfEvents (const std::vector<SentEvent>& events, int latest, int margin)
    {
        for (int sample = latest; sample > 0; --sample)
            if (std::none_of (events.begin(), events.end(), [&] (const SentEvent& e) { return std::abs (e.sample - sample) <= margin; }))
                return sample;

        return 0;
    }

    // Events of different pitches less than a sample apart may come out in either order, so the order that
    // counts is each pitch's own.
    std::map<int, std::vector<SentEvent>> byPitch (const std::vector<SentEvent>& events)
    {
        std::map<int, std::vector<SentEvent>> pitches;

        for (const auto& e : events)
            pitches[e.pitch].push_back (e);

        return pitches;
    }

    std::vector<SentEvent> eventsBefore (std::vector<SentEvent> events, int sample)
    {
        events.erase (std::remove_if (events.begin(), events.end(), [&] (const SentEvent& e) { return e.sample >= sample; }),
                      events.end());
        return events;
    }

    // Ticks per beat, block size, tempo.
    struct TickRounding : ::testing::TestWithParam<std::tuple<int, int, double>> {};
}

// Against a host that reports its position exactly, a host that rounds it to its ticks gets the same events,
// each pitch's in the same order, each moved by no more than the rounding: nothing twice, nothing left out.
TEST_P (TickRounding, PlaysTheSameEventsAsAnExactHost)
{
    const auto [ticksPerBeat, blockSize, tempo] = GetParam();

    VornAudioProcessor exact, rounded;
    useTwoBarPhrase (exact);
    useTwoBarPhrase (rounded);
    TickHost exactHost (exact, hostRate, blockSize, tempo, 0);
    TickHost roundingHost (rounded, hostRate, blockSize, tempo, ticksPerBeat);

    const int blocks = blocksFor (10.0, tempo, blockSize);
    const auto exactEvents = exactHost.playFrom (0.0, blocks);
    const auto roundedEvents = roundingHost.playFrom (0.0, blocks);

    // A block's start is off by at most half a tick, and an event is off by that plus the rounding to a sample.
    const double samplesPerTick = hostRate * 60.0 / tempo / ticksPerBeat;
    const int mostApart = static_cast<int> (std::ceil (samplesPerTick / 2.0)) + 1;

    // The last block ends on the rounded position, not the exact one: compare up to a sample that no event
    // lies near, so that both lists stop after the same event.
    const int lastBlockStart = (blocks - 1) * blockSize;
    const int cut = sampleClearOfEvents (exactEvents, lastBlockStart - 2 * mostApart, 2 * mostApart);
    const auto expected = eventsBefore (exactEvents, cut);
    const auto sent = eventsBefore (roundedEvents, cut);

    ASSERT_GT (expected.size(), 40u);
    ASSERT_EQ (sent.size(), expected.size());

    for (const auto& [pitch, expectedOfPitch] : byPitch (expected))
    {
        SCOPED_TRACE (::testing::Message() << "pitch " << pitch);
        const auto sentOfPitch = byPitch (sent)[pitch];
        ASSERT_EQ (sentOfPitch.size(), expectedOfPitch.size());

        for (std::size_t i = 0; i < sentOfPitch.size(); ++i)
        {
            SCOPED_TRACE (::testing::Message() << "expected " << expectedOfPitch[i] << ", sent " << sentOfPitch[i]);
            EXPECT_EQ (sentOfPitch[i].isNoteOn, expectedOfPitch[i].isNoteOn);
            EXPECT_EQ (sentOfPitch[i].velocity, expectedOfPitch[i].velocity);
            EXPECT_LE (std::abs (sentOfPitch[i].sample - expectedOfPitch[i].sample), mostApart);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostGrids, TickRounding,
                          ::testing::Combine (::testing::Values (1920, 960, 480), ::testing::Values (32, 64, 128, 1024),
                                              ::testing::Values (60.0, 93.0, 120.0, 174.0)),
                          [] (const auto& testCase)
                          {
                              return "ticks" + std::to_string (std::get<0> (testCase.param)) + "_block"
                                   + std::to_string (std::get<1> (testCase.param)) + "_bpm"
                                   + std::to_string (static_cast<int> (std::get<2> (testCase.param)));
                          });

namespace
{
    // Two bars: 48 over beats 0 to 3, 60 over beats 6 to 7.9.
    struct TickHostJumps : ::testing::Test
    {
        TickHostJumps()
        {
            usePhrase (processor, 2, { 4.0, 4.0 },
                       { noteOnAt (0.0, 48, 90, laneBass, 0), noteOffAt (3.0, 48, laneBass, 0),
                         noteOnAt (6.0, 60, 80, laneChords, 1), noteOffAt (7.9, 60, laneChords, 1) });
        }

        int blocksFor (double beats) const { return static_cast<int> (beats / tickHost.blockBeats); }

        VornAudioProcessor processor;
        // At 60 BPM a block of 32 samples is far shorter than the host's tick of 100 samples.
        TickHost tickHost { processor, hostRate, 32, 60.0, 480 };
    };
}

TEST_F (TickHostJumps, ALocateIsStillAJump)
{
    EXPECT_EQ (tickHost.playFrom (0.0, blocksFor (2.0)), (std::vector<SentEvent> { on (0, 48, 90) }));

    // Forward into the second note, then back into the first one: each ends what sounds at the jump's first
    // sample; a note whose start the host jumped past stays silent.
    const int forward = tickHost.host.elapsed;
    EXPECT_EQ (tickHost.playFrom (6.0, blocksFor (1.0)), (std::vector<SentEvent> { off (forward, 48), on (forward, 60, 80) }));

    const int back = tickHost.host.elapsed;
    EXPECT_EQ (tickHost.playFrom (1.0, blocksFor (1.0)), (std::vector<SentEvent> { off (back, 60) }));
}

// The host's own loop over beats 0 to 7 jumps back each pass: the note sounding there ends, the pass starts anew.
TEST_F (TickHostJumps, AHostLoopStartsEachPassAnew)
{
    std::vector<SentEvent> sent;
    std::vector<int> passStarts;

    for (int pass = 0; pass < 3; ++pass)
    {
        passStarts.push_back (tickHost.host.elapsed);
        for (const auto& e : tickHost.playFrom (0.0, blocksFor (7.0)))
            sent.push_back (e);
    }

    // The host rounds to the nearest tick of 100 samples, so the first block it reports at or past a beat starts
    // up to 50 samples before it: at 143968 (block 4499) for beat 3, at 287968 (block 8999) for beat 6.
    const int heardBeatThree = 143968, heardBeatSix = 287968;
    std::vector<SentEvent> expected;

    for (int pass = 0; pass < 3; ++pass)
    {
        const int start = passStarts[static_cast<std::size_t> (pass)];
        if (pass > 0)
            expected.push_back (off (start, 60));
        expected.push_back (on (start, 48, 90));
        expected.push_back (off (start + heardBeatThree, 48));
        expected.push_back (on (start + heardBeatSix, 60, 80));
    }

    EXPECT_EQ (sent, expected);
}

namespace
{
    // Block size, tempo: the blocks whose first roll ends less than the host's rounding past the phrase end.
    struct HostRestart : ::testing::TestWithParam<std::tuple<int, double>>
    {
        HostRestart()
        {
            usePhrase (processor, 1, { 4.0 },
                       { noteOnAt (0.0, 48, 90, laneBass, 0), noteOnAt (0.0, 60, 80, laneChords, 1),
                         noteOnAt (0.0, 64, 80, laneChords, 2), noteOffAt (1.0, 48, laneBass, 0),
                         noteOffAt (1.0, 60, laneChords, 1), noteOffAt (1.0, 64, laneChords, 2) });
        }

        // The first roll from beat 0 to just past the phrase end, as a song position at a region's end leaves it.
        void playPastTheEnd()
        {
            const int blocks = static_cast<int> (std::floor (4.0 / tickHost.blockBeats)) + 1;
            EXPECT_EQ (noteOns (tickHost.playFrom (0.0, 1)), 3);
            tickHost.playFrom (tickHost.blockBeats, blocks - 1);
        }

        static int noteOns (const std::vector<SentEvent>& events)
        {
            return static_cast<int> (std::count_if (events.begin(), events.end(), [] (const SentEvent& e) { return e.isNoteOn; }));
        }

        VornAudioProcessor processor;
        TickHost tickHost { processor, hostRate, std::get<0> (GetParam()), std::get<1> (GetParam()), 0 };
    };
}

// Continuity holds only between blocks that follow each other while the host plays: the first block of a new
// roll plays from the host's position, so a restart from bar 1 plays the chord at beat 0.
TEST_P (HostRestart, ARestartFromTheStartPlaysTheFirstChord)
{
    playPastTheEnd();
    tickHost.stopAt (4.01, 2);
    EXPECT_EQ (noteOns (tickHost.playFrom (0.0, 1)), 3);
}

TEST_P (HostRestart, AfterPrepareToPlayTheHostStartsAnew)
{
    playPastTheEnd();
    processor.prepareToPlay (hostRate, tickHost.host.samplesPerBlock);
    EXPECT_EQ (noteOns (tickHost.playFrom (0.0, 1)), 3);
}

TEST_P (HostRestart, AfterHostSyncIsSwitchedOnTheHostStartsAnew)
{
    for (const bool blockBetween : { false, true })
    {
        SCOPED_TRACE (blockBetween ? "with a block between" : "switched back at once");
        tickHost.stopAt (0.0, 1);
        playPastTheEnd();
        processor.setHostSync (false);

        if (blockBetween)
            tickHost.playFrom (4.01, 1);

        processor.setHostSync (true);
        EXPECT_EQ (noteOns (tickHost.playFrom (0.0, 1)), 3);
    }
}

INSTANTIATE_TEST_SUITE_P (HostRestarts, HostRestart,
                          ::testing::Values (std::make_tuple (64, 92.0), std::make_tuple (64, 120.0),
                                             std::make_tuple (128, 92.0), std::make_tuple (490, 120.0)));
