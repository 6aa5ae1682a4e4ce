#include "StateTextGuard.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Vorn
{

namespace
{
constexpr std::size_t mostTagsInAState = 64;

bool isWellFormedUtf8 (std::string_view text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<std::uint8_t> (text[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        std::uint32_t lowest = 0;
        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; lowest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; lowest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; lowest = 0x10000; }
        else return false;

        if (text.size() - i <= extra)
            return false;

        std::uint32_t codePoint = lead & (0x3fu >> extra);
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<std::uint8_t> (text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

// JUCE's XML parser is not made for hostile text: a stray UTF-8 lead byte makes it read past the end,
// a processing instruction inside an element makes it loop for ever, long character references
// overflow, DTD entities expand without limit and nesting recurses without limit. A saved state is
// one element of plain attributes, so text of any other shape is refused before JUCE parses it.
bool isPlainStateText (std::string_view text)
{
    text = text.substr (0, text.find ('\0')); // where the parser stops
    if (! isWellFormedUtf8 (text))
        return false;

    const auto start = text.find_first_not_of (" \t\r\n");
    if (start != std::string_view::npos && text.compare (start, 5, "<?xml") == 0)
    {
        const auto declarationEnd = text.find ("?>", start);
        if (declarationEnd == std::string_view::npos)
            return false;
        text.remove_prefix (declarationEnd + 2);
    }

    if (text.find ("<?") != std::string_view::npos || text.find ("<!") != std::string_view::npos
        || text.find ("&#") != std::string_view::npos)
        return false;

    return static_cast<std::size_t> (std::count (text.begin(), text.end(), '<')) <= mostTagsInAState;
}
} // namespace

bool hasPlainStateText (const void* data, int sizeInBytes)
{
    constexpr int headerBytes = 8;
    if (sizeInBytes <= headerBytes)
        return true;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return true;

    const auto count = static_cast<std::size_t> (juce::jmin (sizeInBytes - headerBytes, length));
    return isPlainStateText ({ bytes + headerBytes, count });
}

} // namespace Vorn
