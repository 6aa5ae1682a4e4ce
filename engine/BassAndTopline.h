#pragma once

#include "RandomDraws.h"
#include "RenderContext.h"

#include <vector>

namespace Vorn
{

// One step of the topline rhythm.
struct ToplineStep
{
    double beat = 0.0;        // within the 16-beat cycle
    double lengthBeats = 0.0;
    int contour = 0;          // scale steps from the anchor pitch, -3..4
    bool strong = false;      // on beat 1 or 3 of its bar
};

// One chord's bass notes; the next chord in the list is where a walking line heads.
void renderBassLine (RenderContext& context, const ChordContext& chord, const Chord& nextChord);

// The topline rhythm for one 16-beat cycle, shared by every cycle of the loop.
std::vector<ToplineStep> buildToplineRhythm (int toplineMode, float motion, EngineRandom& rng);

// One chord's topline notes from the steps of the rhythm that fall inside it.
void renderToplineNotes (RenderContext& context, const ChordContext& chord, const std::vector<ToplineStep>& rhythm);

} // namespace Vorn
