// Addresses handed to the browser launcher: only web addresses, and nothing the shell could act on.
#include "BrowserLaunch.h"

#include <gtest/gtest.h>

namespace
{
struct AddressCase
{
    // An empty launched means the address is refused. Otherwise it is the exact text expected
    // back, so letter case counts.
    juce::String given, launched;
};

TEST (BrowserSafeAddress, OpensOnlyWebAddressesWithShellCharactersEncoded)
{
    const std::vector<AddressCase> cases {
        { "https://zolva.example/help/vorn", "https://zolva.example/help/vorn" },
        { "  https://zolva.example/  ", "https://zolva.example/" },
        { "HTTPS://zolva.example/a?b=c&d=e#f", "HTTPS://zolva.example/a?b=c&d=e#f" },
        { "https://zolva.example/$(touch x)", "https://zolva.example/%24(touch%20x)" },
        { "https://zolva.example/`id`\"\\", "https://zolva.example/%60id%60%22%5C" },
        { "https://zolva.example/a%20b", "https://zolva.example/a%20b" },
        { juce::String (juce::CharPointer_UTF8 ("https://zolva.example/\xc3\xa9")), "https://zolva.example/%C3%A9" },
        { "https://zolva.example/\nrm", "https://zolva.example/%0Arm" },
        { "http://127.0.0.1:8080/x.exe", "http://127.0.0.1:8080/x.exe" },
        { "http://localhost/x", "http://localhost/x" },
        { "http://zolva.example/", "" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "/usr/bin/xterm", "" },
        { "zolva.example", "" },
        { "https://", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Vorn::browserSafeAddress (c.given), c.launched) << c.given;
}

} // namespace
