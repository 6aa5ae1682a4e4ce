#pragma once

#include "EngineTypes.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Vorn
{

// The texts of the timeline: bar labels, chord symbols, slot lengths and voiced note names.
const juce::String& barLabel (int bar);
juce::String chordSymbolText (const ChordSpec& spec, bool useFlats);

// Two decimals without trailing zeros, then "b": 2b, 1.5b, 0.25b.
juce::String lengthText (double lengthBeats);

// Each pitch moved by the octave shift, folded into 24..108 by octaves and named with sharps on 1 and 6 and
// flats on 3, 8 and 10 (C4 is 60), joined by spaces.
juce::String voicedNoteNames (const std::vector<VoicedNote>& notes, int octaveShift);

} // namespace Vorn
