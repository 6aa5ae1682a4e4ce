/*
 * Checks an address, rewrites it byte by byte into a restricted character set and hands it to the
 * system's browser. An address that is refused becomes an empty string, which openInDefaultBrowser
 * takes as nothing to do.
 */
#include "BrowserLaunch.h"

#include "UpdateUrls.h"

namespace Vorn
{
namespace
{
bool mayOpen (const juce::String& address)
{
    const juce::URL url (address);
    const auto scheme = url.getScheme().toLowerCase();
    const auto host = url.getDomain();

    // The text itself must begin with the parsed scheme and "://".
    if (host.isEmpty() || ! address.startsWithIgnoreCase (scheme + "://"))
        return false;

    return scheme == "https" || (scheme == "http" && zolva::isLoopbackHost (host.toLowerCase()));
}

bool passesLiterally (juce::uint8 byte)
{
    // strchr also matches the terminating zero, so zero is excluded first.
    return byte != 0 && std::strchr (zolva::plainUrlCharacters, byte) != nullptr;
}
} // namespace

juce::String browserSafeAddress (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (! mayOpen (trimmed))
        return {};

    juce::String safe;

    for (const auto* p = trimmed.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = static_cast<juce::uint8> (*p);

        if (passesLiterally (byte))
            safe += juce::String::charToString (static_cast<juce::juce_wchar> (byte));
        else
            safe += "%" + juce::String::toHexString (byte).toUpperCase().paddedLeft ('0', 2);
    }

    return safe;
}

void openInDefaultBrowser (const juce::String& address)
{
    if (const auto safe = browserSafeAddress (address); safe.isNotEmpty())
        juce::URL (safe).launchInDefaultBrowser();
}

} // namespace Vorn
