#pragma once

#include <cstdint>

namespace Vorn
{

enum RecordState : std::int32_t
{
    recordIdle = 0,
    recordArmed = 1, // waiting for the first note
    recordRecording = 2
};

// A note that has started and not yet ended.
struct HeldNote
{
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;
    std::int32_t lane = 0;
    double startBeat = 0.0;
};

} // namespace Vorn
