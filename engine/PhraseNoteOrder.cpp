#include "PhraseNoteOrder.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

bool phraseNoteComesBefore (const PhraseNote& a, const PhraseNote& b)
{
    if (std::abs (a.startBeat - b.startBeat) >= 1.0e-6)
        return a.startBeat < b.startBeat;

    return a.pitch < b.pitch;
}

void sortPhraseNotes (std::vector<PhraseNote>& notes)
{
    // "Together" is not transitive: a chain of starts each less than 1e-6 apart can order itself in
    // a circle. A merge sort stays inside the list whatever the comparison says, where std::sort's
    // unguarded scans need a consistent order; it also gives equal notes the same order everywhere.
    std::stable_sort (notes.begin(), notes.end(), phraseNoteComesBefore);
}

} // namespace Vorn
