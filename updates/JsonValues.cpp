/*
 * Turns untrusted bytes into JSON values and reads typed fields from them without throwing or
 * overflowing. Bytes pass through utf8Text, then parseJsonDocument scans the text before JUCE's
 * parser sees it, and the read functions take single fields from the result. Failure at any stage
 * gives an empty string, a void value or the reader's fallback or zero, so callers can go on
 * without separate error handling.
 */
#include "JsonValues.h"

#include <cmath>
#include <limits>

namespace zolva
{
namespace
{
// JUCE's parser recurses once per level, and reads a number's integer digits into 64 bits and its exponent
// into an int without a check: a hostile document must neither exhaust the stack nor overflow them.
constexpr int maximumNesting = 32;
constexpr int maximumIntegerDigits = 18; // every 18-digit number fits in 64 bits
constexpr int maximumExponentDigits = 9;

enum class NumberPart { none, integer, fraction, exponent };

// A single pass that tracks only strings, nesting and the current number. It does not check the
// grammar: malformed text within the limits is left for the parser to reject.
bool isSafeForJuceParser (const juce::String& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    auto part = NumberPart::none;
    int digits = 0;

    for (auto c : text)
    {
        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;

            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (part == NumberPart::none)
            {
                part = NumberPart::integer;
                digits = 0;
            }

            ++digits;

            // Leading zeros count too. An integer of 19 digits is refused, as is an exponent of
            // 10.
            if ((part == NumberPart::integer && digits > maximumIntegerDigits)
                || (part == NumberPart::exponent && digits > maximumExponentDigits))
                return false;

            continue;
        }

        // A fraction's digits are read as a double and need no limit.
        if (c == '.' && part == NumberPart::integer)
        {
            part = NumberPart::fraction;
            continue;
        }

        if ((c == 'e' || c == 'E') && part != NumberPart::none)
        {
            part = NumberPart::exponent;
            digits = 0;
            continue;
        }

        // A sign belongs to the number only straight after the e, as in 1e-5; elsewhere it ends
        // the number.
        if ((c == '+' || c == '-') && part == NumberPart::exponent && digits == 0)
            continue;

        part = NumberPart::none;

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumNesting)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    return true;
}

// Well-formed UTF-8 without NUL: JUCE's own check does not look at the continuation bytes.
bool isStrictUtf8 (const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead bytes c0, c1 and f5 upwards, and stray continuation bytes, get 0 and are
        // refused.
        const size_t extra = lead >= 0xc2 && lead <= 0xdf ? 1 : lead >= 0xe0 && lead <= 0xef ? 2 : lead >= 0xf0 && lead <= 0xf4 ? 3 : 0;

        // Also refuses a sequence cut off by the end of the data, before its bytes are read.
        if (extra == 0 || i + extra >= size)
            return false;

        const auto second = bytes[i + 1];
        // Some leads narrow the second byte: e0 and f0 to exclude overlong forms, ed to exclude
        // surrogates, and f4 to stay within U+10FFFF.
        const auto lowest = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
        const auto highest = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;

        if (second < lowest || second > highest)
            return false;

        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += extra + 1;
    }

    return true;
}

int saturate (double value)
{
    if (! std::isfinite (value))
        return 0;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    // Clamping comes before the cast, because converting an out of range double to int is
    // undefined: 3e9 becomes 2147483647.
    return static_cast<int> (juce::jlimit (lowest, highest, value));
}

// Reads an optional sign and the digits up to the first other character: "-12abc" gives -12, "abc"
// gives 0.
int leadingInteger (const juce::String& text)
{
    auto t = text.trim();
    const bool negative = t.startsWithChar ('-');

    if (negative || t.startsWithChar ('+'))
        t = t.substring (1);

    double value = 0;

    for (auto c : t)
    {
        if (c < '0' || c > '9')
            break;

        // The cap stops a long run of digits from growing to infinity, which saturate would turn
        // into 0. It lies above the int range, so such text still yields the largest int.
        value = juce::jmin (value * 10.0 + static_cast<double> (c - '0'), 1.0e10);
    }

    return saturate (negative ? -value : value);
}
} // namespace

// All or nothing: one bad sequence makes the whole result empty, the same as for empty input.
juce::String utf8Text (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::jmin (size, static_cast<size_t> (std::numeric_limits<int>::max())));

    if (length == 0 || ! isStrictUtf8 (reinterpret_cast<const unsigned char*> (bytes), static_cast<size_t> (length)))
        return {};

    return juce::String::fromUTF8 (bytes, length);
}

juce::var parseJsonDocument (const juce::String& text)
{
    if (! isSafeForJuceParser (text))
        return {};

    juce::var result;
    return juce::JSON::parse (text, result).wasOk() ? result : juce::var();
}

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

// The fallback is used for a missing key, null, or an object or array. An empty string that is
// present is returned as empty, and numbers are returned as their text.
juce::String readText (const juce::var& object, const juce::Identifier& key, const juce::String& fallback)
{
    const auto* properties = object.getDynamicObject();

    if (properties == nullptr || ! properties->hasProperty (key))
        return fallback.trim();

    const auto& value = properties->getProperty (key);

    if (value.isObject() || value.isArray() || value.isVoid() || value.isUndefined() || value.isBinaryData())
        return fallback.trim();

    return value.toString().trim();
}

int readInt32 (const juce::var& object, const juce::Identifier& key)
{
    // A value that is not an object, or a missing key, gives a void value here and falls through
    // to 0.
    const auto& value = object.getProperty (key, juce::var());

    if (value.isInt() || value.isBool())
        return static_cast<int> (value);

    if (value.isInt64())
        return saturate (static_cast<double> (static_cast<juce::int64> (value)));

    // The fraction is cut off towards zero, so -2.9 gives -2.
    if (value.isDouble())
        return saturate (static_cast<double> (value));

    if (value.isString())
        return leadingInteger (value.toString());

    return 0;
}

// The fallback covers only a missing key or a non-object. A key that is present but null, or holds
// an object or array, gives false.
bool readFlag (const juce::var& object, const juce::Identifier& key, bool fallback)
{
    const auto* properties = object.getDynamicObject();

    if (properties == nullptr || ! properties->hasProperty (key))
        return fallback;

    const auto& value = properties->getProperty (key);

    if (value.isBool())
        return static_cast<bool> (value);

    // " TRUE " and "1" are true; "yes" and "0" are false.
    if (value.isString())
        return value.toString().trim().equalsIgnoreCase ("true") || leadingInteger (value.toString()) != 0;

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = static_cast<double> (value);
        // Two comparisons instead of != 0, so that NaN gives false.
        return number < 0.0 || number > 0.0;
    }

    return false;
}

} // namespace zolva
