#include "PhraseEvents.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{
    // A note-on never starts so late that its note-off cannot follow it inside the loop.
    constexpr double latestStartBeforeLoopEnd = 0.02;
    constexpr double latestEndBeforeLoopEnd = 0.002;
    constexpr double shortestNote = 0.03;
}

bool phraseEventComesBefore (const PhraseEvent& a, const PhraseEvent& b)
{
    if (std::abs (a.beat - b.beat) >= 1.0e-6)
        return a.beat < b.beat;

    return ! a.isNoteOn && b.isNoteOn;
}

void sortPhraseEvents (std::vector<PhraseEvent>& events)
{
    // "Together" is not transitive, so the comparison is no strict weak order; a merge sort stays
    // inside the list whatever it says, where std::sort's unguarded scans may not.
    std::stable_sort (events.begin(), events.end(), phraseEventComesBefore);
}

std::vector<PhraseEvent> makePhraseEvents (const std::vector<PhraseNote>& notes, double loopBeats)
{
    std::vector<PhraseEvent> events;
    events.reserve (notes.size() * 2);

    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const auto noteNumber = static_cast<std::int32_t> (i);
        double onBeat = note.startBeat;

        if (onBeat > loopBeats - latestStartBeforeLoopEnd)
            onBeat = loopBeats - latestStartBeforeLoopEnd;
        else if (onBeat < 0.0)
            onBeat = 0.0;

        const double end = onBeat + note.lengthBeats;
        const double offBeat = end > loopBeats - latestEndBeforeLoopEnd ? loopBeats - latestEndBeforeLoopEnd
                                                                        : std::max (end, onBeat + shortestNote);

        events.push_back ({ onBeat, note.pitch, note.velocity, true, note.lane, noteNumber, offBeat });
        events.push_back ({ offBeat, note.pitch, 0, false, note.lane, noteNumber, offBeat });
    }

    sortPhraseEvents (events);
    return events;
}

} // namespace Vorn
