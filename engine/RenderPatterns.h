#pragma once

#include "RandomDraws.h"
#include "RenderContext.h"

#include <vector>

namespace Vorn
{

// One step of an arpeggio.
struct ArpEvent
{
    double offsetBeats = 0.0;      // from the chord start
    double lengthBeats = 0.0;
    int toneIndex = 0;             // into the tone pool, modulo its size
    int secondToneIndex = -1;      // struck just after the first; -1 for none
    bool octaveUp = false;
    bool neighbour = false;        // a scale neighbour in place of the tone
    bool accent = false;
};

// The order in which a pattern visits the n tones of the pool (Cascade aside, which builds its own steps).
std::vector<int> arpToneSequence (int pattern, int n, int position, EngineRandom& rng);

// The arpeggio steps over a chord of length L with a pool of n tones, in time order.
std::vector<ArpEvent> buildArpEvents (int arpPattern, int arpVariant, int n, double L, float motion, float feel,
                                      int position, bool morphing, EngineRandom& rng);

// The chord's upper tones, ascending; Morphing Arp adds the lowest an octave up on a strong, busy chord.
std::vector<int> buildArpTonePool (const ChordContext& chord, float motion, bool morphing);

// Broken Roll (ringing) or Morphing Arp (short) for one chord.
void renderArpeggio (RenderContext& context, const ChordContext& chord, bool morphing);

} // namespace Vorn
