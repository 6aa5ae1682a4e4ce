#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// True when the URL ends in an installer's extension (.exe, .dmg or .pkg, any case).
bool namesInstaller (const juce::String& url);

// The finished installer's name: built only from the version's digits and dots, the build number and a
// fixed extension, so nothing in a manifest can name a path outside the download folder.
juce::String installerFileName (const juce::String& version, int build, const juce::String& url);

// Where a download that could not be verified is kept: beside the installer, under a name of its own
// ("-unverified" before the extension), so that it never takes a verified installer's place.
juce::File unverifiedInstallerFile (const juce::File& installer);

} // namespace zolva
