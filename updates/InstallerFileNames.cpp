/*
 * Derives local file names for a downloaded installer from the version, build and address, using
 * string work only and never touching the disk.
 */
#include "InstallerFileNames.h"

namespace zolva
{

bool namesInstaller (const juce::String& url)
{
    return url.endsWithIgnoreCase (".exe") || url.endsWithIgnoreCase (".dmg") || url.endsWithIgnoreCase (".pkg");
}

juce::String installerFileName (const juce::String& version, int build, const juce::String& url)
{
    // Dropped characters leave no gap: "1.4.2-beta3" with build 7 and a .dmg address gives
    // "Zolva-vorn-Update-v1.4.23-b7.dmg".
    auto versionPart = version.retainCharacters ("0123456789.");

    if (versionPart.isEmpty())
        versionPart = "latest";

    const auto buildPart = build >= 1 ? "-b" + juce::String (build) : juce::String();
    // An address with none of the three extensions also ends up as .pkg.
    const auto extension = url.endsWithIgnoreCase (".exe") ? ".exe" : url.endsWithIgnoreCase (".dmg") ? ".dmg" : ".pkg";
    return "Zolva-vorn-Update-v" + versionPart + buildPart + extension;
}

juce::File unverifiedInstallerFile (const juce::File& installer)
{
    return installer.getSiblingFile (installer.getFileNameWithoutExtension() + "-unverified" + installer.getFileExtension());
}

} // namespace zolva
