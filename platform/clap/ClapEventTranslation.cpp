/*
 * Converts between the host's CLAP event lists and JUCE MIDI buffers, one block at a time.
 * Incoming events are filtered by space, type and size, and then go to appendNote, which builds a
 * three-byte message, or to appendMidi, which checks raw bytes. Outgoing messages are each wrapped
 * in a CLAP MIDI event. Both directions share clampedTime, so no position lies outside the block.
 */
#include "ClapEventTranslation.h"

namespace Vorn::clap
{
namespace
{

// In a block of 64 frames, time 100 becomes 63. An empty block gives 0, which also keeps numFrames
// - 1 from wrapping round.
int clampedTime (uint32_t time, uint32_t numFrames)
{
    return (int) juce::jmin (time, numFrames > 0 ? numFrames - 1 : 0u);
}

bool isOnOurPort (int portIndex) { return portIndex == 0; }

// A velocity of 0.5 gives 63.5, rounded to 64. NaN and infinities count as 0 and are then raised
// to lowest.
juce::uint8 velocityByte (double velocity, int lowest)
{
    const auto scaled = std::isfinite (velocity) ? juce::roundToInt (velocity * 127.0) : 0;
    return (juce::uint8) juce::jlimit (lowest, 127, scaled);
}

void appendNote (const clap_event_note& note, bool isNoteOn, int time, juce::MidiBuffer& midi)
{
    if (! isOnOurPort (note.port_index) || note.channel < 0 || note.channel > 15 || note.key < 0 || note.key > 127)
        return;

    // A note-on keeps a velocity of at least 1, because velocity 0 would turn it into a note-off.
    const juce::uint8 bytes[] { (juce::uint8) ((isNoteOn ? 0x90 : 0x80) | note.channel),
                                (juce::uint8) note.key,
                                velocityByte (note.velocity, isNoteOn ? 1 : 0) };
    midi.addEvent (bytes, 3, time);
}

void appendMidi (const clap_event_midi& event, int time, juce::MidiBuffer& midi)
{
    const auto status = event.data[0];

    // Running status, stray data bytes and system-exclusive starts have no place in a three-byte event.
    if (! isOnOurPort (event.port_index) || status < 0x80 || status == 0xf0 || status == 0xf7)
        return;

    // The status byte fixes the length: 0xc0 takes two bytes, 0x90 three. Only those bytes are
    // checked and copied.
    const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (status);

    for (int i = 1; i < length; ++i)
        if (event.data[i] >= 0x80)
            return;

    midi.addEvent (event.data, length, time);
}

} // namespace

void appendIncomingMidi (const clap_input_events* events, uint32_t numFrames, juce::MidiBuffer& midi)
{
    if (events == nullptr || events->size == nullptr || events->get == nullptr)
        return;

    const auto count = events->size (events);

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* header = events->get (events, i);

        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        const auto time = clampedTime (header->time, numFrames);

        switch (header->type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
                // The size is checked before the cast, because reading a note from a shorter event
                // would run past its end.
                if (header->size >= sizeof (clap_event_note))
                    appendNote (*reinterpret_cast<const clap_event_note*> (header), header->type == CLAP_EVENT_NOTE_ON, time, midi);
                break;

            case CLAP_EVENT_MIDI:
                if (header->size >= sizeof (clap_event_midi))
                    appendMidi (*reinterpret_cast<const clap_event_midi*> (header), time, midi);
                break;

            default:
                break;
        }
    }
}

void sendOutgoingMidi (const juce::MidiBuffer& midi, uint32_t numFrames, const clap_output_events* events)
{
    if (events == nullptr || events->try_push == nullptr)
        return;

    for (const auto metadata : midi)
    {
        // Longer messages, such as system-exclusive ones, do not fit the event's three data bytes.
        if (metadata.numBytes < 1 || metadata.numBytes > 3)
            continue;

        clap_event_midi event {};
        event.header.size = sizeof (clap_event_midi);
        // Negative positions are raised to 0 before the unsigned cast; -5 would otherwise turn
        // into a huge time and land on the last frame.
        event.header.time = (uint32_t) clampedTime ((uint32_t) juce::jmax (0, metadata.samplePosition), numFrames);
        event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        event.header.type = CLAP_EVENT_MIDI;
        event.port_index = 0;
        std::copy (metadata.data, metadata.data + metadata.numBytes, event.data);

        events->try_push (events, &event.header);
    }
}

} // namespace Vorn::clap
