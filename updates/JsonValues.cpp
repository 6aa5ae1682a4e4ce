#include "JsonValues.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zolva
{
namespace
{
// Both documents are a flat object of a few keys; deeper values belong to keys that are ignored.
constexpr size_t maximumNesting = 32;
// Every number whose integer part has at most 18 digits is held exactly in 64 bits; a longer one makes
// the document unreadable rather than reading as some other number.
constexpr int maximumIntegerDigits = 18;
constexpr std::uint64_t firstTooLong = 1000000000000000000ull;

// Builds the document as JUCE values from the parser's events. The parser keeps its own stack, so no
// nesting reaches the call stack; this stops it at the nesting limit.
class DocumentBuilder
{
public:
    using json = nlohmann::json;

    explicit DocumentBuilder (const std::vector<std::string>& keys) : keysRead (keys) {}

    juce::var document;

    bool null() { return add ({}); }
    bool boolean (bool value) { return add (value); }
    bool binary (json::binary_t&) { return false; }
    bool start_object (size_t) { return open (new juce::DynamicObject()); }

    bool string (json::string_t& value)
    {
        return add (keepsValue() ? juce::var (juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())))
                                 : juce::var());
    }

    // Compared as bytes: a name with a NUL inside is no name that is read.
    bool key (json::string_t& name)
    {
        if (levels.size() == 1)
            levels.back().key = std::find (keysRead.begin(), keysRead.end(), name) != keysRead.end() ? name : std::string();

        return true;
    }

    bool end_object() { return close(); }
    bool start_array (size_t) { return open (juce::Array<juce::var>()); }
    bool end_array() { return close(); }
    bool parse_error (size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool number_integer (json::number_integer_t value)
    {
        return value > -static_cast<json::number_integer_t> (firstTooLong) && addInteger (value);
    }

    bool number_unsigned (json::number_unsigned_t value)
    {
        return value < firstTooLong && addInteger (static_cast<juce::int64> (value));
    }

    // Also an integer too long for 64 bits, which the parser hands over as a double.
    bool number_float (json::number_float_t value, const json::string_t& text)
    {
        return integerDigits (text) <= maximumIntegerDigits && add (value);
    }

private:
    struct Level
    {
        juce::var container;
        std::string key;
    };

    const std::vector<std::string>& keysRead;
    std::vector<Level> levels;

    static int integerDigits (const std::string& number)
    {
        int digits = 0;

        for (auto c : number)
        {
            if (c == '-')
                continue;

            if (c < '0' || c > '9')
                break;

            ++digits;
        }

        return digits;
    }

    bool addInteger (juce::int64 value)
    {
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return add (static_cast<int> (value));

        return add (value);
    }

    // Only a top-level value of a key that is read is kept.
    bool keepsValue() const
    {
        return levels.empty() || (levels.size() == 1 && ! levels.back().key.empty());
    }

    bool add (const juce::var& value)
    {
        if (levels.empty())
            document = value;
        else if (auto* object = levels.back().container.getDynamicObject(); object != nullptr && keepsValue())
            object->setProperty (juce::String (levels.back().key), value);

        return true;
    }

    bool open (const juce::var& container)
    {
        if (levels.size() >= maximumNesting)
            return false;

        levels.push_back ({ container, {} });
        return true;
    }

    bool close()
    {
        const auto finished = std::move (levels.back().container);
        levels.pop_back();
        return add (finished);
    }
};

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

        value = juce::jmin (value * 10.0 + static_cast<double> (c - '0'), 1.0e10);
    }

    return saturate (negative ? -value : value);
}

juce::var withReadableVersion (const juce::var& document)
{
    return readText (document, "latest_version").length() > maximumVersionLength ? juce::var() : document;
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

juce::var parseJsonDocument (const juce::String& text, const std::vector<std::string>& keysRead)
{
    DocumentBuilder builder (keysRead);
    const auto* bytes = text.toRawUTF8();

    if (! nlohmann::json::sax_parse (bytes, bytes + text.getNumBytesAsUTF8(), &builder) || ! isJsonObject (builder.document))
        return {};

    return builder.document;
}

juce::var parseStateFile (const juce::String& text)
{
    static const std::vector<std::string> keys { "auto_check_updates", "latest_version", "latest_build", "release_notes",
                                                 "download_url", "direct_installer_url", "direct_installer_sha512" };
    return withReadableVersion (parseJsonDocument (text, keys));
}

juce::var parseReleaseManifest (const juce::String& text)
{
    static const std::vector<std::string> keys { "ok", "latest_version", "latest_build", "release_notes",
                                                 "download_url_win", "sha512_win" };
    return withReadableVersion (parseJsonDocument (text, keys));
}

juce::String readReleaseNotes (const juce::var& document)
{
    const auto notes = readText (document, "release_notes");

    // JUCE's strings count and cut whole characters; the cut may end in white space that a reader trims.
    return notes.length() > maximumNotesLength ? notes.substring (0, maximumNotesLength).trimEnd() : notes;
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
