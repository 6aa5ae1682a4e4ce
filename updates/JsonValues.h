#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// Readers for the state file and the manifest, which come from outside: every value of any type gives a
// defined result, with no overflow.

// The bytes as text, or empty when they are not valid UTF-8 (JUCE's strings read past a broken sequence).
juce::String utf8Text (const void* data, size_t size);

// A JSON object, or a void var when the text is not a JSON object (strict JSON: strings in double quotes
// only), nests deeper than 32 levels, or holds a number whose integer part has more than 18 digits.
juce::var parseJsonDocument (const juce::String& text);

// True for a JSON object only (JUCE counts arrays as objects too).
bool isJsonObject (const juce::var& value);

// A text value, trimmed; objects, arrays and missing keys give the fallback.
juce::String readText (const juce::var& object, const juce::Identifier& key, const juce::String& fallback = {});

// An integer, saturated to 32 bits; anything that is not a number gives 0.
int readInt32 (const juce::var& object, const juce::Identifier& key);

// A truth value; a missing key gives the fallback.
bool readFlag (const juce::var& object, const juce::Identifier& key, bool fallback);

} // namespace zolva
