// One thread plays blocks as an audio device does while another works every control as the editor
// does. Built with ThreadSanitizer by scripts/test-tsan.sh, which then reports any access that the
// processor's lock and atomics leave unguarded.
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <thread>

using namespace Vorn;

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr auto runTime = std::chrono::milliseconds (2500);
    // Far beyond the slowest single operation even under ThreadSanitizer; only a deadlock gets there.
    constexpr auto stallLimit = std::chrono::seconds (15);

    juce::uint8 velocity (int v) { return static_cast<juce::uint8> (v); }

    // What the host receives on channel 1 (the processor's own channel): well-formed notes, and per pitch
    // whether a note sounds. A note-off ends the pitch whichever source started it, as in any receiver.
    struct OutputLedger
    {
        void add (const juce::MidiBuffer& midi)
        {
            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();

                if (message.getChannel() != 1)
                    continue;

                if (! message.isNoteOnOrOff() || metadata.samplePosition < 0 || metadata.samplePosition >= blockSize)
                {
                    ++malformed;
                    continue;
                }

                auto& isSounding = sounding[message.getNoteNumber()];

                if (message.isNoteOn())
                    isSounding = true;
                else if (message.getVelocity() != 0)
                    ++malformed;
                else
                    isSounding = false;
            }
        }

        int stillSounding() const
        {
            return static_cast<int> (std::count (std::begin (sounding), std::end (sounding), true));
        }

        bool sounding[128] {};
        int malformed = 0;
    };

    // Plays blocks back to back with some incoming notes on channel 2. The host's transport stands for
    // 150 blocks and then plays for 150, so both the user's and the host's transport run.
    class AudioThread
    {
    public:
        explicit AudioThread (VornAudioProcessor& p) : processor (p) { processor.setPlayHead (&playHead); }
        ~AudioThread() { processor.setPlayHead (nullptr); }

        void run (const std::atomic<bool>& stop)
        {
            juce::AudioBuffer<float> audio (2, blockSize);
            const double beatsPerBlock = blockSize * 120.0 / 60.0 / sampleRate;
            double hostBeat = 0.0;

            for (int block = 0; ! stop.load(); ++block)
            {
                const bool hostPlays = block % 300 >= 150;
                playHead.set (hostPlays, hostBeat, 120.0);
                hostBeat = hostPlays ? hostBeat + beatsPerBlock : 0.0;

                juce::MidiBuffer midi;
                const int pitch = 48 + (block / 8) % 24;

                if (block % 8 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (2, pitch, velocity (100)), (block * 37) % blockSize);
                else if (block % 8 == 3)
                    midi.addEvent (juce::MidiMessage::noteOff (2, pitch, velocity (0)), (block * 53) % blockSize);

                processor.processBlock (audio, midi);
                ledger.add (midi);

                for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (audio.getSample (channel, i)))
                            ++nonFiniteSamples;

                blocks.fetch_add (1);
            }

            finished.store (true);
        }

        VornAudioProcessor& processor;
        VornTest::TestPlayHead playHead;
        OutputLedger ledger;
        int nonFiniteSamples = 0;
        std::atomic<int> blocks { 0 };
        std::atomic<bool> finished { false };
    };

    // Works the processor's operations in a seeded random order, as fast as they return, and polls what
    // the editor's timer reads.
    class MessageThread
    {
    public:
        explicit MessageThread (VornAudioProcessor& p) : processor (p) {}

        void run (const std::atomic<bool>& stop)
        {
            while (! stop.load())
            {
                runOneOperation();
                pollLikeTheEditor();
                operations.fetch_add (1);
            }

            finished.store (true);
        }

        VornAudioProcessor& processor;
        std::atomic<int> operations { 0 };
        std::atomic<bool> finished { false };
        std::atomic<const char*> lastOperation { "none" };

    private:
        int draw (int n) { return static_cast<int> (rng() % static_cast<std::uint32_t> (n)); }
        float drawKnob() { return static_cast<float> (draw (1001)) / 1000.0f; }

        // A slot of the current progression, now and then one just outside it.
        int drawSlot()
        {
            const int size = static_cast<int> (processor.copyProgression().size());
            return draw (size + 2) - 1;
        }

        void runOneOperation()
        {
            switch (draw (36))
            {
                case 0: case 1: name ("generate"); processor.generateProgression (0); break;
                case 2: name ("mutate"); processor.mutateProgression(); break;
                case 3: name ("toggle lock"); processor.toggleChordLock (drawSlot()); break;
                case 4: name ("re-roll chord"); processor.rerollChordAt (drawSlot()); break;
                case 5:
                {
                    name ("replace chord");
                    const auto suggestions = processor.chordSuggestions();

                    if (! suggestions.empty())
                        processor.replaceChord (drawSlot(),
                                                suggestions[static_cast<std::size_t> (draw (static_cast<int> (suggestions.size())))],
                                                draw (2) == 0);
                    break;
                }
                case 6: name ("split"); processor.splitChord (drawSlot()); break;
                case 7: name ("merge"); processor.mergeChord (drawSlot()); break;
                case 8: name ("move chord"); processor.moveChord (drawSlot(), drawSlot()); break;
                case 9:
                {
                    name ("move boundary");
                    const int slot = drawSlot();

                    for (int step = 0; step < 4; ++step)
                        processor.moveBoundary (slot, draw (129) * 0.5);

                    break;
                }
                case 10: name ("length"); processor.setLengthBars (1 + draw (16)); break;
                case 11: name ("spread"); processor.setSpread (drawKnob()); break;
                case 12: name ("motion"); processor.setMotion (drawKnob()); break;
                case 13: name ("feel"); processor.setFeel (drawKnob()); break;
                case 14: name ("tempo"); processor.setBpm (60.0 + draw (120)); break;
                case 15: name ("play style"); processor.setPlayStyle (draw (numPlayStyles)); break;
                case 16: name ("arp pattern"); processor.setArpPattern (draw (numArpPatterns)); break;
                case 17:
                    name ("bass and topline");
                    processor.setBassStyle (draw (numBassStyles));
                    processor.setToplineMode (draw (numToplineModes));
                    break;
                case 18: name ("energy arc"); processor.setEnergyArc (draw (numEnergyArcs)); break;
                case 19: name ("octave"); processor.setOctaveShift (draw (5) - 2); break;
                case 20: name ("re-roll pattern"); processor.rerollPattern(); break;
                case 21:
                    name ("harmony settings");
                    processor.setKey (draw (numKeys));
                    processor.setScale (draw (numScaleModes));
                    processor.setMood (draw (numMoods));
                    processor.setPhrasing (draw (numPhrasings));
                    processor.setSpice (drawKnob());
                    processor.generateProgression (0);
                    break;
                case 22: name ("space and preset"); processor.setSpace (drawKnob()); processor.setPreset (draw (8)); break;
                case 23: name ("previous snapshot"); processor.previousSnapshot(); break;
                case 24: name ("next snapshot"); processor.nextSnapshot(); break;
                case 25: name ("start audition"); processor.startChordAudition (drawSlot()); break;
                case 26: name ("stop audition"); processor.stopChordAudition (draw (2) == 0); break;
                case 27: name ("toggle recording"); processor.toggleRecording(); break;
                case 28: name ("clear take"); processor.clearTake(); break;
                case 29: name ("take"); takeNotes += processor.getTake().size(); break;
                case 30: name ("play or stop"); processor.setPlaying (draw (3) != 0); break;
                case 31: name ("jump"); processor.jumpToChord (drawSlot()); break;
                case 32: name ("loop"); processor.setLoop (draw (4) != 0); break;
                case 33: name ("host sync"); processor.setHostSync (draw (3) != 0); break;
                case 34:
                {
                    name ("save and restore");
                    juce::MemoryBlock state;
                    processor.getStateInformation (state);
                    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                    break;
                }
                default:
                    name ("copies");
                    copiedNotes += processor.copyPhraseNotes().size();
                    break;
            }
        }

        // What the editor's 30 Hz timer and paint read: single atomics and queries that lock for themselves.
        void pollLikeTheEditor()
        {
            polled += processor.playheadBeat.load() + processor.auditionPlayheadBeat.load()
                    + processor.recordedSeconds.load() + processor.takeLengthBeats.load()
                    + processor.currentChordIndex.load() + processor.auditionChordIndex.load()
                    + processor.queuedChordIndex.load() + processor.recordState.load()
                    + processor.loadMeasurer.getLoadAsProportion() + processor.takeBars();
            polled += (processor.playing.load() ? 1 : 0) + (processor.hasTake.load() ? 1 : 0)
                    + (processor.canGoBack() ? 1 : 0) + (processor.canGoForward() ? 1 : 0)
                    + processor.snapshotPosition() + processor.snapshotCount()
                    + (processor.shouldUseFlats() ? 1 : 0) + processor.previewSynth.currentPreset();
        }

        void name (const char* operation) { lastOperation.store (operation); }

        std::mt19937 rng { 20240611u };
        std::size_t takeNotes = 0;
        std::size_t copiedNotes = 0;
        double polled = 0.0;
    };

    [[noreturn]] void failStalled (const char* who, const MessageThread& message)
    {
        ADD_FAILURE() << who << " made no progress for " << stallLimit.count()
                      << " s: deadlock (the message thread's last operation: " << message.lastOperation.load() << ")";
        std::fflush (stdout);
        std::_Exit (EXIT_FAILURE); // the stuck threads can never be joined
    }

    // Runs both threads for the run time while watching that each keeps making progress.
    void runBothThreads (AudioThread& audio, MessageThread& message)
    {
        std::atomic<bool> stop { false };
        std::thread audioThread ([&] { audio.run (stop); });
        std::thread messageThread ([&] { message.run (stop); });

        const auto start = Clock::now();
        auto audioProgress = start;
        auto messageProgress = start;
        int blocksSeen = 0;
        int operationsSeen = 0;

        while (! (audio.finished.load() && message.finished.load()))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            const auto now = Clock::now();

            if (now - start >= runTime)
                stop.store (true);

            if (audio.blocks.load() != blocksSeen)
            {
                blocksSeen = audio.blocks.load();
                audioProgress = now;
            }

            if (message.operations.load() != operationsSeen)
            {
                operationsSeen = message.operations.load();
                messageProgress = now;
            }

            if (! audio.finished.load() && now - audioProgress > stallLimit)
                failStalled ("the audio thread", message);

            if (! message.finished.load() && now - messageProgress > stallLimit)
                failStalled ("the message thread", message);
        }

        audioThread.join();
        messageThread.join();
    }
}

TEST (Concurrency, BlocksAndEditsRunTogetherWithoutRaceDeadlockOrHangingNote)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setPlaying (true);

    AudioThread audio (processor);
    MessageThread message (processor);
    runBothThreads (audio, message);

    // Both sides had their turns, many times over.
    EXPECT_GE (audio.blocks.load(), 100);
    EXPECT_GE (message.operations.load(), 20);
    EXPECT_EQ (audio.ledger.malformed, 0);
    EXPECT_EQ (audio.nonFiniteSamples, 0);

    // Every note the processor started ends once everything is stopped: playback at once, the span and a
    // held chord with the stops, a timed preview chord within its 0.85 s.
    processor.setPlayHead (nullptr);
    processor.setPlaying (false);
    processor.stopChordAudition (false);
    processor.stopChordAudition (false);
    VornTest::TestHost host (processor, sampleRate, blockSize);

    for (int block = 0; block < 100; ++block)
    {
        host.block();
        audio.ledger.add (host.lastOutput);
    }

    EXPECT_EQ (audio.ledger.stillSounding(), 0);
    EXPECT_EQ (audio.ledger.malformed, 0);

    // And it goes on working as before.
    const int count = processor.snapshotCount();
    EXPECT_GE (count, 1);
    EXPECT_LE (count, 30);
    const auto chords = processor.copyProgression();

    for (std::size_t slot = 0; slot < chords.size(); ++slot)
        if (chords[slot].locked)
            processor.toggleChordLock (static_cast<int> (slot));

    processor.setLengthBars (4);
    processor.setLoop (true);
    processor.generateProgression (0);
    EXPECT_FALSE (processor.copyProgression().empty());
    EXPECT_DOUBLE_EQ (processor.copyProgression().back().endBeat(), 16.0);
    processor.setPlaying (true);
    int noteOns = 0;

    for (const auto& event : host.blocks (200))
        noteOns += event.isNoteOn ? 1 : 0;

    EXPECT_GT (noteOns, 0);
}

// An ending of every sounding note in the middle of a block leaves none of the notes that earlier steps of the
// block started after it sounding for ever, and cancels none that goes on. At 60 BPM and 32768 Hz a beat is
// 32768 samples.
TEST (NoteEndingsWithinABlock, RingEndingBeforeALaterSpanNoteStillEndsIt)
{
    using namespace VornTest;

    // The 27852-sample ring ends at sample 27851, inside the block [24576, 28672) whose span plays 62 later;
    // that note still sounds for a sample, into the next block when it starts at the block's last one.
    for (const int laterNote : { 28076, 28671 })
    {
        SCOPED_TRACE (laterNote);
        VornAudioProcessor processor;
        processor.bpm.exchange (60.0);
        usePhrase (processor, 2, { 4.0, 2.0, 2.0 },
                   { noteOnAt (4.0, 60, 80), noteOffAt (4.01, 60), noteOnAt (4.0 + laterNote / 32768.0, 62, 80),
                     noteOffAt (5.9, 62) });
        TestHost host (processor, 32768.0, 4096);

        processor.startChordAudition (1);
        processor.stopChordAudition (true);
        const std::vector<SentEvent> expected = { on (0, 60, 80), off (328, 60), on (laterNote, 62, 80),
                                                  off (laterNote + 1, 62) };
        EXPECT_EQ (host.blocks (10), expected);
        EXPECT_FALSE (processor.auditionLooping);
    }
}

TEST (NoteEndingsWithinABlock, LoopWrapBeforeALaterPreviewNoteStillEndsIt)
{
    using namespace VornTest;
    VornAudioProcessor processor;
    processor.bpm.exchange (60.0);
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 48, 80), noteOffAt (3.9, 48) });
    TestHost host (processor, 32768.0, 5000);
    processor.setPlaying (true);
    host.blocks (26);

    // The 27th block wraps at sample 131072; the preview note is strummed 0.1 beat into the block, after the
    // wrap, so it is not yet sounding there: it rings its 0.85 s (27852 samples, counted from the next block
    // at 135000) and ends at 135000 + 27852 - 1.
    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.previewNotes = { { 72, 90, 0.1, false } };
        processor.previewStartRequested = true;
    }

    const std::vector<SentEvent> expected = { on (131072, 48, 80), on (133277, 72, 90), off (162851, 72) };
    EXPECT_EQ (host.blocks (10), expected);
}

// The phrase wraps at sample 1638 of a block whose audition span wraps later, at 3277, and starts 60 there:
// the wrap does not end the span's note before it starts. The span takes the key over from playback, whose
// note-off then sends nothing.
TEST (NoteEndingsWithinABlock, LoopWrapBeforeALaterSpanNoteLetsItSound)
{
    using namespace VornTest;
    VornAudioProcessor processor;
    processor.bpm.exchange (60.0);
    usePhrase (processor, 1, { 4.0 }, { noteOnAt (0.0, 60, 80), noteOffAt (1.5, 60) });
    TestHost host (processor, 32768.0, 4096);

    processor.setPlaying (true);
    processor.startChordAudition (0);
    {
        const std::lock_guard<std::mutex> lock (processor.engineMutex);
        processor.playPositionBeats = 4.0 - 1638.0 / 32768.0;
        processor.auditionBeat = 4.0 - 3277.0 / 32768.0;
    }

    // The span's note lasts its 1.5 beats (49152 samples) from its own start.
    const std::vector<SentEvent> expected = { on (1638, 60, 80), off (3276, 60), on (3277, 60, 80),
                                              off (3277 + 49152, 60) };
    EXPECT_EQ (host.blocks (13), expected);
}
