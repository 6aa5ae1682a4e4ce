/*
 * Checks how a CLAP transport event becomes the position that JUCE hands to a processor.
 * fullTransport builds one playing, looping moment whose values agree with each other, and the
 * tests change single fields or flags of it to see which values survive. The conversion is tested
 * directly first, then through ClapPlayHead, which is given a transport for a block and a null
 * pointer afterwards.
 */
#include "ClapPlayHead.h"

#include <gtest/gtest.h>

using namespace Vorn::clap;

namespace
{

// The cast cuts off what the fixed-point format cannot hold. The tests use values that fit
// exactly, such as 17.5 or 8.203125 (8 and 13/64), so results can be compared without a tolerance.
clap_beattime beats (double value) { return (clap_beattime) (value * (double) CLAP_BEATTIME_FACTOR); }
clap_sectime seconds (double value) { return (clap_sectime) (value * (double) CLAP_SECTIME_FACTOR); }

clap_event_transport fullTransport()
{
    clap_event_transport t {};
    t.header = { sizeof (clap_event_transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
            | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    t.tempo = 128.0;
    t.song_pos_beats = beats (17.5);        // bar 5 of 4/4, half a beat in
    t.song_pos_seconds = seconds (8.203125); // 17.5 beats at 128 BPM
    t.bar_start = beats (16.0);
    // Bars count from zero here: 16 beats at four to a bar make four whole bars, so the fifth bar
    // has number 4.
    t.bar_number = 4;
    t.loop_start_beats = beats (8.0);
    t.loop_end_beats = beats (24.0);
    t.tsig_num = 4;
    t.tsig_denom = 4;
    return t;
}

} // namespace

TEST (ClapPlayHead, TurnsTheHostTransportIntoJucesPosition)
{
    const auto info = positionFromTransport (fullTransport(), 48000.0);

    EXPECT_TRUE (info.getIsPlaying());
    EXPECT_FALSE (info.getIsRecording());
    EXPECT_TRUE (info.getIsLooping());
    EXPECT_EQ (info.getBpm(), juce::makeOptional (128.0));
    EXPECT_EQ (info.getPpqPosition(), juce::makeOptional (17.5));
    EXPECT_EQ (info.getPpqPositionOfLastBarStart(), juce::makeOptional (16.0));
    EXPECT_EQ (info.getBarCount(), juce::makeOptional ((int64_t) 4));
    EXPECT_EQ (info.getTimeInSeconds(), juce::makeOptional (8.203125));
    EXPECT_EQ (info.getTimeInSamples(), juce::makeOptional ((int64_t) 393750));   // 8.203125 s at 48 kHz
    EXPECT_EQ (info.getTimeSignature(), juce::makeOptional (juce::AudioPlayHead::TimeSignature { 4, 4 }));
    ASSERT_TRUE (info.getLoopPoints().hasValue());
    EXPECT_EQ (info.getLoopPoints()->ppqStart, 8.0);
    EXPECT_EQ (info.getLoopPoints()->ppqEnd, 24.0);
}

TEST (ClapPlayHead, KeepsOnlyWhatTheFlagsSayIsThere)
{
    auto transport = fullTransport();
    // Only the flags change, so the tempo, positions and loop are still filled in: a conversion
    // that read them without asking the flags would fail here.
    transport.flags = CLAP_TRANSPORT_IS_RECORDING;

    const auto info = positionFromTransport (transport, 48000.0);

    EXPECT_FALSE (info.getIsPlaying());
    EXPECT_TRUE (info.getIsRecording());
    EXPECT_FALSE (info.getIsLooping());
    EXPECT_FALSE (info.getBpm().hasValue());
    EXPECT_FALSE (info.getPpqPosition().hasValue());
    EXPECT_FALSE (info.getPpqPositionOfLastBarStart().hasValue());
    EXPECT_FALSE (info.getTimeInSeconds().hasValue());
    EXPECT_FALSE (info.getTimeInSamples().hasValue());
    EXPECT_FALSE (info.getTimeSignature().hasValue());
    EXPECT_FALSE (info.getLoopPoints().hasValue());
}

TEST (ClapPlayHead, DropsValuesThatMakeNoSense)
{
    auto transport = fullTransport();

    // NaN needs its own care, since every ordering comparison with it is false and a test for
    // tempo <= 0 would let it through.
    for (const auto tempo : { 0.0, -120.0, std::nan (""), HUGE_VAL })
    {
        transport.tempo = tempo;
        EXPECT_FALSE (positionFromTransport (transport, 48000.0).getBpm().hasValue()) << tempo;
    }

    transport.tsig_denom = 0;
    EXPECT_FALSE (positionFromTransport (transport, 48000.0).getTimeSignature().hasValue());

    // Without a usable sample rate only the sample count is lost; the time in seconds does not
    // need one.
    EXPECT_FALSE (positionFromTransport (transport, 0.0).getTimeInSamples().hasValue());
    EXPECT_TRUE (positionFromTransport (transport, 0.0).getTimeInSeconds().hasValue());
}

TEST (ClapPlayHead, NegativeFixedPointPositionsAreBeforeTheStart)
{
    auto transport = fullTransport();
    transport.song_pos_beats = beats (-2.25);   // a pre-roll
    EXPECT_EQ (positionFromTransport (transport, 48000.0).getPpqPosition(), juce::makeOptional (-2.25));
}

TEST (ClapPlayHead, GivesAPositionOnlyDuringABlockWithATransport)
{
    ClapPlayHead playHead;
    EXPECT_FALSE (playHead.getPosition().hasValue());

    const auto transport = fullTransport();
    playHead.setBlockTransport (&transport, 44100.0);
    const auto position = playHead.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (position->getBpm(), juce::makeOptional (128.0));
    // The product is 361757.8125, so cutting it off instead of rounding would give 361757.
    EXPECT_EQ (position->getTimeInSamples(), juce::makeOptional ((int64_t) 361758));   // 8.203125 s at 44.1 kHz, rounded

    playHead.setBlockTransport (nullptr, 44100.0);
    EXPECT_FALSE (playHead.getPosition().hasValue());
}
