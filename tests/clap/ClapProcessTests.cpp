/*
 * Runs audio blocks through the plug-in the way a CLAP host does and checks the events, samples
 * and status that come back. The ClapProcessing fixture activates and starts one instance at 48
 * kHz; a test then fills InputEvents and an AudioBlock, calls process and inspects OutputEvents.
 * The ClapLifecycle tests handle activation themselves, since they try the calls in other orders.
 * Buffers start as NaN, so a sample the plug-in leaves alone is noticed where the test checks for
 * finite values.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace VornClapTest;

namespace
{

constexpr uint32_t blockSize = 512;
// NaN marks samples nobody has written: one left in a channel makes allFinite fail, whereas zeros
// would pass for silence.
const float unwritten = std::numeric_limits<float>::quiet_NaN();

class ClapProcessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (plugin.get(), nullptr);
        ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, blockSize));
        ASSERT_TRUE (plugin->start_processing (plugin.get()));
    }

    void TearDown() override
    {
        plugin->stop_processing (plugin.get());
        plugin->deactivate (plugin.get());
    }

    clap_process_status process (AudioBlock& audio, const InputEvents& in, OutputEvents& out,
                                 const clap_event_transport* transport = nullptr)
    {
        const auto block = audio.process (in.get(), out.get(), transport);
        return plugin->process (plugin.get(), &block);
    }

    TestHost host;
    PluginInstance plugin { loadedModule(), host };
};

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s); });
}

bool sentInTimeOrder (const OutputEvents& out)
{
    // Comparing with < lets events share a time; only one that goes back in time fails.
    return std::is_sorted (out.headers.begin(), out.headers.end(),
                           [] (const clap_event_header& a, const clap_event_header& b) { return a.time < b.time; });
}

// The processor passes incoming MIDI through, ahead of what it generates at the same time; its own notes are
// on channel 1, so the tests send theirs on other channels.
bool contains (const OutputEvents& out, uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return std::any_of (out.midi.begin(), out.midi.end(), [&] (const clap_event_midi& e)
    {
        return e.header.time == time && e.data[0] == status && e.data[1] == data1 && e.data[2] == data2;
    });
}

void expectWellFormed (const OutputEvents& out, uint32_t numFrames)
{
    EXPECT_TRUE (sentInTimeOrder (out));
    EXPECT_EQ (out.midi.size(), out.headers.size());

    for (const auto& e : out.midi)
    {
        EXPECT_EQ (e.header.size, sizeof (clap_event_midi));
        EXPECT_EQ (e.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
        EXPECT_LT (e.header.time, numFrames);
        EXPECT_EQ (e.port_index, 0u);
        EXPECT_GE (e.data[0], 0x80);
    }
}

} // namespace

TEST_F (ClapProcessing, NotesAndMidiInComeBackAsMidiAtTheirSampleTimes)
{
    AudioBlock audio (blockSize, unwritten);
    InputEvents in;
    // Channel 1 here counts from zero, so the note comes back with status 0x91: 0x90 for note on
    // plus 1.
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 10, 1, 64, 0.8));
    in.add (midiEvent (100, 0x92, 67, 90));
    in.add (noteEvent (CLAP_EVENT_NOTE_OFF, 400, 1, 64, 0.0));
    in.add (midiEvent (511, 0x82, 67, 0));
    OutputEvents out;
    const auto transport = playingTransport (120.0, 0.0);

    EXPECT_EQ (process (audio, in, out, &transport), CLAP_PROCESS_CONTINUE);

    EXPECT_TRUE (contains (out, 10, 0x91, 64, 102));   // velocity 0.8 of 127, rounded
    EXPECT_TRUE (contains (out, 100, 0x92, 67, 90));
    EXPECT_TRUE (contains (out, 400, 0x81, 64, 0));
    EXPECT_TRUE (contains (out, 511, 0x82, 67, 0));
    expectWellFormed (out, blockSize);

    EXPECT_TRUE (allFinite (audio.left));
    EXPECT_TRUE (allFinite (audio.right));
    EXPECT_EQ (audio.output.constant_mask, 0u);
}

TEST_F (ClapProcessing, ABlockRunOfAPlayingTransportStaysWellFormed)
{
    // 200 blocks of 512 samples are about 2.1 seconds. A note starts in blocks 0, 20, 40 and so on
    // and ends ten blocks later, so each note on has its note off before the next.
    for (int i = 0; i < 200; ++i)
    {
        AudioBlock audio (blockSize, unwritten);
        InputEvents in;

        if (i % 20 == 0)
            in.add (noteEvent (CLAP_EVENT_NOTE_ON, 5, 2, 60, 1.0));

        if (i % 20 == 10)
            in.add (noteEvent (CLAP_EVENT_NOTE_OFF, 7, 2, 60, 0.5));

        OutputEvents out;
        // Worked out from the block number rather than added up, so rounding errors do not grow:
        // block 100 starts after 1.0667 seconds, which is about 2.489 beats at 140 BPM.
        const auto transport = playingTransport (140.0, i * (double) blockSize / 48000.0 * 140.0 / 60.0);
        ASSERT_EQ (process (audio, in, out, &transport), CLAP_PROCESS_CONTINUE);

        if (i % 20 == 0)
        {
            EXPECT_TRUE (contains (out, 5, 0x92, 60, 127));
        }

        if (i % 20 == 10)
        {
            EXPECT_TRUE (contains (out, 7, 0x82, 60, 64));
        }

        expectWellFormed (out, blockSize);
        ASSERT_TRUE (allFinite (audio.left) && allFinite (audio.right)) << "block " << i;
    }
}

// The host's transport reaches the processor as its play head: stopped, the performance does not start; playing,
// it plays on channel 1 and sounds in the host's buffers; stopping again ends every note it started.
TEST_F (ClapProcessing, TheHostTransportDrivesThePerformance)
{
    // beat is a reference, so each phase carries on where the one before left the song. A failed
    // ASSERT in here leaves only this lambda, not the test.
    const auto runBlocks = [this] (int count, double& beat, bool hostPlays, std::vector<clap_event_midi>& sent, float& peak)
    {
        for (int i = 0; i < count; ++i)
        {
            AudioBlock audio (blockSize, unwritten);
            InputEvents in;
            OutputEvents out;
            auto transport = playingTransport (120.0, beat);

            if (! hostPlays)
                transport.flags &= ~(uint32_t) CLAP_TRANSPORT_IS_PLAYING;

            ASSERT_EQ (process (audio, in, out, &transport), CLAP_PROCESS_CONTINUE);
            ASSERT_TRUE (allFinite (audio.left) && allFinite (audio.right));
            expectWellFormed (out, blockSize);

            for (const auto s : audio.left)
                peak = std::max (peak, std::abs (s));

            sent.insert (sent.end(), out.midi.begin(), out.midi.end());

            // A stopped transport stands still, so beat moves only while playing, by 512 / 48000 *
            // 2, about 0.0213 beats a block; 375 blocks make 8 beats.
            if (hostPlays)
                beat += blockSize / 48000.0 * 2.0;   // two beats a second at 120 BPM
        }
    };

    // Only channel 1 is looked at, where the processor plays its own notes. By MIDI's rule a note
    // on with velocity 0 is a note off, so both functions look at the velocity.
    const auto isNoteOn = [] (const clap_event_midi& e) { return e.data[0] == 0x90 && e.data[2] > 0; };
    const auto isNoteOff = [] (const clap_event_midi& e) { return e.data[0] == 0x80 || (e.data[0] == 0x90 && e.data[2] == 0); };

    double beat = 0.0;
    std::vector<clap_event_midi> stopped, playing, afterStop;
    float stoppedPeak = 0.0f, playingPeak = 0.0f, afterStopPeak = 0.0f;

    runBlocks (188, beat, false, stopped, stoppedPeak);   // two seconds
    EXPECT_TRUE (std::none_of (stopped.begin(), stopped.end(), isNoteOn));

    runBlocks (375, beat, true, playing, playingPeak);    // four seconds, eight beats
    EXPECT_TRUE (std::any_of (playing.begin(), playing.end(), isNoteOn));
    EXPECT_GT (playingPeak, 0.0f);

    runBlocks (2, beat, false, afterStop, afterStopPeak);

    // One entry per MIDI key, 1 while it sounds. It is a flag and not a count, so a single note
    // off ends a key however often it was started.
    int sounding[128] {};

    // playing has to come first: the note offs sent after the stop end notes started before it.
    for (const auto* events : { &playing, &afterStop })
        for (const auto& e : *events)
            if (isNoteOn (e))
                sounding[e.data[1]] = 1;
            else if (isNoteOff (e))
                sounding[e.data[1]] = 0;

    EXPECT_TRUE (std::all_of (std::begin (sounding), std::end (sounding), [] (int s) { return s == 0; }));
}

TEST_F (ClapProcessing, EventsOutOfOrderOrBeyondTheBlockGoOutInTimeOrderWithinTheBlock)
{
    AudioBlock audio (256, unwritten);
    InputEvents in;
    in.add (midiEvent (300, 0x93, 50, 100));   // past the end of a 256-sample block
    in.add (midiEvent (200, 0x93, 51, 100));
    in.add (midiEvent (20, 0x93, 52, 100));
    OutputEvents out;

    EXPECT_EQ (process (audio, in, out), CLAP_PROCESS_CONTINUE);

    EXPECT_TRUE (contains (out, 20, 0x93, 52, 100));
    EXPECT_TRUE (contains (out, 200, 0x93, 51, 100));
    // The late event is moved to the last sample, 256 - 1, instead of being dropped; it came first
    // in the input and goes out last.
    EXPECT_TRUE (contains (out, 255, 0x93, 50, 100));
    expectWellFormed (out, 256);
}

TEST_F (ClapProcessing, SkipsEventsItCannotReadOrDoesNotTake)
{
    // Apart from the one with key 128, the events to be ignored each have their own key from 61 to
    // 66, so the loop below can name the one that got through.
    InputEvents in;

    auto truncatedNote = noteEvent (CLAP_EVENT_NOTE_ON, 1, 3, 61, 1.0);
    // The stated size covers only the header, so the key and velocity may not be read even though
    // this event has them.
    truncatedNote.header.size = sizeof (clap_event_header);
    in.add (truncatedNote);

    auto foreignSpace = midiEvent (2, 0x93, 62, 100);
    foreignSpace.header.space_id = 7;
    in.add (foreignSpace);

    in.add (midiEvent (3, 0x93, 63, 100, 1));                 // a note port we do not have
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 4, -1, 64, 1.0));  // no definite channel
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 5, 3, 128, 1.0));  // no such key
    in.add (midiEvent (6, 0x40, 65, 100));                     // running status
    in.add (noteEvent (CLAP_EVENT_PARAM_VALUE, 8, 3, 66, 1.0));

    clap_event_midi midiWithTail[2] { midiEvent (9, 0x93, 69, 100), {} };  // bigger than needed is fine
    // The size field claims both array elements, so the reader must accept a size above sizeof
    // (clap_event_midi) and use just the first part.
    midiWithTail[0].header.size = sizeof (midiWithTail);
    in.addRaw (std::vector<std::uint8_t> (reinterpret_cast<const std::uint8_t*> (midiWithTail),
                                          reinterpret_cast<const std::uint8_t*> (midiWithTail) + sizeof (midiWithTail)));

    AudioBlock audio (blockSize, unwritten);
    OutputEvents out;
    EXPECT_EQ (process (audio, in, out), CLAP_PROCESS_CONTINUE);

    for (std::uint8_t key = 61; key <= 66; ++key)
        EXPECT_FALSE (std::any_of (out.midi.begin(), out.midi.end(), [key] (const auto& e) { return e.data[1] == key && e.data[0] == 0x93; }))
            << int (key);

    EXPECT_TRUE (contains (out, 9, 0x93, 69, 100));
    expectWellFormed (out, blockSize);
}

TEST_F (ClapProcessing, CopesWithMissingListsTransportAndChannels)
{
    AudioBlock audio (blockSize, unwritten);
    auto block = audio.process (nullptr, nullptr, nullptr);
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (audio.left) && allFinite (audio.right));

    AudioBlock mono (blockSize, unwritten);
    // Only the left buffer is offered now, though both were allocated, so the right one shows
    // whether the plug-in writes past the channel count.
    mono.output.channel_count = 1;
    InputEvents in;
    OutputEvents out;
    block = mono.process (in.get(), out.get());
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (mono.left));
    EXPECT_TRUE (std::isnan (mono.right.front()));   // not the host's channel, so never touched

    block.audio_outputs_count = 0;
    block.audio_outputs = nullptr;
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_CONTINUE);

    AudioBlock noPointers (blockSize, unwritten);
    // The channel count still stands while the pointer to the channels is null, so the count alone
    // does not prove there is something to write to.
    noPointers.output.data32 = nullptr;
    block = noPointers.process (in.get(), out.get());
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_CONTINUE);

    EXPECT_EQ (plugin->process (plugin.get(), nullptr), CLAP_PROCESS_ERROR);
}

TEST_F (ClapProcessing, ZeroLengthBlocksAreHarmless)
{
    AudioBlock audio (0, unwritten);
    InputEvents in;
    in.add (midiEvent (0, 0x93, 60, 100));
    OutputEvents out;

    EXPECT_EQ (process (audio, in, out), CLAP_PROCESS_CONTINUE);
    // A block of no samples has no valid event time, not even 0, so nothing may go out.
    EXPECT_TRUE (out.headers.empty());
}

TEST_F (ClapProcessing, BlocksLongerThanPromisedAreRefused)
{
    AudioBlock audio (blockSize + 1, unwritten);
    InputEvents in;
    OutputEvents out;
    EXPECT_EQ (process (audio, in, out), CLAP_PROCESS_ERROR);
}

TEST_F (ClapProcessing, ResetKeepsProcessingGoing)
{
    // Reset comes in the middle of processing, and the next block must work without a new activate
    // or start_processing.
    plugin->reset (plugin.get());

    AudioBlock audio (blockSize, unwritten);
    InputEvents in;
    OutputEvents out;
    EXPECT_EQ (process (audio, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (audio.left));
}

//==============================================================================
TEST (ClapLifecycle, ProcessingBeforeActivationOrAfterDeactivationIsRefused)
{
    const TestHost host;
    const PluginInstance plugin (loadedModule(), host);
    ASSERT_NE (plugin.get(), nullptr);

    AudioBlock audio (64, unwritten);
    InputEvents in;
    in.add (midiEvent (0, 0x90, 60, 100));
    OutputEvents out;
    // The same block is used before, during and after activation, so the activation state is what
    // decides between error and success.
    const auto block = audio.process (in.get(), out.get());

    EXPECT_FALSE (plugin->start_processing (plugin.get()));
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_ERROR);

    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 64, 64));
    // start_processing has not succeeded before this; being activated is enough for process to
    // work.
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_CONTINUE);
    plugin->deactivate (plugin.get());
    plugin->deactivate (plugin.get());

    // The successful call above may have left events here; clearing them lets the last check show
    // that the refused call sent none.
    out.headers.clear();
    out.midi.clear();
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_ERROR);
    EXPECT_TRUE (out.headers.empty());
}

TEST (ClapLifecycle, ActivationNeedsInitAndSaneArguments)
{
    const auto* factory = loadedModule().getFactory();
    const TestHost host;

    // Created by hand so that init can be left out; activate must refuse, and destroy must still
    // work.
    const auto* uninitialised = factory->create_plugin (factory, host.get(), "com.zolvaaudio.vorn");
    ASSERT_NE (uninitialised, nullptr);
    EXPECT_FALSE (uninitialised->activate (uninitialised, 48000.0, 1, 512));
    uninitialised->destroy (uninitialised);

    const PluginInstance plugin (loadedModule(), host);
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { double rate; uint32_t minFrames, maxFrames; };

    // In turn: a rate of zero, a negative one, NaN, a maximum of zero frames, a minimum above the
    // maximum, and a maximum too large to take.
    for (const auto& c : { Case { 0.0, 1, 512 }, Case { -48000.0, 1, 512 }, Case { nan, 1, 512 },
                           Case { 48000.0, 1, 0 }, Case { 48000.0, 1024, 512 }, Case { 48000.0, 1, UINT32_MAX } })
        EXPECT_FALSE (plugin->activate (plugin.get(), c.rate, c.minFrames, c.maxFrames)) << c.rate << " " << c.maxFrames;

    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 512));
    EXPECT_FALSE (plugin->activate (plugin.get(), 44100.0, 1, 512));
    plugin->deactivate (plugin.get());
    EXPECT_TRUE (plugin->activate (plugin.get(), 44100.0, 32, 2048));
}

TEST (ClapLifecycle, DestroyingAnActiveInstanceCleansUp)
{
    const TestHost host;
    // Held by pointer so that it can be destroyed inside the test while active and processing.
    // There is nothing to compare: the test passes if destruction goes through.
    auto plugin = std::make_unique<PluginInstance> (loadedModule(), host);
    ASSERT_TRUE ((*plugin)->activate (plugin->get(), 48000.0, 1, 512));
    ASSERT_TRUE ((*plugin)->start_processing (plugin->get()));
    plugin.reset();
}

TEST (ClapLifecycle, AHostThatOffersNoExtensionsStillGetsAWorkingPlugin)
{
    TestHost host;
    // A copy is changed, so host keeps its own function pointers. The plug-in is given this copy's
    // address, which is why it must live until destroy below.
    auto bareHost = *host.get();
    bareHost.get_extension = nullptr;

    const auto* factory = loadedModule().getFactory();
    const auto* plugin = factory->create_plugin (factory, &bareHost, "com.zolvaaudio.vorn");
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->init (plugin));

    const auto* gui = static_cast<const clap_plugin_gui*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    // With no extensions from the host there are no timers or file descriptors either, so the
    // editor is not offered, while audio works as usual.
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));

    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 128));
    AudioBlock audio (128, unwritten);
    InputEvents in;
    in.add (midiEvent (3, 0x94, 70, 80));
    OutputEvents out;
    const auto block = audio.process (in.get(), out.get());
    EXPECT_EQ (plugin->process (plugin, &block), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (contains (out, 3, 0x94, 70, 80));
    plugin->deactivate (plugin);
    plugin->destroy (plugin);
}
