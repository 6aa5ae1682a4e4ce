#pragma once

#include "EngineTypes.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Vorn
{

// A read-only run of pitches, so that stored voicings and fixed-size candidates share one cost function.
struct PitchSpan
{
    const int* data = nullptr;
    std::size_t size = 0;

    PitchSpan() = default;
    PitchSpan (const int* first, std::size_t count) : data (first), size (count) {}
    PitchSpan (const std::vector<int>& pitches) : data (pitches.data()), size (pitches.size()) {}

    const int* begin() const { return data; }
    const int* end() const { return data + size; }
    bool empty() const { return size == 0; }
};

// One candidate upper voicing: up to four pitches, ascending once it has been added to a candidate list.
// Kept inline so that scoring a few hundred candidates per chord never allocates.
struct VoicingCandidate
{
    static constexpr std::size_t maxVoices = 4;

    std::array<int, maxVoices> pitches {};
    std::size_t size = 0;

    const int* begin() const { return pitches.data(); }
    const int* end() const { return pitches.data() + size; }
    operator PitchSpan() const { return { pitches.data(), size }; }
};

// Turns each slot's harmony into a bass note and three or four upper voices in a fixed middle register,
// led smoothly from the chord before. Deterministic and stateless.
class VoicingEngine
{
public:
    // Re-voices every slot except locked slots that already have notes.
    static void voiceChords (std::vector<Chord>& chords, float spread);

    // Three or four pitch classes; Open 5th holds its root twice.
    static std::vector<int> chordTones (const ChordSpec& spec);

    // Ascending upper voices. previous and nextLocked may be null or empty when there is no neighbour.
    static std::vector<int> chooseUpperVoicing (const std::vector<int>& tones, int root,
                                                const std::vector<int>* previous,
                                                const std::vector<int>* nextLocked,
                                                float spread);

    static int chooseBassPitch (int bassPitchClass, int lowestUpper, float spread);

    // The pitches of a voiced chord without its bass note.
    static std::vector<int> upperVoices (const Chord& chord);

    static double voiceLeadingCost (PitchSpan from, PitchSpan to);

    // Sorts the candidate and appends it unless a pitch repeats.
    static void addUniqueCandidate (std::vector<VoicingCandidate>& candidates, VoicingCandidate candidate);
};

} // namespace Vorn
