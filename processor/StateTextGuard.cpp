#include "StateTextGuard.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vorn
{

namespace
{
constexpr std::size_t mostElementsInAState = 4096;
constexpr std::size_t deepestNesting = 32;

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

bool isNameCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == '.' || c == ':';
}

bool isDecimalDigit (char c) { return c >= '0' && c <= '9'; }

bool isHexDigit (char c) { return isDecimalDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The length of the reference that starts with the '&' at the front of text, or 0 when it is none that
// JUCE's parser reads safely: a name, or a character number of at most 7 decimal or 6 hex digits that
// names a Unicode character (as JUCE's writer writes every character it escapes).
std::size_t referenceLength (std::string_view text)
{
    const auto semicolon = text.find (';');
    if (semicolon == std::string_view::npos || semicolon < 2)
        return 0;

    const auto body = text.substr (1, semicolon - 1);
    if (body[0] != '#')
        return std::all_of (body.begin(), body.end(), isNameCharacter) ? semicolon + 1 : 0;

    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const auto digits = body.substr (hex ? 2 : 1);
    if (digits.empty() || digits.size() > (hex ? 6u : 7u)
        || ! std::all_of (digits.begin(), digits.end(), hex ? isHexDigit : isDecimalDigit))
        return 0;

    const auto code = std::stoul (std::string (digits), nullptr, hex ? 16 : 10);
    const bool isCharacter = code >= 1 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    return isCharacter ? semicolon + 1 : 0;
}

// JUCE's XML parser is not made for hostile text: a stray UTF-8 lead byte makes it read past the end,
// a processing instruction inside an element makes it loop for ever, long character references
// overflow, DTD entities expand without limit and nesting recurses without limit. So the text has to be
// of the shapes that JUCE's writer produces: elements of quoted attributes, text, comments and
// references, nested a few levels deep; anything else is refused before JUCE parses it.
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

    std::size_t elements = 0;
    std::size_t depth = 0;
    bool inTag = false;
    char quote = 0;

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const auto rest = text.substr (i);

        if (c == '&')
        {
            const auto length = referenceLength (rest);
            if (length == 0)
                return false;
            i += length - 1;
        }
        else if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (rest.compare (0, 4, "<!--") == 0)
        {
            const auto commentEnd = text.find ("-->", i + 4);
            if (commentEnd == std::string_view::npos)
                return false;
            i = commentEnd + 2;
        }
        else if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                return false;
            else if (c == '>')
            {
                inTag = false;
                if (text[i - 1] == '/')
                    --depth;
            }
        }
        else if (c == '<')
        {
            if (rest.compare (0, 2, "</") == 0)
            {
                depth = depth > 0 ? depth - 1 : 0;
                const auto tagEnd = text.find ('>', i);
                i = tagEnd == std::string_view::npos ? text.size() : tagEnd;
            }
            else if (rest.compare (0, 2, "<?") == 0 || rest.compare (0, 2, "<!") == 0)
            {
                return false;
            }
            else
            {
                inTag = true;
                if (++elements > mostElementsInAState || ++depth > deepestNesting)
                    return false;
            }
        }
    }

    return true;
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
