#pragma once

#include "ClapAbi.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Vorn::clap
{

// The host's transport as JUCE sees it: tempo, beat and second positions, bar, time signature, loop and the
// playing and recording flags, each only when the host's flags say it is present and the value makes sense.
juce::AudioPlayHead::PositionInfo positionFromTransport (const clap_event_transport& transport, double sampleRate);

// The processor's play head during a block: the transport the host passed with that block, or no position
// when it passed none.
class ClapPlayHead final : public juce::AudioPlayHead
{
public:
    void setBlockTransport (const clap_event_transport* transport, double sampleRate) noexcept;
    juce::Optional<PositionInfo> getPosition() const override;

private:
    const clap_event_transport* blockTransport = nullptr;
    double blockSampleRate = 0.0;
};

} // namespace Vorn::clap
