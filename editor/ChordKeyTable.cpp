/*
 * Translates between key codes and chord slots through chordKeyTable, where an entry's index is
 * its slot.
 */
#include "ChordKeyTable.h"

namespace Vorn
{

int chordSlotForKey (int keyCode)
{
    // Lowercase 'a' (97) becomes 65 and finds slot 0; ';' (59) is no letter, passes unchanged and
    // finds slot 9.
    const auto upper = (keyCode >= 'a' && keyCode <= 'z') ? keyCode - 'a' + 'A' : keyCode;

    for (std::size_t slot = 0; slot < chordKeyTable.size(); ++slot)
        if (chordKeyTable[slot].keyCode == upper || chordKeyTable[slot].keyCode == keyCode)
            return static_cast<int> (slot);

    return -1;
}

const juce::String& chordKeyLabel (int slot)
{
    // Made once: the timeline paints these labels 30 times a second.
    static const auto labels = []
    {
        std::array<juce::String, chordKeyTable.size()> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = chordKeyTable[i].label;
        return made;
    }();
    // The function returns a reference, so the empty label must outlive the call.
    static const juce::String none;

    if (slot < 0 || slot >= static_cast<int> (labels.size()))
        return none;

    return labels[static_cast<std::size_t> (slot)];
}

} // namespace Vorn
