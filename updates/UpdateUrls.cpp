/*
 * Takes URLs apart as plain text and decides which may be requested. Both URL tests rely on
 * hostNameOf(), which builds on originOf(), so a change to how the authority is cut affects them
 * alike. Nothing here touches the network.
 */
#include "UpdateUrls.h"

namespace zolva
{
namespace
{
juce::String schemeOf (const juce::String& url)
{
    const auto end = url.indexOf ("://");
    return end > 0 ? url.substring (0, end).toLowerCase() : juce::String();
}

// Scheme, "://" and authority: everything before the path, query or fragment.
juce::String originOf (const juce::String& url)
{
    const auto start = url.indexOf ("://");

    if (start <= 0)
        return {};

    // A backslash ends the authority as well, so text after it cannot pass for part of the host.
    auto end = url.indexOfAnyOf ("/?#\\", start + 3);
    return end < 0 ? url : url.substring (0, end);
}
} // namespace

bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

juce::String hostNameOf (const juce::String& url)
{
    const auto origin = originOf (url);

    if (origin.isEmpty())
        return {};

    auto authority = origin.fromFirstOccurrenceOf ("://", false, false).fromLastOccurrenceOf ("@", false, false);

    // An IPv6 host holds colons itself, so it is cut at its bracket: "[::1]:8080" gives "[::1]".
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false).toLowerCase();

    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

bool isPermittedRequestUrl (const juce::String& url)
{
    if (! url.containsOnly (plainUrlCharacters))
        return false;

    const auto host = hostNameOf (url);

    if (host.isEmpty() || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-[]:"))
        return false;

    const auto scheme = schemeOf (url);
    return scheme == "https" || (scheme == "http" && isLoopbackHost (host));
}

bool isNeverResolvable (const juce::String& url)
{
    // A host name may end in a dot; without the trim "a.invalid." would not match.
    const auto host = hostNameOf (url).trimCharactersAtEnd (".");

    // The added dot lets "a.example" match but not "myexample".
    for (const auto* reserved : { "example", "invalid" })
        if (host == reserved || host.endsWith (juce::String (".") + reserved))
            return true;

    return false;
}

juce::String resolveRedirect (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();

    if (target.isEmpty())
        return {};

    if (target.contains ("://"))
        return target;

    if (target.startsWith ("//"))
        return schemeOf (from) + ":" + target;

    if (target.startsWithChar ('/'))
        return originOf (from) + target;

    // A path without a leading slash, such as "next", is not resolved.
    return {};
}

} // namespace zolva
