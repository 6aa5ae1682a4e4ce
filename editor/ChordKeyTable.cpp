#include "ChordKeyTable.h"

namespace Vorn
{

int chordSlotForKey (int keyCode)
{
    const auto upper = (keyCode >= 'a' && keyCode <= 'z') ? keyCode - 'a' + 'A' : keyCode;

    for (std::size_t slot = 0; slot < chordKeyTable.size(); ++slot)
        if (chordKeyTable[slot].keyCode == upper || chordKeyTable[slot].keyCode == keyCode)
            return static_cast<int> (slot);

    return -1;
}

juce::String chordKeyLabel (int slot)
{
    if (slot < 0 || slot >= static_cast<int> (chordKeyTable.size()))
        return {};

    return chordKeyTable[static_cast<std::size_t> (slot)].label;
}

} // namespace Vorn
