/*
 * Turns the steady clock into a wrapping 32-bit millisecond counter, which changes to the system's
 * wall clock cannot move.
 */
#include "TimeGetTime.h"

#include <chrono>

namespace Vorn::platform
{

std::uint32_t timeGetTime() noexcept
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds> (sinceEpoch).count();
    return static_cast<std::uint32_t> (static_cast<std::uint64_t> (milliseconds));
}

} // namespace Vorn::platform
