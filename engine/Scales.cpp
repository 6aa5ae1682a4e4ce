/*
 * Works out which mode applies and the pitch classes it gives, and answers questions about the
 * result. An explicit scale wins over the mood, which decides only when the scale is Auto;
 * buildScale and preferFlats both ask resolveMode, so notes and spelling follow the same mode.
 */
#include "Scales.h"

#include "ChordVocabulary.h"
#include "EngineTypes.h"

#include <algorithm>

namespace Vorn
{

int resolveMode (int scale, int mood)
{
    if (scale != scaleAuto)
        return scale;

    switch (mood)
    {
        case 1: case 5: case 9: return scaleAeolian;
        case 3: case 7:         return scaleDorian;
        case 4:                 return scaleLydian;
        case 10:                return scalePhrygian;
        default:                return scaleIonian;
    }
}

Scale buildScale (int key, int scale, int mood)
{
    static constexpr std::array<Scale, 5> modeIntervals {{
        { 0, 2, 4, 5, 7, 9, 11 },  // Ionian
        { 0, 2, 3, 5, 7, 8, 10 },  // Aeolian
        { 0, 2, 3, 5, 7, 9, 10 },  // Dorian
        { 0, 1, 3, 5, 7, 8, 10 },  // Phrygian
        { 0, 2, 4, 6, 7, 9, 11 },  // Lydian
    }};

    const int mode = resolveMode (scale, mood);
    // Mode numbers count from 1 and table rows from 0; a number outside Aeolian to Lydian takes
    // the first row.
    const auto& intervals = modeIntervals[(mode >= scaleAeolian && mode <= scaleLydian) ? static_cast<size_t> (mode - 1) : 0];

    // The key is wrapped before the interval is added, so that no key value can overflow the sum.
    Scale result {};
    for (size_t d = 0; d < result.size(); ++d)
        result[d] = normalisePitchClass (normalisePitchClass (key) + intervals[d]);

    return result;
}

bool preferFlats (int key, int scale, int mood)
{
    switch (key)
    {
        case 1: case 3: case 5: case 8: case 10:
            return true;
        case 0: case 2: case 7:
        {
            const int mode = resolveMode (scale, mood);
            return mode == scaleAeolian || mode == scaleDorian || mode == scalePhrygian;
        }
        // Keys other than these, including ones outside 0..11, get no flats: the key is not
        // wrapped here.
        default:
            return false;
    }
}

bool isInScale (int pitchClass, const Scale& scale)
{
    return std::find (scale.begin(), scale.end(), normalisePitchClass (pitchClass)) != scale.end();
}

bool hasDiminishedFifth (int degree, const Scale& scale)
{
    const auto d = static_cast<size_t> (normaliseDegree (degree));
    // Adding 12 keeps the difference positive when the fifth wraps: in C major degree 6 gives (5 -
    // 11 + 12) % 12 = 6.
    return (scale[(d + 4) % 7] - scale[d] + 12) % 12 == 6;
}

bool allowsDiminished (int mood)
{
    return mood == 3 || mood == 6 || mood == 8 || mood == 11;
}

} // namespace Vorn
