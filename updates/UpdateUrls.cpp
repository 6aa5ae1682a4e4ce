#include "UpdateUrls.h"

#include <optional>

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

    auto end = url.indexOfAnyOf ("/?#\\", start + 3);
    return end < 0 ? url : url.substring (0, end);
}

// The five components of a URI reference: scheme, authority, path, query and fragment. A query or fragment
// that is absent differs from an empty one.
struct UrlParts
{
    juce::String scheme;
    bool hasAuthority = false;
    juce::String authority, path;
    std::optional<juce::String> query, fragment;

    static UrlParts of (const juce::String& reference)
    {
        UrlParts parts;
        auto rest = reference;

        if (const auto hash = rest.indexOfChar ('#'); hash >= 0)
        {
            parts.fragment = rest.substring (hash + 1);
            rest = rest.substring (0, hash);
        }

        if (const auto question = rest.indexOfChar ('?'); question >= 0)
        {
            parts.query = rest.substring (question + 1);
            rest = rest.substring (0, question);
        }

        if (const auto colon = rest.indexOfChar (':');
            colon > 0 && juce::CharacterFunctions::isLetter (rest[0])
            && rest.substring (0, colon).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
        {
            parts.scheme = rest.substring (0, colon);
            rest = rest.substring (colon + 1);
        }

        if (rest.startsWith ("//"))
        {
            const auto end = rest.indexOfChar (2, '/');
            parts.hasAuthority = true;
            parts.authority = rest.substring (2, end < 0 ? rest.length() : end);
            rest = end < 0 ? juce::String() : rest.substring (end);
        }

        parts.path = rest;
        return parts;
    }

    juce::String toString() const
    {
        auto text = scheme.isEmpty() ? juce::String() : scheme + ":";

        if (hasAuthority)
            text << "//" << authority;

        text << path;

        if (query)
            text << "?" << *query;

        if (fragment)
            text << "#" << *fragment;

        return text;
    }
};

// A relative path joined to the base's path: everything of the base up to its last "/".
juce::String merged (const UrlParts& base, const juce::String& relativePath)
{
    if (base.hasAuthority && base.path.isEmpty())
        return "/" + relativePath;

    return base.path.substring (0, base.path.lastIndexOfChar ('/') + 1) + relativePath;
}

// The path with its "." and ".." segments worked out, as a browser does before requesting it.
juce::String withoutDotSegments (const juce::String& path)
{
    auto input = path;
    juce::String output;

    const auto dropLastSegment = [&output] { output = output.substring (0, juce::jmax (0, output.lastIndexOfChar ('/'))); };

    while (input.isNotEmpty())
    {
        if (input.startsWith ("../"))
            input = input.substring (3);
        else if (input.startsWith ("./") || input.startsWith ("/./"))
            input = input.substring (2);
        else if (input == "/.")
            input = "/";
        else if (input.startsWith ("/../"))
        {
            input = input.substring (3);
            dropLastSegment();
        }
        else if (input == "/..")
        {
            input = "/";
            dropLastSegment();
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            const auto end = input.indexOfChar (1, '/');
            output << input.substring (0, end < 0 ? input.length() : end);
            input = end < 0 ? juce::String() : input.substring (end);
        }
    }

    return output;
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

    const auto base = UrlParts::of (from);
    auto reference = UrlParts::of (target);

    if (reference.scheme.isNotEmpty())
    {
        reference.path = withoutDotSegments (reference.path);
        return reference.toString();
    }

    UrlParts resolved;
    resolved.scheme = base.scheme;
    resolved.fragment = reference.fragment;

    if (reference.hasAuthority)
    {
        resolved.hasAuthority = true;
        resolved.authority = reference.authority;
        resolved.path = withoutDotSegments (reference.path);
        resolved.query = reference.query;
        return resolved.toString();
    }

    resolved.hasAuthority = base.hasAuthority;
    resolved.authority = base.authority;

    if (reference.path.isEmpty())
    {
        resolved.path = base.path;
        resolved.query = reference.query ? reference.query : base.query;
    }
    else
    {
        resolved.path = withoutDotSegments (reference.path.startsWithChar ('/') ? reference.path : merged (base, reference.path));
        resolved.query = reference.query;
    }

    return resolved.toString();
}

} // namespace zolva
