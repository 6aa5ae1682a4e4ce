#pragma once

#include "EngineTypes.h"

#include <cstdint>
#include <vector>

namespace Vorn
{

// One entry of the progression history.
struct ProgressionSnapshot
{
    std::vector<Chord> chords;
    std::int32_t lengthBars = 8;
    std::uint32_t seed = 1337;
};

} // namespace Vorn
