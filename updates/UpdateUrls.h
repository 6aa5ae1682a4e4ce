#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// The characters a URL may hold unescaped, less "$": URLs are handed to the system's opener, and none of
// these means anything to a shell inside double quotes.
inline constexpr const char* plainUrlCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                  "-._~:/?#[]@!&'()*+,;=%";

// This machine's loopback address, as a lower-case host.
bool isLoopbackHost (const juce::String& host);

// The lower-case host of an absolute URL, without user info or port; empty when there is none.
juce::String hostNameOf (const juce::String& url);

// Requests go over HTTPS only; plain HTTP only to this machine's loopback address. The URL must be
// written in plain URL characters.
bool isPermittedRequestUrl (const juce::String& url);

// Hosts under the reserved .example and .invalid domains never resolve, so they are not even looked up.
bool isNeverResolvable (const juce::String& url);

// The URL a redirect's Location names, resolved against the URL that answered as HTTP clients resolve a
// reference ("." and ".." segments included); empty when there is no Location. The result still has to pass
// the request checks.
juce::String resolveRedirect (const juce::String& from, const juce::String& location);

} // namespace zolva
