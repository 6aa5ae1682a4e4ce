#include "UpdateManager.h"
#include "VersionCompare.h"

#include <gtest/gtest.h>

using zolva::isReleaseNewer;
using zolva::isVersionNewer;

namespace
{
struct VersionCase
{
    const char* a;
    const char* b;
    bool bIsNewer;
};

TEST (VersionCompare, ComparesTheFirstThreeParts)
{
    const VersionCase cases[] = {
        { "1.0.0", "1.0.0", false },
        { "1.0", "1.0.0", false },        // a missing part reads as 0
        { "1.0.0", "1.0", false },
        { "1.0.0", "1.0.0.9", false },    // the fourth part is ignored
        { "1.0.0.1", "1.0.0", false },
        { "1.0.0", "v2.0.0", false },     // a leading letter reads as major 0
        { "v2.0.0", "1.0.0", true },
        { "1.9.0", "1.10.0", true },      // numbers, not text
        { "1.10.0", "1.9.0", false },
        { "1.0.0", "1.0.1", true },
        { "1.0.1", "1.0.0", false },
        { "1.0.0", "2", true },
        { "", "0.0.1", true },            // an empty text has no parts
        { "", "", false },
        { " 1.2.3 ", "1.2.3", false },    // trimmed
        { "1..3", "1.0.3", false },       // an empty token is 0
        { "1.2.0-beta", "1.2.0", false }, // only the leading digits of a part count
        { "1.2rc1.0", "1.2.0", false },
        { "1.0.0", "99999999999999999999.0.0", true }, // huge parts saturate instead of overflowing
        { "99999999999999999999.0.0", "99999999999999999999.0.0", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isVersionNewer (c.a, c.b), c.bIsNewer) << '"' << c.a << "\" vs \"" << c.b << '"';
}

struct ReleaseCase
{
    const char* version;
    int build;
    bool newerThanInstalled;
};

TEST (VersionCompare, ReleaseNewerThanTheInstalledBuild)
{
    ASSERT_STREQ (zolva::UpdateManager::currentVersion, "1.0.0");
    ASSERT_EQ (zolva::UpdateManager::currentBuild, 37);

    const ReleaseCase cases[] = {
        { "1.0.0", 37, false },
        { "1.0.0", 38, true },
        { "1.0.0", 36, false },
        { "1.0.0", 0, false },   // an unknown build of the same version is not newer
        { "1.0.0", -5, false },
        { "1.0.1", 0, true },
        { "1.0.1", 1, true },    // a newer version wins whatever its build
        { "0.9.9", 99, false },
        { "1.0", 40, true },     // 1.0 equals 1.0.0
        { "1.0.0.7", 38, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isReleaseNewer ("1.0.0", 37, c.version, c.build), c.newerThanInstalled)
            << c.version << " build " << c.build;
}

TEST (VersionCompare, EqualVersionsNeedBothBuildsKnown)
{
    EXPECT_FALSE (isReleaseNewer ("1.0.0", 0, "1.0.0", 40));
    EXPECT_TRUE (isReleaseNewer ("1.0.0", 1, "1.0.0", 2));
    EXPECT_FALSE (isReleaseNewer ("2.0.0", 1, "1.0.0", 99));
}
} // namespace
