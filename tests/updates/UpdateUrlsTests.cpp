/*
 * Pins down the address rules that the updater's requests depend on: which URLs may be requested,
 * which host a URL names, which hosts can never resolve, and where a redirect leads. Each test
 * passes literal strings to free functions and compares the answers, so the cases share no state
 * and need no server or network.
 */
#include "UpdateUrls.h"

#include <gtest/gtest.h>

using namespace zolva;

namespace
{
TEST (UpdateUrls, OnlyHttpsOrPlainHttpToLoopbackIsRequested)
{
    // The refused cases include hosts disguised by user info or a fragment, and characters such as
    // a space, quote, backtick or backslash anywhere in the URL.
    const struct
    {
        const char* url;
        bool permitted;
    } cases[] = {
        { "https://updates.zolva-audio.example/v1/version?product=vorn", true },
        { "HTTPS://Updates.Example.com/x.exe", true },
        { "https://user@host.com:8443/a", true },
        { "http://127.0.0.1:8080/file/a.exe", true },
        { "http://localhost:8080/a", true },
        { "http://[::1]:8080/a", true },
        { "http://downloads.example.com/a.exe", false },
        { "http://127.0.0.1@evil.com/a.exe", false }, // the host is evil.com
        { "http://evil.com#@127.0.0.1/", false },
        { "http://127.0.0.2/a", false },
        { "ftp://host.com/a.exe", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https:///nohost", false },
        { "https://host.com/a b.exe", false },
        { "https://host.com/\"$(id)\".exe", false },
        { "https://host.com/`id`.exe", false },
        { "https://host.com/a\\b.exe", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isPermittedRequestUrl (c.url), c.permitted) << c.url;
}

TEST (UpdateUrls, HostNames)
{
    // The host comes back in lower case without user info, port, path or query; an IPv6 address
    // keeps its brackets. Text without a scheme gives an empty string.
    EXPECT_EQ (hostNameOf ("https://updates.zolva-audio.example"), "updates.zolva-audio.example");
    EXPECT_EQ (hostNameOf ("https://Updates.Zolva.COM:8443/v1?x=1"), "updates.zolva.com");
    EXPECT_EQ (hostNameOf ("http://user:pw@127.0.0.1:80/a"), "127.0.0.1");
    EXPECT_EQ (hostNameOf ("http://[::1]:80/a"), "[::1]");
    EXPECT_EQ (hostNameOf ("no scheme"), "");
}

TEST (UpdateUrls, ReservedDomainsNeverResolve)
{
    EXPECT_TRUE (isNeverResolvable ("https://updates.zolva-audio.example/v1"));
    // A trailing dot still counts as the reserved domain, whereas example.com is an ordinary name
    // that does resolve.
    EXPECT_TRUE (isNeverResolvable ("https://zolva-audio.example."));
    EXPECT_TRUE (isNeverResolvable ("https://a.b.invalid"));
    EXPECT_FALSE (isNeverResolvable ("https://example.com"));
    EXPECT_FALSE (isNeverResolvable ("http://127.0.0.1:9/x"));
}

TEST (UpdateUrls, RedirectTargets)
{
    // A target starting with one slash keeps scheme, host and port but replaces path and query;
    // one starting with two slashes keeps only the scheme.
    EXPECT_EQ (resolveRedirect ("http://127.0.0.1:80/a/b?x", "/c"), "http://127.0.0.1:80/c");
    EXPECT_EQ (resolveRedirect ("https://a.com/x", "//b.com/y"), "https://b.com/y");
    // Resolving does not judge the result: this plain http address on another host is returned,
    // though the first test shows that kind being refused.
    EXPECT_EQ (resolveRedirect ("https://a.com/x", " http://b.com/y "), "http://b.com/y");
    EXPECT_EQ (resolveRedirect ("https://a.com/x", ""), "");
    EXPECT_EQ (resolveRedirect ("https://a.com/x/y", "z"), "");
}
} // namespace
