#pragma once

#include <juce_core/juce_core.h>

namespace Vorn
{

// The address as it is handed to the system's browser launcher, or empty when it must not be opened: only
// https addresses (plain http only to this machine) are opened. Addresses may come from a release manifest,
// and on Linux JUCE passes them to /bin/sh inside double quotes, so every character that the shell would
// act on there, and every character a URL may not hold literally, is percent-encoded.
juce::String browserSafeAddress (const juce::String& address);

// Opens the address in the default web browser when it is safe to; a failure is not reported.
void openInDefaultBrowser (const juce::String& address);

} // namespace Vorn
