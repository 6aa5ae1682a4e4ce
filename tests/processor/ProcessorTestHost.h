#pragma once

#include "VornAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <vector>

namespace VornTest
{

// At 60 BPM and 32768 Hz a beat is exactly 32768 samples, so beats and offsets convert without rounding error.
constexpr double exactRate = 32768.0;
constexpr int samplesPerBeat = 32768;

inline double beatOfSample (double sample) { return sample / samplesPerBeat; }

// A host playhead whose answer the test sets; no position at all until it does.
struct TestPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set (bool isPlaying, juce::Optional<double> ppq, juce::Optional<double> tempo)
    {
        PositionInfo info;
        info.setIsPlaying (isPlaying);
        info.setPpqPosition (ppq);
        info.setBpm (tempo);
        position = info;
    }

    juce::Optional<PositionInfo> position;
};

// A MIDI event as the host sees it: its sample counted from the first block the host ran.
struct SentEvent
{
    int sample = 0;
    bool isNoteOn = false;
    int pitch = 0;
    int velocity = 0;
    int channel = 1;

    bool operator== (const SentEvent& other) const
    {
        return sample == other.sample && isNoteOn == other.isNoteOn && pitch == other.pitch
            && velocity == other.velocity && channel == other.channel;
    }
};

inline SentEvent on (int sample, int pitch, int velocity) { return { sample, true, pitch, velocity, 1 }; }
inline SentEvent off (int sample, int pitch) { return { sample, false, pitch, 0, 1 }; }

inline std::ostream& operator<< (std::ostream& out, const SentEvent& e)
{
    return out << (e.isNoteOn ? "on(" : "off(") << e.sample << ", " << e.pitch << ", " << e.velocity
               << ", ch " << e.channel << ")";
}

// Drives the processor as a host does: prepare, then blocks of audio and MIDI.
class TestHost
{
public:
    TestHost (Vorn::VornAudioProcessor& p, double sampleRate, int blockSize)
        : processor (p), samplesPerBlock (blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // One block; the events carry the host's running sample count. Every event must be a note.
    std::vector<SentEvent> block (const juce::MidiBuffer& incoming = {})
    {
        juce::AudioBuffer<float> audio (2, samplesPerBlock);
        juce::MidiBuffer midi (incoming);
        processor.processBlock (audio, midi);
        lastOutput = midi;

        std::vector<SentEvent> events;

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if (message.isNoteOnOrOff())
                events.push_back ({ elapsed + metadata.samplePosition, message.isNoteOn(), message.getNoteNumber(),
                                    message.getVelocity(), message.getChannel() });
        }

        elapsed += samplesPerBlock;
        return events;
    }

    std::vector<SentEvent> blocks (int count)
    {
        std::vector<SentEvent> events;

        for (int i = 0; i < count; ++i)
            for (const auto& e : block())
                events.push_back (e);

        return events;
    }

    Vorn::VornAudioProcessor& processor;
    int samplesPerBlock;
    int elapsed = 0;
    juce::MidiBuffer lastOutput;
};

// A playing host at a steady tempo that reports each block's start rounded to its grid of 1/ticksPerBeat beat,
// as hosts that count in ticks do; 0 ticks per beat reports the exact position.
class TickHost
{
public:
    TickHost (Vorn::VornAudioProcessor& p, double sampleRate, int blockSize, double bpm, int ticks)
        : host (p, sampleRate, blockSize), tempo (bpm), ticksPerBeat (ticks),
          blockBeats (blockSize * bpm / 60.0 / sampleRate)
    {
        p.setPlayHead (&playHead);
    }

    ~TickHost() { host.processor.setPlayHead (nullptr); }

    // Blocks whose song position runs on from a beat.
    std::vector<SentEvent> playFrom (double beat, int blocks)
    {
        std::vector<SentEvent> events;

        for (int i = 0; i < blocks; ++i)
        {
            playHead.set (true, reported (beat + i * blockBeats), tempo);

            for (const auto& e : host.block())
                events.push_back (e);
        }

        return events;
    }

    // Blocks of a stopped host standing at a beat.
    std::vector<SentEvent> stopAt (double beat, int blocks)
    {
        std::vector<SentEvent> events;

        for (int i = 0; i < blocks; ++i)
        {
            playHead.set (false, beat, tempo);

            for (const auto& e : host.block())
                events.push_back (e);
        }

        return events;
    }

    TestHost host;
    const double tempo;
    const int ticksPerBeat;
    const double blockBeats;

private:
    double reported (double beat) const
    {
        return ticksPerBeat > 0 ? std::round (beat * ticksPerBeat) / ticksPerBeat : beat;
    }

    TestPlayHead playHead;
};

// Events of one note share its number; a test that leaves it out gives every note number 0.
inline Vorn::PhraseEvent noteOnAt (double beat, int pitch, int velocity, int lane = Vorn::laneChords, int note = 0)
{
    return { beat, pitch, velocity, true, lane, note };
}

inline Vorn::PhraseEvent noteOffAt (double beat, int pitch, int lane = Vorn::laneChords, int note = 0)
{
    return { beat, pitch, 0, false, lane, note };
}

// Slots of the given lengths laid end to end from beat 0 and a phrase of exactly the given events
// (in the order given), so that a test knows every beat it plays. Clears what the constructor's
// generation left pending.
inline void usePhrase (Vorn::VornAudioProcessor& processor, int bars, std::initializer_list<double> slotLengths,
                       std::vector<Vorn::PhraseEvent> events)
{
    std::vector<Vorn::Chord> chords;
    double start = 0.0;

    for (double length : slotLengths)
    {
        Vorn::Chord chord;
        chord.index = static_cast<int> (chords.size());
        chord.startBeat = start;
        chord.lengthBeats = length;
        chords.push_back (chord);
        start += length;
    }

    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    processor.lengthBars.exchange (bars);
    processor.progression = chords;
    processor.phraseEvents = std::move (events);
    processor.allNotesOffRequested = false;
    processor.previewStartRequested = false;
}

inline void setVoicing (Vorn::VornAudioProcessor& processor, int slot, std::vector<Vorn::VoicedNote> notes)
{
    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    processor.progression[static_cast<std::size_t> (slot)].notes = std::move (notes);
}

inline void usePlainSustainStyle (Vorn::VornAudioProcessor& processor)
{
    processor.playStyle.exchange (0);
    processor.bassStyle.exchange (0);
    processor.toplineMode.exchange (0);
}

inline juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer midi;

    for (const auto& [message, sample] : events)
        midi.addEvent (message, sample);

    return midi;
}

} // namespace VornTest
