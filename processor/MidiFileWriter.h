#pragma once

#include "EngineTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Vorn
{

// Single-track Standard MIDI Files of a performance, for the drag handles and the export.
// Stateless and lock-free: callers pass copies of the notes.

constexpr int midiFileTicksPerQuarterNote = 960;

// "All", "Chords", "Bass" or "Topline"; any value outside the lanes reads as "All".
juce::String laneName (int lane);

// The file in memory: time signature, tempo and track name at tick 0, the notes of the lane
// (every lane for lane 0; a note still sounding when the next of its pitch starts ends there), and the end
// of track at the loop end as the last event.
juce::MidiFile buildMidiSequence (const std::vector<PhraseNote>& notes, int lane, double bpm, int bars);

// Writes the file to target, replacing an existing file only once the whole file is written; false when
// nothing valid was written, and then an existing file is left as it was.
bool writeMidiFile (const std::vector<PhraseNote>& notes, int lane, double bpm, int bars, const juce::File& target);

// Writes "<prefix>_<lane>_<bpm>bpm_<bars>bars.mid" into the folder "VORN" of the system's temporary
// folder and returns it, or the empty File when the write failed.
juce::File writeTempMidiFile (const std::vector<PhraseNote>& notes, int lane, double bpm, int bars,
                              const juce::String& prefix);

} // namespace Vorn
