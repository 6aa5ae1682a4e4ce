/*
 * Table-driven checks of the URL functions that stand between an update address and a request: one
 * permits or refuses an address, one extracts its host, one recognises reserved domains and one
 * resolves a redirect's target. The first three take a single address; resolution takes the
 * address that redirected and the location it gave. The last test chains two of them, passing the
 * resolved text to the permission check. The functions work on text alone, so nothing here needs a
 * server or a message loop.
 */
#include "UpdateUrls.h"

#include <gtest/gtest.h>

using namespace zolva;

namespace
{
TEST (UpdateUrls, OnlyHttpsOrPlainHttpToLoopbackIsRequested)
{
    // HTTPS passes for a named host, also with user info, a port or a scheme in capitals. Plain
    // HTTP passes only for the three loopback spellings listed, compared exactly: another address
    // of the loopback range is refused. The host ends at the first slash or hash, so a loopback
    // address placed after a hash does not count. Spaces, quotes, backticks and backslashes in the
    // path are refused even over HTTPS.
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

    // EXPECT lets the remaining rows run after a mismatch, and the streamed URL tells which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ (isPermittedRequestUrl (c.url), c.permitted) << c.url;
}

TEST (UpdateUrls, HostNames)
{
    // The host comes back in lower case without user info or port, while an IPv6 address keeps its
    // brackets, so its colons are not taken for the start of a port. Text without a scheme gives
    // an empty host.
    EXPECT_EQ (hostNameOf ("https://updates.zolva-audio.example"), "updates.zolva-audio.example");
    EXPECT_EQ (hostNameOf ("https://Updates.Zolva.COM:8443/v1?x=1"), "updates.zolva.com");
    EXPECT_EQ (hostNameOf ("http://user:pw@127.0.0.1:80/a"), "127.0.0.1");
    EXPECT_EQ (hostNameOf ("http://[::1]:80/a"), "[::1]");
    EXPECT_EQ (hostNameOf ("no scheme"), "");
}

TEST (UpdateUrls, ReservedDomainsNeverResolve)
{
    // The last label decides: example and invalid are reserved as top-level domains, and a
    // trailing root dot does not hide them. In example.com the reserved word is not the last
    // label, so the name counts as resolvable.
    EXPECT_TRUE (isNeverResolvable ("https://updates.zolva-audio.example/v1"));
    EXPECT_TRUE (isNeverResolvable ("https://zolva-audio.example."));
    EXPECT_TRUE (isNeverResolvable ("https://a.b.invalid"));
    EXPECT_FALSE (isNeverResolvable ("https://example.com"));
    EXPECT_FALSE (isNeverResolvable ("http://127.0.0.1:9/x"));
}

TEST (UpdateUrls, RedirectTargets)
{
    // An absolute path keeps scheme, host and port but drops the old path and query; a location
    // starting with two slashes keeps only the scheme. Spaces around the location are trimmed. An
    // empty location yields an empty result, not the base address, which is why the table of the
    // next test has no row for it.
    EXPECT_EQ (resolveRedirect ("http://127.0.0.1:80/a/b?x", "/c"), "http://127.0.0.1:80/c");
    EXPECT_EQ (resolveRedirect ("https://a.com/x", "//b.com/y"), "https://b.com/y");
    EXPECT_EQ (resolveRedirect ("https://a.com/x", " http://b.com/y "), "http://b.com/y");
    EXPECT_EQ (resolveRedirect ("https://a.com/x", ""), "");
    EXPECT_EQ (resolveRedirect ("https://a.com/x/y", "z"), "https://a.com/x/z");
}

// The reference resolution examples of RFC 3986, section 5.4, against its base URL.
TEST (UpdateUrls, RelativeRedirectsResolveAsHttpClientsResolveThem)
{
    // The base path's folder is /b/c/, since everything after the last slash is dropped before a
    // relative path is joined. For example, ../g becomes /b/c/../g and then /b/g.
    const auto* base = "http://a/b/c/d;p?q";
    // Dot segments are removed from the path only, so those after a question mark or hash stay as
    // written. A segment goes as a whole, parameters included: in g;x=1/../y the two dots take
    // away g;x=1 and leave /b/c/y. A location with its own scheme is returned unchanged, even when
    // that scheme equals the base's, as in the last row.
    const struct
    {
        const char* location;
        const char* resolved;
    } cases[] = {
        { "g:h", "g:h" },
        { "g", "http://a/b/c/g" },
        { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" },
        { "//g", "http://g" },
        { "?y", "http://a/b/c/d;p?y" },
        { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" },
        { "g#s", "http://a/b/c/g#s" },
        { "g?y#s", "http://a/b/c/g?y#s" },
        { ";x", "http://a/b/c/;x" },
        { "g;x", "http://a/b/c/g;x" },
        { "g;x?y#s", "http://a/b/c/g;x?y#s" },
        { ".", "http://a/b/c/" },
        { "./", "http://a/b/c/" },
        { "..", "http://a/b/" },
        { "../", "http://a/b/" },
        { "../g", "http://a/b/g" },
        { "../..", "http://a/" },
        { "../../", "http://a/" },
        { "../../g", "http://a/g" },
        { "../../../g", "http://a/g" },
        { "../../../../g", "http://a/g" },
        { "/./g", "http://a/g" },
        { "/../g", "http://a/g" },
        { "g.", "http://a/b/c/g." },
        { ".g", "http://a/b/c/.g" },
        { "g..", "http://a/b/c/g.." },
        { "..g", "http://a/b/c/..g" },
        { "./../g", "http://a/b/g" },
        { "./g/.", "http://a/b/c/g/" },
        { "g/./h", "http://a/b/c/g/h" },
        { "g/../h", "http://a/b/c/h" },
        { "g;x=1/./y", "http://a/b/c/g;x=1/y" },
        { "g;x=1/../y", "http://a/b/c/y" },
        { "g?y/./x", "http://a/b/c/g?y/./x" },
        { "g?y/../x", "http://a/b/c/g?y/../x" },
        { "g#s/./x", "http://a/b/c/g#s/./x" },
        { "g#s/../x", "http://a/b/c/g#s/../x" },
        { "http:g", "http:g" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (resolveRedirect (base, c.location), c.resolved) << c.location;
}

// A resolved target passes the same checks as any other request: relative references cannot leave HTTPS, and
// climbing above the root stays on the same host.
TEST (UpdateUrls, ResolvedRedirectsAreCheckedLikeAnyRequest)
{
    // In the second row the folder is /vorn/1.2/, so two of the five climbs reach the root and the
    // other three have no effect, leaving /etc/Vorn.exe on the same host. A change of host is
    // permitted as long as the result is HTTPS. Resolution does not escape or reject odd
    // characters; the permission check refuses them afterwards.
    const struct
    {
        const char* from;
        const char* location;
        const char* resolved;
        bool permitted;
    } cases[] = {
        { "https://dl.zolva.com/vorn/1.2/get", "Vorn.exe", "https://dl.zolva.com/vorn/1.2/Vorn.exe", true },
        { "https://dl.zolva.com/vorn/1.2/get", "../../../../../etc/Vorn.exe", "https://dl.zolva.com/etc/Vorn.exe", true },
        { "http://127.0.0.1:8080/redirect/x", "../file/a.exe", "http://127.0.0.1:8080/file/a.exe", true },
        { "https://dl.zolva.com/a/b", "//evil.com/x.exe", "https://evil.com/x.exe", true },
        { "https://dl.zolva.com/a/b", "http://evil.com/x.exe", "http://evil.com/x.exe", false },
        { "https://dl.zolva.com/a/b", "x y.exe", "https://dl.zolva.com/a/x y.exe", false },
        { "https://dl.zolva.com/a/b", "$(id).exe", "https://dl.zolva.com/a/$(id).exe", false },
        { "https://dl.zolva.com/a/b", "\\evil.com\\x.exe", "https://dl.zolva.com/a/\\evil.com\\x.exe", false },
        { "https://dl.zolva.com/a/b", "javascript:alert(1)", "javascript:alert(1)", false },
        { "https://dl.zolva.com/a/b", "file:///etc/passwd", "file:///etc/passwd", false },
    };

    for (const auto& c : cases)
    {
        // The check gets the resolved address, because a bare location such as Vorn.exe has no
        // scheme or host to judge.
        const auto resolved = resolveRedirect (c.from, c.location);
        EXPECT_EQ (resolved, c.resolved) << c.location;
        EXPECT_EQ (isPermittedRequestUrl (resolved), c.permitted) << c.location;
    }
}
} // namespace
