#pragma once

#include "ClapAbi.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Vorn::clap
{

// Adds the block's note-on, note-off and MIDI events for our one note port to `midi`, each at its sample time
// clamped to the block. Events of other spaces, types or ports, events too small for their type and notes
// without a definite channel and key are skipped.
void appendIncomingMidi (const clap_input_events* events, uint32_t numFrames, juce::MidiBuffer& midi);

// Sends each message of up to three bytes in `midi` to the host as a MIDI event on our note port, in time order,
// at its sample time clamped to the block.
void sendOutgoingMidi (const juce::MidiBuffer& midi, uint32_t numFrames, const clap_output_events* events);

} // namespace Vorn::clap
