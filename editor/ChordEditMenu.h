#pragma once

#include "EngineTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Vorn
{

// Item ids of a chord card's menu. A suggestion is firstSuggestionId + its index; a custom chord is
// firstCustomChordId + root x 100 + quality.
namespace ChordMenuIds
{
constexpr int header = -1; // shown, never chosen
constexpr int reroll = 1;
constexpr int toggleLock = 2;
constexpr int split = 3;
constexpr int remove = 4;
constexpr int firstSuggestion = 100;
constexpr int firstCustomChord = 1000;
} // namespace ChordMenuIds

// The menu of slot `slot` holding `chord`, in a progression of `chordCount` slots.
juce::PopupMenu buildChordEditMenu (const Chord& chord, int slot, int chordCount,
                                    const std::vector<ChordSpec>& suggestions, bool useFlats);

} // namespace Vorn
