/*
 * Names the numbers held in the style fields of PhraseSettings. Each value is also the index of
 * its display name in ChordVocabulary.cpp, so arpPoly34, 5, shows as "Poly 3:4"; enumerators, name
 * tables and the counts in EngineTypes.h must change together.
 */
#pragma once

#include <cstdint>

namespace Vorn
{

// The performance settings as the renderer tests for them.
enum PlayStyle : std::int32_t
{
    playSustained = 0,
    playBrokenRoll = 1,
    playGuitarStrum = 2,
    playRhythmicStabs = 3,
    playMorphingArp = 4,
    playBreathing = 5
};

enum ArpPattern : std::int32_t
{
    arpAutoEvolve = 0,
    arpInsideOut = 1,
    arpTopPivot = 2,
    arpDyadRoll = 3,
    arpCascade = 4,
    arpPoly34 = 5,
    arpOrganicDrift = 6
};

enum BassStyle : std::int32_t
{
    bassAnchor = 0,
    bassPedalPoint = 1,
    bassWalking = 2,
    bassPulse = 3
};

enum ToplineMode : std::int32_t
{
    toplineOff = 0,
    toplineSparse = 1,
    toplineMelodic = 2,
    toplineSpark = 3
};

enum EnergyArc : std::int32_t
{
    arcFlat = 0,
    arcSwell = 1,
    arcCrescendo = 2,
    arcBreathing = 3,
    arcPulse = 4
};

} // namespace Vorn
