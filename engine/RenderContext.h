#pragma once

#include "EngineTypes.h"
#include "RandomDraws.h"
#include "Scales.h"

#include <cstdint>
#include <vector>

namespace Vorn
{

// What one render derives from its settings, its one generator and the notes it has made so far.
struct RenderContext
{
    // Clamps the settings, seeds the generator and makes the render's three opening draws.
    explicit RenderContext (const PhraseSettings& settings);

    std::int32_t playStyle;
    std::int32_t arpPattern;
    std::int32_t bassStyle;
    std::int32_t toplineMode;
    std::int32_t energyArc;

    double loopBeats;
    double beatsPerMs;
    float motion;
    float feel;
    int octaveSemitones;
    Scale scale;
    double graceBeats;

    EngineRandom rng;
    int arpVariant; // 1..5
    int strumBase;  // 0..2
    int stabBase;   // 0..2

    std::vector<PhraseNote> notes;
};

// What every lane needs to know about the chord it plays.
struct ChordContext
{
    int position = 0;   // place in the chord list
    int chordIndex = 0; // Chord.index, written into every note
    double start = 0.0;
    double length = 0.0;
    double end = 0.0;   // the chord's end, cut at the loop end
    float gain = 0.0f;  // the energy arc at the chord start
    bool approach = false;
    int bassPitch = 0;
    std::vector<int> upper; // never empty
};

// The chord must have at least one note.
ChordContext makeChordContext (const RenderContext& context, const Chord& chord, int position);

// Applies the octave shift, folds the pitch into 24..108, keeps the note inside the loop and
// appends it; a note starting at the loop end or of 0.02 beat or less is dropped.
void addPhraseNote (RenderContext& context, int pitch, int velocity, double startBeat, double lengthBeats,
                    int lane, int chordIndex);

} // namespace Vorn
