#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace Vorn
{

// The computer keys that audition the chord slots while held, one per slot, with the label a card shows.
struct ChordKey
{
    int keyCode;
    const char* label;
};

inline constexpr std::array<ChordKey, 16> chordKeyTable { {
    { 65, "A" }, { 83, "S" }, { 68, "D" }, { 70, "F" }, { 71, "G" }, { 72, "H" }, { 74, "J" }, { 75, "K" },
    { 76, "L" }, { 59, ";" }, { 90, "Z" }, { 88, "X" }, { 67, "C" }, { 86, "V" }, { 66, "B" }, { 78, "N" },
} };

// The slot a key code plays (letters in either case), or -1 when it plays none.
int chordSlotForKey (int keyCode);

// The label of a slot's key; empty for a slot without one.
const juce::String& chordKeyLabel (int slot);

} // namespace Vorn
