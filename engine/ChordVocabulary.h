#pragma once

#include "EngineTypes.h"

#include <string>
#include <vector>

namespace Vorn
{

// Wraps negative values upwards: -1 becomes 11 (or 6 for degrees).
constexpr int normalisePitchClass (int x) noexcept { return ((x % 12) + 12) % 12; }
constexpr int normaliseDegree (int d) noexcept { return ((d % 7) + 7) % 7; }

std::vector<int> chordIntervals (const ChordSpec& spec);

std::string noteName (int pitchClass, bool useFlats);
std::string qualitySuffix (int quality);
std::string chordSymbol (const ChordSpec& spec, bool useFlats);

// Display names; a value outside a table gives its first entry.
std::string qualityName (int quality);
std::string moodName (int mood);
std::string playStyleName (int style);
std::string arpPatternName (int pattern);
std::string bassStyleName (int style);
std::string toplineModeName (int mode);
std::string energyArcName (int arc);

} // namespace Vorn
