/*
 * Supplies seeds, with one random device kept per thread so that threads share none.
 */
#include "RandomDraws.h"

namespace Vorn
{

std::uint32_t drawNondeterministicSeed()
{
    static thread_local std::random_device device;
    return static_cast<std::uint32_t> (device());
}

std::uint32_t seedOrDrawn (std::uint32_t seed)
{
    return seed != 0 ? seed : drawNondeterministicSeed();
}

} // namespace Vorn
