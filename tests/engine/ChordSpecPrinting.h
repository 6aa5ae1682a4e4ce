#pragma once

#include "EngineTypes.h"

#include <ostream>

namespace Vorn
{
// Readable failure messages for chord specs.
inline void PrintTo (const ChordSpec& spec, std::ostream* os)
{
    *os << "{root " << spec.root << ", bass " << spec.bass << ", quality " << spec.quality
        << ", degree " << spec.degree << (spec.borrowed ? ", borrowed}" : "}");
}
} // namespace Vorn
