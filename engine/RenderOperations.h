#pragma once

#include "RandomDraws.h"
#include "Scales.h"

namespace Vorn
{

// Velocity gain of an energy arc at a progress (0..1 through the loop) and a beat position.
float energyArcGain (int arc, double progress, double beat);

// Delays an off-beat eighth by up to 0.055 beat, growing with feel.
double swingTime (double beat, float feel);

// base x gain with a random spread that widens with feel; one draw, result in 28..122.
int jitterVelocity (int base, float gain, float feel, EngineRandom& rng);

// The nearest pitch of the scale (within two semitones, the lower one on a tie), in 36..96.
int snapToScale (int pitch, const Scale& scale);

// Walks a signed number of scale steps from the snapped pitch, staying in 36..96.
int moveByScaleSteps (int pitch, int steps, const Scale& scale);

// An event with probability p: one uniform draw below p.
inline bool drawChance (EngineRandom& rng, double p) { return drawUnitFloat (rng) < p; }

} // namespace Vorn
