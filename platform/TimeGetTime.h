#pragma once

#include <cstdint>

namespace Vorn::platform
{

// Milliseconds since a fixed point in the past, as a 32-bit counter that wraps about every 49.7 days.
// Compare two readings by unsigned subtraction, which stays right across a wrap.
std::uint32_t timeGetTime() noexcept;

} // namespace Vorn::platform
