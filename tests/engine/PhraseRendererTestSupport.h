#pragma once

#include "EngineTypes.h"
#include "RandomDraws.h"

#include <cstdint>
#include <vector>

namespace VornTest
{

// A voiced chord: the first pitch is the bass (bass flag set), the rest the upper voices.
inline Vorn::Chord makeChord (int index, double start, double length, const std::vector<int>& pitches,
                              bool approach = false)
{
    Vorn::Chord chord;
    chord.index = index;
    chord.startBeat = start;
    chord.lengthBeats = length;
    chord.approach = approach;
    for (size_t k = 0; k < pitches.size(); ++k)
    {
        Vorn::VoicedNote note;
        note.pitch = pitches[k];
        note.velocity = k == 0 ? 92 : 80;
        note.isBass = k == 0;
        chord.notes.push_back (note);
    }
    return chord;
}

// Sustained, Anchor, no topline, Flat arc, no feel: the plainest render.
inline Vorn::PhraseSettings plainSettings (int lengthBars = 1, std::uint32_t seed = 1)
{
    Vorn::PhraseSettings settings;
    settings.playStyle = 0;
    settings.arpPattern = 0;
    settings.bassStyle = 0;
    settings.toplineMode = 0;
    settings.energyArc = 0;
    settings.motion = 0.5f;
    settings.feel = 0.0f;
    settings.lengthBars = lengthBars;
    settings.bpm = 120.0;
    settings.seed = seed;
    return settings;
}

inline std::vector<Vorn::PhraseNote> notesInLane (const std::vector<Vorn::PhraseNote>& notes, int lane)
{
    std::vector<Vorn::PhraseNote> result;
    for (const auto& note : notes)
        if (note.lane == lane)
            result.push_back (note);
    return result;
}

// The render's generator just after its three opening draws.
inline Vorn::EngineRandom generatorAfterOpeningDraws (std::uint32_t seed)
{
    Vorn::EngineRandom rng (seed ^ 0x51f15e5u);
    rng.discard (3);
    return rng;
}

// The three opening draws of a render: arp variant, strum pattern, stab pattern.
struct OpeningDraws
{
    int arpVariant, strumBase, stabBase;
};

inline OpeningDraws openingDraws (std::uint32_t seed)
{
    Vorn::EngineRandom rng (seed ^ 0x51f15e5u);
    const auto r1 = Vorn::drawRaw (rng), r2 = Vorn::drawRaw (rng), r3 = Vorn::drawRaw (rng);
    return { 1 + static_cast<int> (r1 % 5), static_cast<int> (r2 % 3), static_cast<int> (r3 % 3) };
}

} // namespace VornTest
