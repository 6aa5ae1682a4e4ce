#pragma once

#include <cstdint>
#include <vector>

namespace Vorn
{

// One timed note event of the rendered phrase.
struct PhraseEvent
{
    double beat = 0.0;
    std::int32_t pitch = 0;
    std::int32_t velocity = 0; // 0 in note-offs
    bool isNoteOn = false;
    std::int32_t lane = 0;
    std::int32_t note = 0; // which note of the phrase the event belongs to: its note-on and note-off share it
    double endBeat = 0.0;  // the beat of the note's note-off
};

} // namespace Vorn
