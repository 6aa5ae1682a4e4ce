#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace zolva
{

// Readers for the state file and the manifest, which come from outside: every value of any type gives a
// defined result, with no overflow.

// The bytes as text, or empty when they are not valid UTF-8 (JUCE's strings read past a broken sequence).
juce::String utf8Text (const void* data, size_t size);

// A JSON object of the text's top-level keys that are in keysRead, or a void var when the text is not a JSON
// object (strict JSON: strings in double quotes only), nests deeper than 32 levels, or holds a number whose
// integer part has more than 18 digits. Below the top level only each value's kind is kept (an empty object
// or array): no reader looks inside, and JUCE's objects cost time with the square of their key count.
juce::var parseJsonDocument (const juce::String& text, const std::vector<std::string>& keysRead);

// Longer versions make either document unreadable; notes are cut to more than the update card's three
// lines can show, which keeps its first paint to a few milliseconds.
constexpr int maximumVersionLength = 32;
constexpr int maximumNotesLength = 800;

// The update state file and the release manifest with the keys their readers read; void also when
// "latest_version" is longer than maximumVersionLength characters.
juce::var parseStateFile (const juce::String& text);
juce::var parseReleaseManifest (const juce::String& text);

// "release_notes", trimmed and cut after maximumNotesLength characters (never inside a UTF-8 sequence).
juce::String readReleaseNotes (const juce::var& document);

// True for a JSON object only (JUCE counts arrays as objects too).
bool isJsonObject (const juce::var& value);

// A text value, trimmed; objects, arrays and missing keys give the fallback.
juce::String readText (const juce::var& object, const juce::Identifier& key, const juce::String& fallback = {});

// An integer, saturated to 32 bits; anything that is not a number gives 0.
int readInt32 (const juce::var& object, const juce::Identifier& key);

// A truth value; a missing key gives the fallback.
bool readFlag (const juce::var& object, const juce::Identifier& key, bool fallback);

} // namespace zolva
