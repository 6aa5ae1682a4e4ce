#include "JsonValues.h"

#include <cmath>
#include <limits>

namespace zolva
{
namespace
{
// JUCE's parser recurses once per level; a hostile document must not exhaust the stack.
constexpr int maximumNesting = 32;

bool nestsWithinLimit (const juce::String& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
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

int saturate (double value)
{
    if (! std::isfinite (value))
        return 0;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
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
} // namespace

juce::var parseJsonDocument (const juce::String& text)
{
    if (! nestsWithinLimit (text))
        return {};

    juce::var result;
    return juce::JSON::parse (text, result).wasOk() ? result : juce::var();
}

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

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
    const auto& value = object.getProperty (key, juce::var());

    if (value.isInt() || value.isBool())
        return static_cast<int> (value);

    if (value.isInt64())
        return saturate (static_cast<double> (static_cast<juce::int64> (value)));

    if (value.isDouble())
        return saturate (static_cast<double> (value));

    if (value.isString())
        return leadingInteger (value.toString());

    return 0;
}

bool readFlag (const juce::var& object, const juce::Identifier& key, bool fallback)
{
    const auto* properties = object.getDynamicObject();

    if (properties == nullptr || ! properties->hasProperty (key))
        return fallback;

    const auto& value = properties->getProperty (key);

    if (value.isBool())
        return static_cast<bool> (value);

    if (value.isString())
        return value.toString().trim().equalsIgnoreCase ("true") || leadingInteger (value.toString()) != 0;

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = static_cast<double> (value);
        return number < 0.0 || number > 0.0;
    }

    return false;
}

} // namespace zolva
