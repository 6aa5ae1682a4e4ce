#pragma once

#include <cstdint>
#include <random>

namespace Vorn
{

// Every engine stage builds its own generator per call. Only raw mt19937 outputs are used,
// never std::uniform_*_distribution, so a seed gives the same result with every standard library.
using EngineRandom = std::mt19937;

// A 32-bit value from the system's non-deterministic source.
std::uint32_t drawNondeterministicSeed();

// The seed itself, or a drawn one when it is 0.
std::uint32_t seedOrDrawn (std::uint32_t seed);

inline std::uint32_t drawRaw (EngineRandom& rng) { return static_cast<std::uint32_t> (rng()); }

// A choice among n items: x mod n.
inline std::uint32_t drawChoice (EngineRandom& rng, std::uint32_t n) { return drawRaw (rng) % n; }

inline float drawUnitFloat (EngineRandom& rng)
{
    return static_cast<float> (drawRaw (rng) >> 8) * (1.0f / 16777216.0f);
}

inline double drawUnitDouble (EngineRandom& rng)
{
    const std::uint32_t a = drawRaw (rng);
    const std::uint32_t b = drawRaw (rng);
    return (static_cast<double> (b) * 2097152.0 + static_cast<double> (a >> 11)) * (1.0 / 9007199254740992.0);
}

} // namespace Vorn
