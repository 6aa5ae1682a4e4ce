#pragma once

#include <atomic>
#include <cstdint>

namespace zolva
{

// Placeholder until the update manager lands.
class UpdateManager
{
public:
    std::atomic<bool> updateAvailable { false };
    std::atomic<std::int64_t> updateChangeCounter { 1 };
};

} // namespace zolva
