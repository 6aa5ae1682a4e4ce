/*
 * Compares dotted versions as numbers, part by part, with the build number as tie-breaker. Text
 * after a part's leading digits is ignored and a missing part counts as 0, so "1.2" equals
 * "1.2.0-beta".
 */
#include "VersionCompare.h"

#include <limits>

namespace zolva
{
namespace
{
// The leading decimal digits of a part, saturating instead of overflowing.
int leadingNumber (const juce::String& token)
{
    constexpr auto limit = std::numeric_limits<int>::max();
    int value = 0;

    for (auto c : token)
    {
        if (c < '0' || c > '9')
            break;

        const int digit = static_cast<int> (c - '0');
        // Tested before multiplying: at 214748364 a 7 still fits a 32-bit int, an 8 gives the
        // limit, and further digits leave it there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }

    return value;
}

int partOf (const juce::String& version, int index)
{
    int start = 0;

    for (int i = 0; i < index; ++i)
    {
        start = version.indexOfChar (start, '.');

        if (start < 0)
            return 0;

        ++start;
    }

    const auto end = version.indexOfChar (start, '.');
    return leadingNumber (end < 0 ? version.substring (start) : version.substring (start, end));
}
} // namespace

bool isVersionNewer (const juce::String& a, const juce::String& b)
{
    const auto left = a.trim();
    const auto right = b.trim();

    for (int part = 0; part < 3; ++part)
    {
        const auto x = partOf (left, part);
        const auto y = partOf (right, part);

        // The first differing part decides: 1.10.0 is newer than 1.9.9 because 10 exceeds 9.
        if (x != y)
            return x < y;
    }

    return false;
}

bool isReleaseNewer (const juce::String& versionA, int buildA, const juce::String& versionB, int buildB)
{
    if (isVersionNewer (versionA, versionB))
        return true;

    if (isVersionNewer (versionB, versionA))
        return false;

    // A build of 0 or below counts as unknown, and then equal versions are not newer.
    return buildB > 0 && buildA > 0 && buildA < buildB;
}

} // namespace zolva
