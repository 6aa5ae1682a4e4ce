#pragma once

#include "EngineTypes.h"
#include "RandomDraws.h"

#include <vector>

namespace Vorn
{

// The rhythmic stages of the engine: where the chords change, and how each voiced note is played.
class PhraseGenerator
{
public:
    // A fresh vector of slots tiling the loop: the locked slots of current are kept (specs and notes
    // included) and the rest is laid out by the phrasing pattern, with zero specs and no notes.
    static std::vector<Chord> layoutPhrase (const std::vector<Chord>& current, const GenerationSettings& settings);

    // Rewrites the velocity and strum offset of every voiced note, locked slots included.
    static void humanizeChords (std::vector<Chord>& chords, const GenerationSettings& settings);

private:
    // Appends the slots of one block, with absolute start beats, to out.
    static void layoutBlock (int phrasing, float spice, int bars, double blockStart, EngineRandom& rng,
                             std::vector<Chord>& out);

    // Appends to merged the pieces of the fresh layout that cover [gapStart, gapEnd].
    static void fillLayoutGap (double gapStart, double gapEnd, const std::vector<Chord>& fresh,
                               std::vector<Chord>& merged);
};

} // namespace Vorn
