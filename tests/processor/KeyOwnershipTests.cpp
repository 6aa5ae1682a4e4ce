#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

namespace
{
    constexpr int blockSize = 1024; // 32 blocks a beat at 60 BPM

    int blockAt (double beat) { return static_cast<int> (beat * samplesPerBeat / blockSize); }
    int sampleAt (double beat) { return static_cast<int> (beat * samplesPerBeat); }

    // A chord auditioned while the phrase plays: started and released at the starts of blocks, and the
    // transport perhaps stopped in between.
    struct OwnershipCase
    {
        const char* name;
        bool heldChord;
        int slot;
        double startBeat;
        double releaseBeat;
        double stopBeat; // negative: playback runs on
        std::vector<SentEvent> expected;
    };

    std::vector<SentEvent> playWithAudition (const OwnershipCase& c)
    {
        VornAudioProcessor processor;
        processor.bpm.exchange (60.0);
        TestHost host (processor, exactRate, blockSize);

        // Two bars of two slots; the phrase holds 60 from beat 0 to 6 and plays 67 from beat 4 to 5.
        usePhrase (processor, 2, { 4.0, 4.0 },
                   { noteOnAt (0.0, 60, 90, laneChords, 0), noteOnAt (4.0, 67, 80, laneChords, 1),
                     noteOffAt (5.0, 67, laneChords, 1), noteOffAt (6.0, 60, laneChords, 0) });
        setVoicing (processor, 0, { { 60, 100, 0.0, false }, { 72, 100, 0.0, false } });
        setVoicing (processor, 1, { { 67, 100, 0.0, false } });

        if (c.heldChord)
            usePlainSustainStyle (processor);

        processor.setPlaying (true);
        std::vector<SentEvent> sent;

        for (int block = 0; block < blockAt (7.0); ++block)
        {
            if (block == blockAt (c.startBeat))
                processor.startChordAudition (c.slot);

            if (block == blockAt (c.releaseBeat))
                processor.stopChordAudition (false);

            if (c.stopBeat >= 0.0 && block == blockAt (c.stopBeat))
                processor.setPlaying (false);

            for (const auto& e : host.block())
                sent.push_back (e);
        }

        return sent;
    }
}

// The output has one sounding note per key whatever plays it: a player that strikes a key another one holds
// ends that note first and takes the key over, the other's note-off then sends nothing, and a key that two
// players strike at one sample is one note that ends when the last of them lets it go.
TEST (KeyOwnership, AChordAuditionedDuringPlaybackNeverStrikesAHeldKeyTwice)
{
    const std::vector<OwnershipCase> cases {
        { "the span strikes a key that playback holds", false, 0, 2.0, 3.0, -1.0,
          { on (0, 60, 90), off (sampleAt (2.0), 60), on (sampleAt (2.0), 60, 90), off (sampleAt (3.0), 60),
            on (sampleAt (4.0), 67, 80), off (sampleAt (5.0), 67) } },
        { "the held chord strikes a key that playback holds", true, 0, 2.0, 3.0, -1.0,
          { on (0, 60, 90), off (sampleAt (2.0), 60), on (sampleAt (2.0), 60, 100), on (sampleAt (2.0), 72, 100),
            off (sampleAt (3.0), 60), off (sampleAt (3.0), 72), on (sampleAt (4.0), 67, 80), off (sampleAt (5.0), 67) } },
        { "playback takes over a key that the held chord holds", true, 1, 3.0, 6.0, -1.0,
          // Beat 4 starts a block, so the note-off cannot come a sample earlier.
          { on (0, 60, 90), on (sampleAt (3.0), 67, 100), off (sampleAt (4.0), 67), on (sampleAt (4.0), 67, 80),
            off (sampleAt (5.0), 67), off (sampleAt (6.0), 60) } },
        { "struck together, the key ends with the last to let go", true, 1, 4.0, 6.0, -1.0,
          { on (0, 60, 90), on (sampleAt (4.0), 67, 100), off (sampleAt (6.0), 67), off (sampleAt (6.0), 60) } },
        { "a stop keeps the key that the held chord still holds", true, 1, 4.0, 6.0, 4.5,
          { on (0, 60, 90), on (sampleAt (4.0), 67, 100), off (sampleAt (4.5), 60), off (sampleAt (6.0), 67) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (playWithAudition (c), c.expected);
    }
}
