/*
 * Defines the plain values that the engine's stages hand to each other. Layout reads
 * GenerationSettings and produces Chord slots that have timing and flags but no notes; humanizing
 * later writes velocity and offset into the notes a chord holds. Positions and lengths are doubles
 * counted in beats. The equality operators compare fields exactly, so even a tiny timing shift
 * makes two values differ, and a new field takes part only once it is added to both std::tie
 * lists.
 */
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

namespace Vorn
{

// Musical settings are carried as small integers; these name the values the engine tests for.
enum ScaleMode : std::int32_t
{
    scaleAuto = 0,
    scaleIonian = 1,
    scaleAeolian = 2,
    scaleDorian = 3,
    scalePhrygian = 4,
    scaleLydian = 5
};

enum Lane : std::int32_t
{
    laneAll = 0,
    laneChords = 1,
    laneBass = 2,
    laneTopline = 3
};

constexpr int numKeys = 12;
constexpr int numScaleModes = 6;
constexpr int numMoods = 12;
constexpr int numPhrasings = 4;
// Sizes the table in ChordVocabulary.cpp and bounds its lookup, so it has to change together with
// the rows there.
constexpr int numChordQualities = 20;
constexpr int numPlayStyles = 6;
constexpr int numArpPatterns = 7;
constexpr int numBassStyles = 4;
constexpr int numToplineModes = 4;
constexpr int numEnergyArcs = 5;

constexpr int minLengthBars = 1;
constexpr int maxLengthBars = 16;
// Layout also uses literal 4s and 16s for bars and blocks, so changing this constant alone does
// not give another metre.
constexpr double beatsPerBar = 4.0;

struct GenerationSettings
{
    std::int32_t key = 0;
    std::int32_t scale = 0;
    std::int32_t mood = 0;
    std::int32_t phrasing = 2;
    // The default equals the limit that Cinematic layout must exceed before it shifts chord
    // changes off the beat, so default settings leave them on the pattern's positions.
    float spice = 0.45f;
    float spread = 0.4f;
    // Layout clamps this to 1 to 16 bars, which makes the longest loop 64 beats.
    std::int32_t lengthBars = 4;
    double bpm = 92.0;
    std::uint32_t seed = 0; // 0: the stage draws its own
};

struct PhraseSettings
{
    std::int32_t playStyle = 0;
    std::int32_t arpPattern = 0;
    std::int32_t bassStyle = 0;
    std::int32_t toplineMode = 0;
    std::int32_t energyArc = 0;
    float motion = 0.5f;
    float feel = 0.45f;
    std::int32_t octaveShift = 0;
    std::int32_t key = 0;
    std::int32_t scale = 0;
    std::int32_t mood = 0;
    std::int32_t lengthBars = 4;
    double bpm = 92.0;
    std::uint32_t seed = 1337;
};

struct ChordSpec
{
    std::int32_t root = 0;
    std::int32_t bass = 0;
    std::int32_t quality = 0;
    std::int32_t degree = 0; // -1: not built on a scale degree
    bool borrowed = false;

    // Compares the raw numbers, without wrapping: roots 0 and 12 are both named C but are not
    // equal here.
    bool operator== (const ChordSpec& other) const
    {
        return std::tie (root, bass, quality, degree, borrowed)
            == std::tie (other.root, other.bass, other.quality, other.degree, other.borrowed);
    }
    bool operator!= (const ChordSpec& other) const { return ! (*this == other); }
};

struct VoicedNote
{
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;
    double offsetBeats = 0.0;
    bool isBass = false;

    bool operator== (const VoicedNote& other) const
    {
        return std::tie (pitch, velocity, offsetBeats, isBass)
            == std::tie (other.pitch, other.velocity, other.offsetBeats, other.isBass);
    }
    bool operator!= (const VoicedNote& other) const { return ! (*this == other); }
};

struct Chord
{
    // Position in the phrase, rewritten whenever layout builds a new slot list.
    std::int32_t index = 0;
    ChordSpec spec;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    bool offBeat = false;
    bool approach = false;
    // A locked slot is carried through a new layout with its spec and notes; unlocked ones are
    // replaced.
    bool locked = false;
    std::vector<VoicedNote> notes; // bass note first once voiced

    double endBeat() const { return startBeat + lengthBeats; }

    bool operator== (const Chord& other) const
    {
        return std::tie (index, spec, startBeat, lengthBeats, offBeat, approach, locked, notes)
            == std::tie (other.index, other.spec, other.startBeat, other.lengthBeats,
                         other.offBeat, other.approach, other.locked, other.notes);
    }
    bool operator!= (const Chord& other) const { return ! (*this == other); }
};

struct PhraseNote
{
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    std::int32_t lane = laneChords;
    std::int32_t chordIndex = 0;

    bool operator== (const PhraseNote& other) const
    {
        return std::tie (pitch, velocity, startBeat, lengthBeats, lane, chordIndex)
            == std::tie (other.pitch, other.velocity, other.startBeat, other.lengthBeats,
                         other.lane, other.chordIndex);
    }
    bool operator!= (const PhraseNote& other) const { return ! (*this == other); }
};

} // namespace Vorn
