/*
 * Tests the translation between CLAP event lists and JUCE MIDI buffers in both directions. For
 * incoming events, small builders make CLAP events, translate() runs them through
 * appendIncomingMidi(), and the buffer is compared as plain times and bytes. For outgoing ones,
 * sendOutgoingMidi() pushes into a list that records what it receives. Both halves also cover
 * block limits and missing lists or callbacks.
 */
#include "ClapEventTranslation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vorn::clap;

namespace
{

// An input list backed by a vector. It holds only pointers, so the events must outlive the call
// that reads them.
struct Events
{
    std::vector<const clap_event_header*> headers;
    // The context points back at this object, so a copy's list would still read the original's
    // headers.
    clap_input_events list { this,
                             [] (const clap_input_events* l) { return (uint32_t) static_cast<Events*> (l->ctx)->headers.size(); },
                             [] (const clap_input_events* l, uint32_t i) { return static_cast<Events*> (l->ctx)->headers[i]; } };
};

// The fixed -1 is the note id, meaning unspecified, and the 0 after it is the port index.
clap_event_note note (uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity)
{
    return { { sizeof (clap_event_note), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 }, -1, 0, channel, key, velocity };
}

clap_event_midi midi (uint32_t time, juce::uint8 a, juce::uint8 b, juce::uint8 c)
{
    return { { sizeof (clap_event_midi), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 }, 0, { a, b, c } };
}

struct Received
{
    int time;
    std::vector<juce::uint8> bytes;
    bool operator== (const Received& other) const { return time == other.time && bytes == other.bytes; }
};

std::vector<Received> contentsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Received> result;

    // The bytes are copied out because the iterated message only points into the buffer.
    for (const auto m : buffer)
        result.push_back ({ m.samplePosition, std::vector<juce::uint8> (m.data, m.data + m.numBytes) });

    return result;
}

// Runs the headers in the order given, as one block of numFrames samples, and returns what reached
// the buffer.
std::vector<Received> translate (const std::vector<const clap_event_header*>& headers, uint32_t numFrames)
{
    Events events;
    events.headers = headers;
    juce::MidiBuffer buffer;
    appendIncomingMidi (&events.list, numFrames, buffer);
    return contentsOf (buffer);
}

} // namespace

TEST (ClapIncomingMidi, NotesBecomeNoteMessagesWithSevenBitVelocities)
{
    struct Case { clap_event_note event; std::vector<juce::uint8> bytes; };

    // Velocity is scaled by 127 and rounded: 0.25 gives 31.75, so 32. Values outside 0 to 1 are
    // clamped, and NaN ends up as the lowest note-on velocity, 1. The channel is the low half of
    // the status byte: 0x90 with channel 15 is 0x9f.
    const Case cases[] {
        { note (CLAP_EVENT_NOTE_ON, 0, 0, 60, 1.0), { 0x90, 60, 127 } },
        { note (CLAP_EVENT_NOTE_ON, 0, 15, 127, 0.5), { 0x9f, 127, 64 } },     // 63.5 rounds up
        { note (CLAP_EVENT_NOTE_ON, 0, 3, 0, 0.0), { 0x93, 0, 1 } },           // never a note-on of velocity 0
        { note (CLAP_EVENT_NOTE_ON, 0, 3, 1, 2.0), { 0x93, 1, 127 } },
        { note (CLAP_EVENT_NOTE_ON, 0, 3, 2, std::nan ("")), { 0x93, 2, 1 } },
        { note (CLAP_EVENT_NOTE_OFF, 0, 2, 61, 0.0), { 0x82, 61, 0 } },
        { note (CLAP_EVENT_NOTE_OFF, 0, 2, 61, 0.25), { 0x82, 61, 32 } },      // 31.75
        { note (CLAP_EVENT_NOTE_OFF, 0, 2, 61, -1.0), { 0x82, 61, 0 } },
    };

    // Each case is translated alone, so a failure names its own event type and velocity.
    for (const auto& c : cases)
        EXPECT_EQ (translate ({ &c.event.header }, 64), (std::vector<Received> { { 0, c.bytes } }))
            << int (c.event.header.type) << " " << c.event.velocity;
}

// A CLAP MIDI event always carries three bytes, so the length has to come from the status byte.
TEST (ClapIncomingMidi, MidiEventsKeepTheirBytesAndLength)
{
    const auto noteOn = midi (0, 0x95, 60, 100);
    const auto programChange = midi (1, 0xc2, 5, 99);      // two bytes; the third is not part of it
    const auto clock = midi (2, 0xf8, 0, 0);               // one byte
    const auto pitchBend = midi (3, 0xe0, 0x7f, 0x7f);

    EXPECT_EQ (translate ({ &noteOn.header, &programChange.header, &clock.header, &pitchBend.header }, 64),
               (std::vector<Received> { { 0, { 0x95, 60, 100 } }, { 1, { 0xc2, 5 } }, { 2, { 0xf8 } }, { 3, { 0xe0, 0x7f, 0x7f } } }));
}

TEST (ClapIncomingMidi, BrokenMidiIsDropped)
{
    // 0x3c has no status bit, so it could only be read with a status carried over from before.
    const auto runningStatus = midi (0, 0x3c, 100, 0);
    const auto sysexStart = midi (0, 0xf0, 0x7e, 0x7f);
    const auto sysexEnd = midi (0, 0xf7, 0, 0);
    // Data bytes end at 0x7f, so 0x80 makes the whole message invalid.
    const auto dataByteTooHigh = midi (0, 0x90, 0x80, 100);

    EXPECT_TRUE (translate ({ &runningStatus.header, &sysexStart.header, &sysexEnd.header, &dataByteTooHigh.header }, 64).empty());
}

TEST (ClapIncomingMidi, TimesAreSortedAndClampedIntoTheBlock)
{
    const auto late = midi (1000, 0x90, 1, 1);
    const auto middle = midi (30, 0x90, 2, 1);
    const auto early = midi (0, 0x90, 3, 1);
    const auto last = midi (63, 0x90, 4, 1);

    // With 64 frames the last valid position is 63, so time 1000 becomes 63. It then shares that
    // position with the last event and stays ahead of it, because it came first in the list.
    EXPECT_EQ (translate ({ &late.header, &middle.header, &early.header, &last.header }, 64),
               (std::vector<Received> { { 0, { 0x90, 3, 1 } }, { 30, { 0x90, 2, 1 } }, { 63, { 0x90, 1, 1 } }, { 63, { 0x90, 4, 1 } } }));
}

TEST (ClapIncomingMidi, SkipsWhatIsNotForUs)
{
    // Each event below differs from an acceptable one in a single respect, so each tests one
    // reason for skipping.
    auto otherSpace = midi (0, 0x90, 1, 1);
    otherSpace.header.space_id = 1;
    auto otherPort = midi (0, 0x90, 2, 1);
    otherPort.port_index = 1;
    auto shortNote = note (CLAP_EVENT_NOTE_ON, 0, 0, 3, 1.0);
    // Claims a size smaller than a note event, so its later fields can't be relied on.
    shortNote.header.size = sizeof (clap_event_midi);
    auto otherNotePort = note (CLAP_EVENT_NOTE_ON, 0, 0, 4, 1.0);
    otherNotePort.port_index = -1;
    // In CLAP, -1 for channel or key is a wildcard, which no single MIDI note message can express.
    const auto anyChannel = note (CLAP_EVENT_NOTE_OFF, 0, -1, 5, 1.0);
    const auto anyKey = note (CLAP_EVENT_NOTE_OFF, 0, 0, -1, 1.0);
    const auto choke = note (CLAP_EVENT_NOTE_CHOKE, 0, 0, 6, 1.0);
    const auto expression = note (CLAP_EVENT_NOTE_EXPRESSION, 0, 0, 7, 1.0);

    // The null entry stands in the middle, so the events after it are still examined.
    EXPECT_TRUE (translate ({ &otherSpace.header, &otherPort.header, &shortNote.header, &otherNotePort.header, nullptr,
                              &anyChannel.header, &anyKey.header, &choke.header, &expression.header }, 64).empty());
}

TEST (ClapIncomingMidi, MissingListsAddNothing)
{
    juce::MidiBuffer buffer;
    appendIncomingMidi (nullptr, 64, buffer);

    // A list that exists but lacks its callbacks must be treated like no list at all.
    const clap_input_events empty { nullptr, nullptr, nullptr };
    appendIncomingMidi (&empty, 64, buffer);
    EXPECT_TRUE (buffer.isEmpty());
}

//==============================================================================
namespace
{

struct Sent
{
    std::vector<clap_event_midi> events;
    clap_output_events list { this, [] (const clap_output_events* l, const clap_event_header* e)
    {
        // The event is copied because the pointer is only good during the call. The cast holds
        // only for MIDI events, which the test below confirms through size and type.
        static_cast<Sent*> (l->ctx)->events.push_back (*reinterpret_cast<const clap_event_midi*> (e));
        return true;
    } };
};

} // namespace

TEST (ClapOutgoingMidi, ShortMessagesGoOutInTimeOrderAsMidiEvents)
{
    juce::MidiBuffer buffer;
    // Added out of time order; the buffer sorts by position and keeps the order of adding at equal
    // times, so the note-off precedes the program change at 10.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 40);
    buffer.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
    buffer.addEvent (juce::MidiMessage::programChange (2, 7), 10);
    buffer.addEvent (juce::MidiMessage::midiClock(), 500);   // beyond the block

    Sent sent;
    sendOutgoingMidi (buffer, 64, &sent.list);

    ASSERT_EQ (sent.events.size(), 4u);

    struct Expected { uint32_t time; juce::uint8 a, b, c; };
    // Time 500 is moved to 63, the block's last frame. Bytes that a shorter message lacks are sent
    // as 0, as in the one-byte clock.
    const Expected expected[] { { 10, 0x80, 60, 0 }, { 10, 0xc1, 7, 0 }, { 40, 0x90, 60, 100 }, { 63, 0xf8, 0, 0 } };

    for (size_t i = 0; i < sent.events.size(); ++i)
    {
        const auto& e = sent.events[i];
        EXPECT_EQ (e.header.size, sizeof (clap_event_midi));
        EXPECT_EQ (e.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
        EXPECT_EQ (e.header.type, CLAP_EVENT_MIDI);
        EXPECT_EQ (e.header.flags, 0u);
        EXPECT_EQ (e.port_index, 0u);
        EXPECT_EQ (e.header.time, expected[i].time) << i;
        EXPECT_EQ (e.data[0], expected[i].a) << i;
        EXPECT_EQ (e.data[1], expected[i].b) << i;
        EXPECT_EQ (e.data[2], expected[i].c) << i;
    }
}

TEST (ClapOutgoingMidi, SystemExclusiveStaysBehindAndMissingListsAreFine)
{
    juce::MidiBuffer buffer;
    const juce::uint8 sysex[] { 0x7e, 0x7f, 0x06, 0x01 };
    buffer.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 0);

    Sent sent;
    sendOutgoingMidi (buffer, 64, &sent.list);
    EXPECT_TRUE (sent.events.empty());

    // Gives the next two calls a message they would otherwise send. They have no result to check:
    // returning normally is the test.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    sendOutgoingMidi (buffer, 64, nullptr);
    const clap_output_events noPush { nullptr, nullptr };
    sendOutgoingMidi (buffer, 64, &noPush);
}
