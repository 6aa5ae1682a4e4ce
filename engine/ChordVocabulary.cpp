/*
 * Turns the small integers carried by the settings and by ChordSpec into display text and interval
 * lists. One table row per chord quality holds its name, symbol suffix and intervals, so all three
 * stay in step for a given number. Quality and style numbers outside their table fall back to
 * entry 0, whereas pitch classes wrap round the octave. The tables are constant and the functions
 * build fresh strings or vectors from them, so calls can come in any order.
 */
#include "ChordVocabulary.h"

#include <array>
#include <initializer_list>

namespace Vorn
{
namespace
{
struct QualityInfo
{
    const char* name;
    const char* suffix;
    // An initializer_list only refers to its numbers. Aggregate initialisation of the
    // namespace-scope table keeps the backing arrays alive as long as the table; giving
    // QualityInfo a constructor that takes the list would lose that.
    std::initializer_list<int> intervals;
};

// The row position is the quality number, so inserting a row in the middle changes the meaning of
// every later number. Intervals are semitones above the root in rising order, with a ninth written
// as 14 rather than 2.
const std::array<QualityInfo, numChordQualities> qualities {{
    { "Major", "", { 0, 4, 7 } },
    { "Minor (m)", "m", { 0, 3, 7 } },
    { "Diminished (dim)", "dim", { 0, 3, 6 } },
    { "Augmented (aug)", "aug", { 0, 4, 8 } },
    { "Suspended 2nd (sus2)", "sus2", { 0, 2, 7 } },
    { "Suspended 4th (sus4)", "sus4", { 0, 5, 7 } },
    { "Open 5th (5)", "5", { 0, 7, 12 } },
    { "Major 7th (maj7)", "maj7", { 0, 4, 7, 11 } },
    { "Minor 7th (m7)", "m7", { 0, 3, 7, 10 } },
    { "Dominant 7th (7)", "7", { 0, 4, 7, 10 } },
    { "Half-Diminished (m7b5)", "m7b5", { 0, 3, 6, 10 } },
    { "Diminished 7th (dim7)", "dim7", { 0, 3, 6, 9 } },
    { "Major add9", "add9", { 0, 4, 7, 14 } },
    { "Minor add9", "m(add9)", { 0, 3, 7, 14 } },
    { "Major 9th (maj9)", "maj9", { 0, 4, 7, 11, 14 } },
    { "Minor 9th (m9)", "m9", { 0, 3, 7, 10, 14 } },
    { "Dominant 9th (9)", "9", { 0, 4, 7, 10, 14 } },
    { "Minor 11th (m11)", "m11", { 0, 3, 7, 10, 14, 17 } },
    { "Dominant 7sus4", "7sus4", { 0, 5, 7, 10 } },
    { "Lydian maj7#11", "maj7#11", { 0, 4, 7, 11, 18 } },
}};

const std::array<const char*, 12> sharpNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const std::array<const char*, 12> flatNames { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

// The declared size must match the number of names: a shorter list still compiles, but leaves null
// pointers at the end that nameFrom would pass to std::string.
const std::array<const char*, numMoods> moodNames {
    "Nostalgic / Lo-Fi", "Dark / Cinematic", "Uplifting / Indie", "Neo-Soul / Lush",
    "Dreamy / Synthwave", "Melancholic / Ambient", "Jazz / Late-Night Lounge", "Deep House / Club",
    "Gospel / Soulful R&B", "Epic / Orchestral Trailer", "Tense / Cyberpunk", "Bossa / Warm Acoustic"
};
const std::array<const char*, numPlayStyles> playStyleNames {
    "Sustained", "Broken Roll", "Guitar Strum", "Rhythmic Stabs", "Morphing Arp", "Breathing"
};
const std::array<const char*, numArpPatterns> arpPatternNames {
    "Auto-Evolve", "Inside-Out", "Top Pivot", "Dyad Roll", "Cascade", "Poly 3:4", "Organic Drift"
};
const std::array<const char*, numBassStyles> bassStyleNames { "Anchor", "Pedal Point", "Walking", "Pulse" };
const std::array<const char*, numToplineModes> toplineModeNames { "Off", "Sparse", "Melodic", "Spark" };
const std::array<const char*, numEnergyArcs> energyArcNames { "Flat", "Swell", "Crescendo", "Breathing", "Pulse" };

template <typename Table>
std::string nameFrom (const Table& table, int value)
{
    const bool inRange = value >= 0 && value < static_cast<int> (table.size());
    return table[inRange ? static_cast<size_t> (value) : 0];
}

const QualityInfo& qualityInfo (int quality)
{
    const bool inRange = quality >= 0 && quality < numChordQualities;
    return qualities[inRange ? static_cast<size_t> (quality) : 0];
}
} // namespace

std::vector<int> chordIntervals (const ChordSpec& spec)
{
    const auto& intervals = qualityInfo (spec.quality).intervals;
    return { intervals.begin(), intervals.end() };
}

std::string noteName (int pitchClass, bool useFlats)
{
    const auto pc = static_cast<size_t> (normalisePitchClass (pitchClass));
    return useFlats ? flatNames[pc] : sharpNames[pc];
}

std::string qualitySuffix (int quality) { return qualityInfo (quality).suffix; }
std::string qualityName (int quality) { return qualityInfo (quality).name; }

// Root 10, bass 5 and quality 9 with flats give "Bb7/F".
std::string chordSymbol (const ChordSpec& spec, bool useFlats)
{
    auto symbol = noteName (spec.root, useFlats) + qualitySuffix (spec.quality);

    // Both sides are wrapped first, so a bass of 12 over a root of 0 counts as the same note and
    // adds no slash.
    if (normalisePitchClass (spec.bass) != normalisePitchClass (spec.root))
        symbol += "/" + noteName (spec.bass, useFlats);

    return symbol;
}

std::string moodName (int mood) { return nameFrom (moodNames, mood); }
std::string playStyleName (int style) { return nameFrom (playStyleNames, style); }
std::string arpPatternName (int pattern) { return nameFrom (arpPatternNames, pattern); }
std::string bassStyleName (int style) { return nameFrom (bassStyleNames, style); }
std::string toplineModeName (int mode) { return nameFrom (toplineModeNames, mode); }
std::string energyArcName (int arc) { return nameFrom (energyArcNames, arc); }

} // namespace Vorn
