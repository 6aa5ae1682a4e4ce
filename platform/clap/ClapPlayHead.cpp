/*
 * Turns the host's CLAP transport event into the position JUCE processors ask for. ClapPlayHead
 * keeps a pointer to one block's transport, and getPosition converts it afresh on each call.
 * setBlockTransport must therefore get a null pointer once the block is over.
 */
#include "ClapPlayHead.h"

namespace Vorn::clap
{
namespace
{

// CLAP's beat and second times are fixed-point integers, so one and a half times the factor comes
// out as 1.5.
double beatsFromFixed (clap_beattime time) { return (double) time / (double) CLAP_BEATTIME_FACTOR; }
double secondsFromFixed (clap_sectime time) { return (double) time / (double) CLAP_SECTIME_FACTOR; }

} // namespace

juce::AudioPlayHead::PositionInfo positionFromTransport (const clap_event_transport& transport, double sampleRate)
{
    const auto has = [&transport] (uint32_t flag) { return (transport.flags & flag) != 0; };

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (has (CLAP_TRANSPORT_IS_PLAYING));
    info.setIsRecording (has (CLAP_TRANSPORT_IS_RECORDING));
    info.setIsLooping (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE));

    // A tempo that is zero, negative or not finite leaves the BPM unset.
    if (has (CLAP_TRANSPORT_HAS_TEMPO) && std::isfinite (transport.tempo) && transport.tempo > 0.0)
        info.setBpm (transport.tempo);

    if (has (CLAP_TRANSPORT_HAS_BEATS_TIMELINE))
    {
        info.setPpqPosition (beatsFromFixed (transport.song_pos_beats));
        info.setPpqPositionOfLastBarStart (beatsFromFixed (transport.bar_start));
        info.setBarCount (transport.bar_number);

        // The loop bounds are read in beats, so they are given only with a beats timeline.
        if (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE))
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints { beatsFromFixed (transport.loop_start_beats),
                                                                  beatsFromFixed (transport.loop_end_beats) });
    }

    if (has (CLAP_TRANSPORT_HAS_SECONDS_TIMELINE))
    {
        const auto seconds = secondsFromFixed (transport.song_pos_seconds);
        info.setTimeInSeconds (seconds);

        // The sample position is derived from the seconds: 1.5 s at 48000 Hz gives 72000. Without
        // a usable rate it stays unset.
        if (sampleRate > 0.0)
            info.setTimeInSamples ((int64_t) std::llround (seconds * sampleRate));
    }

    if (has (CLAP_TRANSPORT_HAS_TIME_SIGNATURE) && transport.tsig_num > 0 && transport.tsig_denom > 0)
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { transport.tsig_num, transport.tsig_denom });

    return info;
}

void ClapPlayHead::setBlockTransport (const clap_event_transport* transport, double sampleRate) noexcept
{
    blockTransport = transport;
    blockSampleRate = sampleRate;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (blockTransport == nullptr)
        return {};

    return positionFromTransport (*blockTransport, blockSampleRate);
}

} // namespace Vorn::clap
