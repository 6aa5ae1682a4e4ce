#include "PhraseEvents.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

using namespace Vorn;

namespace
{
    PhraseNote note (int pitch, double start, double length, int lane = laneChords)
    {
        PhraseNote n;
        n.pitch = pitch;
        n.velocity = 90;
        n.startBeat = start;
        n.lengthBeats = length;
        n.lane = lane;
        return n;
    }
}

TEST (PhraseEvents, OneNoteOnAndOneNoteOffPerNote)
{
    const auto events = makePhraseEvents ({ note (60, 1.0, 2.0, laneBass) }, 16.0);

    ASSERT_EQ (events.size(), 2u);
    EXPECT_DOUBLE_EQ (events[0].beat, 1.0);
    EXPECT_EQ (events[0].pitch, 60);
    EXPECT_EQ (events[0].velocity, 90);
    EXPECT_TRUE (events[0].isNoteOn);
    EXPECT_EQ (events[0].lane, laneBass);
    EXPECT_DOUBLE_EQ (events[1].beat, 3.0);
    EXPECT_EQ (events[1].velocity, 0);
    EXPECT_FALSE (events[1].isNoteOn);
    EXPECT_EQ (events[1].lane, laneBass);
}

TEST (PhraseEvents, NotesAreKeptInsideTheLoop)
{
    struct Case
    {
        double start, length, expectedOn, expectedOff;
    };

    // Loop of 16 beats: starts at most 15.98, note-offs at most 15.998, at least 0.03 after the start.
    const Case cases[] = {
        { 15.0, 2.0, 15.0, 15.998 },     // passes the end: cut at L - 0.002
        { 15.99, 0.5, 15.98, 15.998 },   // starts too late: moved to L - 0.02
        { -0.5, 1.0, 0.0, 1.0 },         // negative start: moved to 0, length kept from there
        { 4.0, 0.01, 4.0, 4.03 },        // too short: 0.03 after the note-on
        { 15.97, 0.01, 15.97, 16.0 },    // too short near the end: the cap tests the length, so 0.03 wins
        { 15.0, 0.998, 15.0, 15.998 },   // ends right at the cap
    };

    for (const auto& c : cases)
    {
        const auto events = makePhraseEvents ({ note (64, c.start, c.length) }, 16.0);
        ASSERT_EQ (events.size(), 2u);
        EXPECT_NEAR (events[0].beat, c.expectedOn, 1e-12) << "start " << c.start;
        EXPECT_NEAR (events[1].beat, c.expectedOff, 1e-12) << "start " << c.start;
    }
}

TEST (PhraseEvents, NoteOffComesFirstWhenTogether)
{
    // Pitch 60 ends at beat 1 and starts again there: the note-off must go first to re-strike it,
    // also when the two beats differ by less than 1e-6.
    const auto events = makePhraseEvents ({ note (60, 1.0000004, 1.0), note (60, 0.0, 1.0) }, 16.0);

    ASSERT_EQ (events.size(), 4u);
    EXPECT_TRUE (events[0].isNoteOn);
    EXPECT_DOUBLE_EQ (events[0].beat, 0.0);
    EXPECT_FALSE (events[1].isNoteOn);
    EXPECT_DOUBLE_EQ (events[1].beat, 1.0);
    EXPECT_TRUE (events[2].isNoteOn);
    EXPECT_FALSE (events[3].isNoteOn);
}

TEST (PhraseEvents, SortOrdersByBeatBeyondTheTolerance)
{
    std::vector<PhraseEvent> events = {
        VornTest::noteOffAt (2.0, 1), VornTest::noteOnAt (0.5, 2, 80), VornTest::noteOffAt (0.500002, 3),
        VornTest::noteOnAt (0.0, 4, 80),
    };

    sortPhraseEvents (events);

    // 0.500002 lies 2e-6 after 0.5: the beats decide, although it is a note-off.
    ASSERT_EQ (events.size(), 4u);
    EXPECT_EQ (events[0].pitch, 4);
    EXPECT_EQ (events[1].pitch, 2);
    EXPECT_EQ (events[2].pitch, 3);
    EXPECT_EQ (events[3].pitch, 1);
}

TEST (PhraseEvents, ChainsOfNearlyEqualBeatsSortSafely)
{
    // Beats 0.4e-6 apart make "together" intransitive; the sort must still give back every event,
    // each neighbour pair in order.
    std::vector<PhraseEvent> events;
    int pitchSum = 0;

    for (int i = 0; i < 400; ++i)
    {
        events.push_back ({ (i * 7919 % 400) * 0.4e-6, i % 128, i % 2 == 0 ? 0 : 90, i % 2 != 0, laneChords });
        pitchSum += i % 128;
    }

    sortPhraseEvents (events);

    ASSERT_EQ (events.size(), 400u);
    int sortedPitchSum = 0;

    for (std::size_t i = 0; i < events.size(); ++i)
    {
        sortedPitchSum += events[i].pitch;

        if (i > 0)
        {
            EXPECT_FALSE (phraseEventComesBefore (events[i], events[i - 1])) << "at " << i;
        }
    }

    EXPECT_EQ (sortedPitchSum, pitchSum);
}

TEST (PhraseEvents, RebuildRendersTheProgressionIntoSortedEvents)
{
    VornAudioProcessor processor;

    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    processor.allNotesOffRequested = false;
    processor.lengthBars.exchange (4);
    processor.rebuildPhrase();

    ASSERT_FALSE (processor.phraseNotes.empty());
    EXPECT_EQ (processor.phraseEvents.size(), processor.phraseNotes.size() * 2);
    EXPECT_TRUE (processor.allNotesOffRequested);

    // The events are exactly those of the rendered notes in a loop of 4 bars.
    const auto expected = makePhraseEvents (processor.phraseNotes, 16.0);
    ASSERT_EQ (processor.phraseEvents.size(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (processor.phraseEvents[i].beat, expected[i].beat);
        EXPECT_EQ (processor.phraseEvents[i].pitch, expected[i].pitch);
        EXPECT_EQ (processor.phraseEvents[i].isNoteOn, expected[i].isNoteOn);
    }

    for (const auto& event : processor.phraseEvents)
    {
        EXPECT_GE (event.beat, 0.0);
        EXPECT_LT (event.beat, 16.0);
    }
}

TEST (PhraseEvents, LoopLengthFollowsTheBarsClamped)
{
    VornAudioProcessor processor;

    const std::pair<int, double> cases[] = { { 8, 32.0 }, { 1, 4.0 }, { 16, 64.0 }, { 0, 4.0 }, { 40, 64.0 } };

    for (const auto& [bars, beats] : cases)
    {
        processor.lengthBars.exchange (bars);
        EXPECT_DOUBLE_EQ (processor.loopBeats(), beats) << bars << " bars";
    }
}
