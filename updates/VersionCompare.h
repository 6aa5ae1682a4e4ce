#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// True when version b is newer than version a; only the first three dotted parts count.
bool isVersionNewer (const juce::String& a, const juce::String& b);

// True when release B (version, build) is newer than release A; equal versions compare their builds when
// both are known.
bool isReleaseNewer (const juce::String& versionA, int buildA, const juce::String& versionB, int buildB);

} // namespace zolva
