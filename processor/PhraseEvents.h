#pragma once

#include "EngineTypes.h"
#include "PhraseEvent.h"

#include <vector>

namespace Vorn
{

// By beat; events within 1e-6 of each other count as together, and then a note-off goes first
// so that a repeated pitch is re-struck.
bool phraseEventComesBefore (const PhraseEvent& a, const PhraseEvent& b);

void sortPhraseEvents (std::vector<PhraseEvent>& events);

// One note-on and one note-off per note, kept inside a loop of loopBeats and sorted.
std::vector<PhraseEvent> makePhraseEvents (const std::vector<PhraseNote>& notes, double loopBeats);

} // namespace Vorn
