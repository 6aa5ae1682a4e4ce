#pragma once

#include "EngineTypes.h"

#include <vector>

namespace Vorn
{

// By start beat; starts within 1e-6 of each other count as together and go lower pitch first.
bool phraseNoteComesBefore (const PhraseNote& a, const PhraseNote& b);

void sortPhraseNotes (std::vector<PhraseNote>& notes);

} // namespace Vorn
