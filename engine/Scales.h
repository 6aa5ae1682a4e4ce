#pragma once

#include <array>

namespace Vorn
{

using Scale = std::array<int, 7>; // pitch classes, degree 0 first

// The mode the engine plays in: never Auto (1..5).
int resolveMode (int scale, int mood);
Scale buildScale (int key, int scale, int mood);
bool preferFlats (int key, int scale, int mood);

bool isInScale (int pitchClass, const Scale& scale);
bool hasDiminishedFifth (int degree, const Scale& scale);

// Moods that may use degrees with a diminished fifth and half-diminished chords.
bool allowsDiminished (int mood);

} // namespace Vorn
