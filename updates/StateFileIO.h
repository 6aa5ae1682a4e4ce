#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// Replaces the file with the text (UTF-8, no byte-order mark) in one step: the text goes to a sibling file
// that is then renamed over the target, so a reader in any process sees the old or the new file, never a
// torn one. Sibling files that killed writers left behind are removed once nobody has written to them for
// some minutes. Returns false when the text could not be written.
bool replaceFileAtomically (const juce::File& target, const juce::String& text);

// Far above anything the manager writes (a few tens of KiB at the most).
constexpr size_t maximumStateFileBytes = 256 * 1024;

// The whole file as UTF-8 text, read from one open file to its end: unlike a read sized by the path's
// length, it never mixes two versions that replace each other meanwhile. Empty when it cannot be read, is
// no regular file (a FIFO or a device is never waited on or read), or holds more than maximumStateFileBytes.
juce::String readWholeFile (const juce::File& file);

} // namespace zolva
