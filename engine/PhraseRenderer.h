#pragma once

#include "EngineTypes.h"

#include <vector>

namespace Vorn
{

// Turns a voiced progression into the timed notes of the chord, bass and topline lanes.
// Holds nothing between calls: the same chords and settings always give the same notes.
class PhraseRenderer
{
public:
    // The notes come back sorted by start beat, notes starting together by pitch.
    std::vector<PhraseNote> renderPhrase (const std::vector<Chord>& chords, const PhraseSettings& settings) const;
};

} // namespace Vorn
