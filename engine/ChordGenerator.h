#pragma once

#include "EngineTypes.h"
#include "RandomDraws.h"
#include "Scales.h"

#include <vector>

namespace Vorn
{

// The harmony of a progression: scale degrees from a mood's Markov chain, shaped into four-bar phrases
// with cadences, turned into chords by mood and SPICE. Stateless: the operations that take no generator
// seed their own.
class ChordGenerator
{
public:
    // Gives every unlocked slot a chord, approach slots last. Writes index and spec only.
    static void generateHarmony (std::vector<Chord>& chords, const GenerationSettings& settings);

    // A weighted choice of the degree after previousDegree (two raw outputs).
    static int nextDegree (int previousDegree, int mood, float spice, EngineRandom& rng);

    // The harmony of a short slot leading into a slot of harmony nextSpec.
    static ChordSpec approachChord (const ChordSpec& nextSpec, const GenerationSettings& settings, EngineRandom& rng);

    // mode is the resolved mode and scale its pitch classes.
    static int pickHalfCadenceDegree (int mode, const Scale& scale, EngineRandom& rng);
    static int pickSecondPhraseDegree (int mode, const Scale& scale, int startDegree, EngineRandom& rng);

    // The chord on a degree of the scale, coloured by the mood's rules; the only place qualities are chosen.
    static ChordSpec buildChord (int degree, const Scale& scale, int mode, int mood, float spice,
                                 bool halfCadence, bool finalCadence, EngineRandom& rng);

    // A new chord for one slot, always from a fresh non-deterministic seed; an index outside the vector does nothing.
    static void rerollChord (std::vector<Chord>& chords, int index, const GenerationSettings& settings);

    // Changes one to three unlocked slots and clears their notes.
    static void mutateHarmony (std::vector<Chord>& chords, const GenerationSettings& settings);

    // The seven diatonic chords in root position, then six borrowed ones; the same for the same settings.
    static std::vector<ChordSpec> chordMenuCandidates (const GenerationSettings& settings);
};

} // namespace Vorn
