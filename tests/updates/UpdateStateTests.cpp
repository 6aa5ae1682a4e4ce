// The manager's release fields, the manifest rules and the update state file, with no network.
#include "UpdateTestSupport.h"

#include "JsonValues.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using zolva::UpdateEndpoints;
using zolva::UpdateManager;
using VornTest::FreshHome;

namespace
{
// Reserved names: a manager on them never makes a request.
const UpdateEndpoints offline { "https://updates.vorn-test.invalid", "https://site.vorn-test.invalid",
                                "https://downloads.vorn-test.invalid/Vorn-Setup.exe" };

// A refused manifest comes back as a void var, which several tests check directly with isVoid.
juce::var parse (const juce::String& manifest) { return zolva::parseReleaseManifest (manifest); }

// Reads the file from disk on each call, so a test sees what was written and not what a manager
// holds in memory.
juce::var savedState() { return zolva::parseStateFile (UpdateManager::stateFile().loadFileAsString()); }

juce::String savedDigest()
{
    return savedState().getProperty ("direct_installer_sha512", "<none>").toString();
}

// GoogleTest builds a new fixture for each test, but the loops inside one test share the same home
// folder. A loop that needs a clean start therefore has to delete the state file itself.
class UpdateState : public ::testing::Test
{
protected:
    // The app data folder is expected below this folder, so the member has to exist before a test
    // builds its first manager.
    FreshHome home;
};

TEST_F (UpdateState, StartsFromTheInstalledBuildWithFoldersInTheUsersAppData)
{
    // No state file exists yet, so the values below are the ones the manager starts with when
    // there is nothing to load.
    UpdateManager manager (offline);

    EXPECT_EQ (manager.getLatestVersion(), "1.0.0");
    EXPECT_EQ (manager.getLatestBuild(), 37);
    EXPECT_EQ (manager.getReleaseNotes(), "");
    // With no release known yet, both URL getters fall back to the maker's site instead of
    // returning an empty string.
    EXPECT_EQ (manager.getDownloadUrl(), offline.makerSiteUrl);
    EXPECT_EQ (manager.getInstallerUrl(), offline.makerSiteUrl);
    EXPECT_EQ (manager.getLatestVersionText(), "v1.0.0 (Build 37)");
    EXPECT_FALSE (manager.updateAvailable);
    EXPECT_TRUE (manager.autoCheckUpdates);
    EXPECT_FALSE (manager.checkInProgress);
    EXPECT_FALSE (manager.downloadInProgress);
    // The counter stands at 1 after construction. Other tests count from there, such as the one
    // that expects 2 after a single change.
    EXPECT_EQ (manager.updateChangeCounter, 1);

    const auto appData = home.folder.getChildFile (".config/Zolva/Vorn");
    EXPECT_EQ (UpdateManager::appDataFolder(), appData);
    EXPECT_TRUE (appData.isDirectory());
    EXPECT_EQ (UpdateManager::stateFile(), appData.getChildFile ("update_state_v1.json"));
    EXPECT_EQ (UpdateManager::downloadFolder(), appData.getChildFile ("Updates"));
    EXPECT_TRUE (appData.getChildFile ("Updates").isDirectory());
    EXPECT_FALSE (UpdateManager::stateFile().exists()) << "loading never writes";
}

// One manifest and the state expected after it is applied on top of the earlier release.
struct ManifestCase
{
    const char* name;
    const char* manifest;
    // False means that the manifest is refused as a whole: no getter, saved byte or counter may
    // change.
    bool applied;
    const char* version;
    // A missing build reads as 0, and a build outside the range of int is clamped to the nearest
    // limit.
    int build;
    const char* notes;
    const char* url; // downloadUrl and directInstallerUrl, which a manifest always sets together
    const char* digest;
    // Compared with the installed 1.0.0 build 37 and not with the earlier release. Refused
    // manifests therefore still expect true here, because the 1.0.5 build 40 that stays in place
    // is newer than the installed build.
    bool available;
};

// Every case starts from an earlier release: 1.0.5 build 40, "old notes", old.exe, digest "aaaa".
TEST_F (UpdateState, ManifestRules)
{
    // The three URLs tell the outcomes apart: the old one means the key was empty or unusable and
    // the earlier URL stayed, the fresh one was read from the manifest, and the fallback is the
    // default installer used when the key is missing.
    const auto old = "https://dl.vorn-test.invalid/old.exe";
    const auto fresh = "https://dl.vorn-test.invalid/Vorn-1.1.0.exe";
    const auto fallback = "https://downloads.vorn-test.invalid/Vorn-Setup.exe";
    const int highest = std::numeric_limits<int>::max();

    // The version decides before the build does: 0.9.9 build 99 is no update although 99 is above
    // 37, while 1.0.0 build 38 is one. The length limit applies to the trimmed version, so 32
    // characters between two spaces pass. The build 18446744073709551654 is 2^64 + 38; cut to 64
    // bits it would read as 38 and look like the next build, so the document has to be refused.
    const ManifestCase cases[] = {
        { "every key", R"({"latest_version":"1.1.0","latest_build":41,"release_notes":"new","download_url_win":"https://dl.vorn-test.invalid/Vorn-1.1.0.exe","sha512_win":"bbbb"})",
          true, "1.1.0", 41, "new", fresh, "bbbb", true },
        { "values trimmed", R"({"latest_version":"  1.1.0\n","latest_build":41,"release_notes":"  new  ","download_url_win":" https://dl.vorn-test.invalid/Vorn-1.1.0.exe ","sha512_win":" bbbb "})",
          true, "1.1.0", 41, "new", fresh, "bbbb", true },
        { "no download_url_win: the default installer", R"({"latest_version":"1.1.0","latest_build":41,"release_notes":"new","sha512_win":"bbbb"})",
          true, "1.1.0", 41, "new", fallback, "bbbb", true },
        { "empty download_url_win keeps both URLs", R"({"latest_version":"1.1.0","latest_build":41,"release_notes":"new","download_url_win":"","sha512_win":"bbbb"})",
          true, "1.1.0", 41, "new", old, "bbbb", true },
        { "plain-HTTP download_url_win counts as empty", R"({"latest_version":"1.1.0","latest_build":41,"download_url_win":"http://dl.vorn-test.invalid/x.exe"})",
          true, "1.1.0", 41, "", old, "", true },
        { "shell characters in download_url_win count as empty", R"({"latest_version":"1.1.0","latest_build":41,"download_url_win":"https://dl.vorn-test.invalid/\"$(id)\".exe"})",
          true, "1.1.0", 41, "", old, "", true },
        { "no notes or digest clears both", R"({"latest_version":"1.1.0","latest_build":41,"download_url_win":""})",
          true, "1.1.0", 41, "", old, "", true },
        { "no build", R"({"latest_version":"1.0.0"})", true, "1.0.0", 0, "", fallback, "", false },
        { "same release", R"({"latest_version":"1.0.0","latest_build":37})", true, "1.0.0", 37, "", fallback, "", false },
        { "next build", R"({"latest_version":"1.0.0","latest_build":38})", true, "1.0.0", 38, "", fallback, "", true },
        { "older release", R"({"latest_version":"0.9.9","latest_build":99})", true, "0.9.9", 99, "", fallback, "", false },
        { "build as text", R"({"latest_version":"1.0.0","latest_build":"39"})", true, "1.0.0", 39, "", fallback, "", true },
        { "huge build saturates", R"({"latest_version":"1.0.0","latest_build":1e300})", true, "1.0.0", highest, "", fallback, "", true },
        { "huge build text saturates", R"({"latest_version":"1.0.0","latest_build":"99999999999999999999"})", true, "1.0.0", highest, "", fallback, "", true },
        { "no version", R"({"latest_build":50,"release_notes":"x"})", false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "blank version", R"({"latest_version":"   ","latest_build":50})", false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "version not text", R"({"latest_version":{"major":2},"latest_build":50})", false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "not an object", R"([{"latest_version":"2.0.0"}])", false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "not JSON", "latest_version=2.0.0", false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "a single-quoted version", R"({"latest_version":'2.0.0',"latest_build":50})", false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "shell characters in a single-quoted download_url_win", R"j({"latest_version":"1.1.0","latest_build":41,"download_url_win":'https://dl.vorn-test.invalid/"$(id)".exe'})j",
          false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "a build beyond 64 bits behind a single quote", R"({"a":'"',"latest_build":18446744073709551654,"latest_version":"1.0.0"})",
          false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "apostrophes inside text", R"({"latest_version":"1.1.0","latest_build":41,"release_notes":"It's 'new'","download_url_win":"","x":"'"})",
          true, "1.1.0", 41, "It's 'new'", old, "", true },
        { "a version of 32 characters", R"({"latest_version":" 1.1.0-rc.1+build.20270104.abcdef ","latest_build":41,"download_url_win":""})",
          true, "1.1.0-rc.1+build.20270104.abcdef", 41, "", old, "", true },
        { "a version of 33 characters makes the manifest unreadable", R"({"latest_version":"1.1.0-rc.1+build.20270104.abcdef0","latest_build":41})",
          false, "1.0.5", 40, "old notes", old, "aaaa", true },
        { "the last of a repeated key counts", R"({"latest_version":"9.9.9","latest_version":"1.1.0","latest_build":41,"download_url_win":""})",
          true, "1.1.0", 41, "", old, "", true },
    };

    // Each round seeds a manager with the earlier release, applies the case's manifest and
    // compares memory, file and counter.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The manager loads this file when it is built, so what the previous case saved would
        // otherwise be the starting point of this one.
        UpdateManager::stateFile().deleteFile();
        UpdateManager manager (offline);
        // The seed differs from the installed build in every field, so a value left over from it
        // can't be mistaken for a default.
        manager.applyReleaseManifest (parse (R"({"latest_version":"1.0.5","latest_build":40,"release_notes":"old notes","download_url_win":"https://dl.vorn-test.invalid/old.exe","sha512_win":"aaaa"})"));
        // Taken after the seed was saved, so that a refused manifest can be held against exactly
        // this text.
        const auto savedBefore = UpdateManager::stateFile().loadFileAsString();
        // The counter is atomic, so load() takes a plain copy that later changes don't touch.
        const auto counterBefore = manager.updateChangeCounter.load();

        manager.applyReleaseManifest (parse (c.manifest));

        EXPECT_EQ (manager.getLatestVersion(), c.version);
        EXPECT_EQ (manager.getLatestBuild(), c.build);
        EXPECT_EQ (manager.getReleaseNotes(), c.notes);
        EXPECT_EQ (manager.getDownloadUrl(), c.url);
        EXPECT_EQ (manager.getInstallerUrl(), c.url);
        // The digest is checked through the file, which also shows that an applied manifest has
        // been saved by the time the call returns.
        EXPECT_EQ (savedDigest(), c.digest);
        EXPECT_EQ (manager.updateAvailable, c.available);
        // An applied manifest counts as one change however many fields it sets, and even when it
        // brings the installed release again.
        EXPECT_EQ (manager.updateChangeCounter, counterBefore + (c.applied ? 1 : 0));

        if (! c.applied)
        {
            EXPECT_EQ (UpdateManager::stateFile().loadFileAsString(), savedBefore);
        }
    }
}

// One state file and what a newly built manager makes of it. The two URLs have separate fields
// here because a state file stores them under separate keys.
struct StateFileCase
{
    const char* name;
    const char* contents; // nullptr: no file
    // The switch is on by default. Many refused documents hold false and still expect true, which
    // proves that nothing at all was taken from them, not even a key that stands before the
    // unreadable part.
    bool autoCheck;
    const char* version;
    int build;
    const char* notes;
    const char* downloadUrl;
    // An empty or unusable direct installer URL falls back to the download URL, and that one falls
    // back to the maker's site. The older release shows the first step: its installer URL is
    // empty, so the page is expected twice.
    const char* installerUrl;
    bool available;
};

TEST_F (UpdateState, StateFileRules)
{
    // The site is the manager's own fallback, while the page and the installer appear only inside
    // the documents. An expected value thus tells whether a URL was read or defaulted.
    const auto site = "https://site.vorn-test.invalid";
    const auto page = "https://site.vorn-test.invalid/vorn";
    const auto exe = "https://dl.vorn-test.invalid/Vorn-1.1.0.exe";

    // Two outcomes have to be kept apart. An unreadable document leaves every default in place,
    // while a readable one with an empty version still delivers its switch, which is why that case
    // expects false together with 1.0.0 build 37.
    const StateFileCase cases[] = {
        { "missing", nullptr, true, "1.0.0", 37, "", site, site, false },
        { "empty", "", true, "1.0.0", 37, "", site, site, false },
        { "not an object", R"(["auto_check_updates", false])", true, "1.0.0", 37, "", site, site, false },
        { "not JSON", "auto_check_updates=false", true, "1.0.0", 37, "", site, site, false },
        { "only the automatic-check switch", R"({"auto_check_updates":false})", false, "1.0.0", 37, "", site, site, false },
        { "empty version loads only the switch", R"({"auto_check_updates":false,"latest_version":"","latest_build":40,"release_notes":"x"})",
          false, "1.0.0", 37, "", site, site, false },
        { "older release than the installed one", R"({"auto_check_updates":true,"latest_version":"0.9.0","latest_build":20,"release_notes":"old","download_url":"https://site.vorn-test.invalid/vorn","direct_installer_url":"","direct_installer_sha512":""})",
          true, "0.9.0", 20, "old", page, page, false },
        { "newer release", R"({"auto_check_updates":true,"latest_version":"1.1.0","latest_build":40,"release_notes":"new","download_url":"https://dl.vorn-test.invalid/Vorn-1.1.0.exe","direct_installer_url":"https://dl.vorn-test.invalid/Vorn-1.1.0.exe","direct_installer_sha512":"ab"})",
          true, "1.1.0", 40, "new", exe, exe, true },
        { "missing keys default", R"({"latest_version":"1.0.0"})", true, "1.0.0", 0, "", site, site, false },
        { "other keys ignored", R"({"latest_version":"1.0.0","latest_build":38,"colour":"red","nested":{"a":[1,2]}})", true, "1.0.0", 38, "", site, site, true },
        { "unusable URLs ignored", R"({"latest_version":"1.1.0","latest_build":40,"download_url":"file:///etc/passwd","direct_installer_url":"https://x.invalid/a b.exe"})",
          true, "1.1.0", 40, "", site, site, true },
        { "nested past the parser's safe depth", R"({"latest_version":"2.0.0","x":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
          true, "1.0.0", 37, "", site, site, false },
        // A number is either held exactly or makes the document unreadable, never read as another number.
        { "an integer too long for the parser", R"({"latest_version":"2.0.0","latest_build":40,"x":77777777777777777777})",
          true, "1.0.0", 37, "", site, site, false },
        { "an integer part too long before a fraction", R"({"latest_version":"2.0.0","x":-12345678901234567890.5})",
          true, "1.0.0", 37, "", site, site, false },
        { "an exponent too long for the parser", R"({"latest_version":"2.0.0","x":1e+12345678901})",
          true, "1.0.0", 37, "", site, site, false },
        { "long numbers the parser reads safely", R"({"latest_version":"1.0.0","latest_build":38,"x":[123456789012345678,0.12345678901234567890123,1.5E-123456789],"y":"77777777777777777777777"})",
          true, "1.0.0", 38, "", site, site, true },
        { "a build beyond 64 bits", R"({"a":"\"","latest_build":18446744073709551654,"latest_version":"1.0.0"})",
          true, "1.0.0", 37, "", site, site, false },
        // A single quote once made the rest of a document look like text to the nesting and number checks.
        { "a single-quoted value", R"({"auto_check_updates":false,"latest_version":'2.0.0'})",
          true, "1.0.0", 37, "", site, site, false },
        { "a single quote before a nesting past the safe depth", R"({"auto_check_updates":false,"latest_version":"2.0.0","q":'"',"x":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
          true, "1.0.0", 37, "", site, site, false },
        { "an escaped single quote before a nesting past the safe depth", R"({"auto_check_updates":false,"latest_version":"2.0.0","q":'\'"',"x":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
          true, "1.0.0", 37, "", site, site, false },
        { "a single quote before an integer too long", R"({"auto_check_updates":false,"latest_version":"2.0.0","latest_build":40,"q":'"',"x":77777777777777777777})",
          true, "1.0.0", 37, "", site, site, false },
        { "a single quote before an integer part too long before a fraction", R"({"auto_check_updates":false,"latest_version":"2.0.0","q":'"',"x":-12345678901234567890.5})",
          true, "1.0.0", 37, "", site, site, false },
        { "a single quote before an exponent too long", R"({"auto_check_updates":false,"latest_version":"2.0.0","q":'"',"x":1e+12345678901})",
          true, "1.0.0", 37, "", site, site, false },
        { "a single quote before a build beyond 64 bits", R"({"a":'"',"latest_build":18446744073709551654,"latest_version":"1.0.0"})",
          true, "1.0.0", 37, "", site, site, false },
        { "a single-quoted unusable URL", R"({"auto_check_updates":false,"latest_version":"1.1.0","latest_build":40,"download_url":'file:///etc/passwd'})",
          true, "1.0.0", 37, "", site, site, false },
        { "apostrophes inside text", R"({"latest_version":"1.1.0","latest_build":40,"release_notes":"It's 'new'","q":"'\"'"})",
          true, "1.1.0", 40, "It's 'new'", site, site, true },
        { "a version of 32 characters", R"({"auto_check_updates":false,"latest_version":"1.1.0-rc.1+build.20270104.abcdef","latest_build":40})",
          false, "1.1.0-rc.1+build.20270104.abcdef", 40, "", site, site, true },
        { "a version of 33 characters makes the file unreadable", R"({"auto_check_updates":false,"latest_version":"1.1.0-rc.1+build.20270104.abcdef0","latest_build":40})",
          true, "1.0.0", 37, "", site, site, false },
        { "the last of a repeated key counts", R"({"latest_version":"9.9.9","latest_build":40,"latest_version":"1.1.0"})",
          true, "1.1.0", 40, "", site, site, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this the case with no file would load the document of an earlier run through the
        // loop.
        UpdateManager::stateFile().deleteFile();

        // A null pointer leaves the file absent and "" creates an empty one. Both have to lead to
        // the defaults, but they reach the loader in different ways.
        if (c.contents != nullptr)
            UpdateManager::stateFile().replaceWithText (c.contents);

        // Building the manager is what loads the file, so the file has to be in place before this
        // line.
        UpdateManager manager (offline);

        EXPECT_EQ (manager.autoCheckUpdates, c.autoCheck);
        EXPECT_EQ (manager.getLatestVersion(), c.version);
        EXPECT_EQ (manager.getLatestBuild(), c.build);
        EXPECT_EQ (manager.getReleaseNotes(), c.notes);
        EXPECT_EQ (manager.getDownloadUrl(), c.downloadUrl);
        EXPECT_EQ (manager.getInstallerUrl(), c.installerUrl);
        EXPECT_EQ (manager.updateAvailable, c.available);
        EXPECT_EQ (manager.updateChangeCounter, 1) << "loading changes nothing the interface shows";

        if (c.contents != nullptr)
        {
            // This holds for unreadable files too: loading neither repairs nor replaces them.
            EXPECT_EQ (UpdateManager::stateFile().loadFileAsString(), c.contents) << "loading never writes";
        }
    }
}

// The nesting has to be refused before a recursive parser sees it, since such a parser goes one
// call deeper for each bracket and half a million calls would overrun the stack.
TEST_F (UpdateState, HalfAMillionArraysBehindASingleQuoteAreRefused)
{
    // The arrays are never closed. The documents are incomplete as well as too deep, so a test
    // that fails here may do so by crashing and not by a wrong value.
    const auto arrays = juce::String::repeatedString ("[", 500000);
    // The double quote inside '"' would open a string for a scan that knows only double quotes,
    // and the brackets after it would pass as text. The third document has the apostrophe inside
    // ordinary text, where it must not hide the brackets either.
    const juce::String stateFiles[] = {
        R"({"auto_check_updates": true, "x": '"', "y": )" + arrays,
        R"({"auto_check_updates": false, "latest_version": "2.0.0", "x": '"', "y": )" + arrays,
        R"({"auto_check_updates": false, "latest_version": "2.0.0", "x": "'", "y": )" + arrays,
    };

    for (const auto& contents : stateFiles)
    {
        UpdateManager::stateFile().replaceWithText (contents);
        UpdateManager manager (offline);
        // Two of the documents hold false, so true shows that the keys in front of the brackets
        // were not taken over.
        EXPECT_TRUE (manager.autoCheckUpdates);
        EXPECT_EQ (manager.getLatestVersion(), "1.0.0");
    }

    // The manifest reader has to refuse the same nesting, whether the outermost value is an array
    // or an object.
    EXPECT_TRUE (parse (R"(['"',)" + arrays).isVoid());
    EXPECT_TRUE (parse (R"({"ok":true,"latest_version":"2.0.0","x":'"',"y":)" + arrays).isVoid());
}

TEST_F (UpdateState, NestingIsReadToThirtyTwoLevels)
{
    // The outer object is the first level.
    const auto nested = [] (int arrays, const juce::String& innermost) {
        // The brackets are balanced, so depth is the only thing that can make this document
        // unreadable. It has one level for the outer object, one for each array, and one more when
        // the innermost value is an object.
        return R"({"latest_version":"1.1.0","x":)" + juce::String::repeatedString ("[", arrays) + innermost
               + juce::String::repeatedString ("]", arrays) + "}";
    };

    // Both documents reach exactly 32 levels: 1 + 31 arrays, and 1 + 30 arrays + 1 inner object.
    // Objects and arrays count alike.
    EXPECT_EQ (zolva::readText (parse (nested (31, "1")), "latest_version"), "1.1.0");
    EXPECT_EQ (zolva::readText (parse (nested (30, R"({"a":1})")), "latest_version"), "1.1.0");
    // One level more in each form, 1 + 32 and 1 + 31 + 1, makes 33, and the whole document is
    // refused instead of just the deep value.
    EXPECT_TRUE (parse (nested (32, "1")).isVoid());
    EXPECT_TRUE (parse (nested (31, R"({"a":1})")).isVoid());
}

// Every integer either reads as its own value saturated to 32 bits, or, when its integer part is too long
// to be held exactly, makes the whole document unreadable; none reads as a different number.
TEST_F (UpdateState, NoNumberReadsAsAnotherNumber)
{
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    juce::Random random (2207);
    const juce::int64 lowest = std::numeric_limits<int>::min();
    const juce::int64 highest = std::numeric_limits<int>::max();

    for (int i = 0; i < 4000; ++i)
    {
        const bool negative = random.nextBool();
        // Between 1 and 40 digits, which covers numbers that fit an int, those that fit only 64
        // bits, and those that fit neither.
        const int length = 1 + random.nextInt (40);
        // The first digit runs from 1 to 9. JSON allows no leading zero, and this way the length
        // is also the number of significant digits.
        juce::String digits (juce::String::charToString ('1' + random.nextInt (9)));

        for (int d = 1; d < length; ++d)
            digits << juce::String::charToString ('0' + random.nextInt (10));

        const auto number = (negative ? "-" : "") + digits;
        // The same integer part in three spellings. The fraction has to be dropped towards zero,
        // so -3.75 reads as -3, and an exponent of zero changes nothing.
        const juce::String texts[] = { number, number + ".75", number + "e0" };

        for (const auto& text : texts)
        {
            SCOPED_TRACE (text);
            // The apostrophe inside the text before the number must not disturb the check of the
            // number's length.
            const auto document = parse (R"({"q":"'","latest_build":)" + text + R"(,"latest_version":"1.0.0"})");

            // The limit is on digits, not on the value: 1000000000000000000 has 19 digits and
            // would fit 64 bits, yet it is refused like any longer one.
            if (length > 18)
            {
                EXPECT_TRUE (document.isVoid());
                continue;
            }

            // At most 18 digits are left here, which fit a long long, so stoll can't throw for
            // being out of range.
            const auto value = std::stoll (number.toStdString());
            // The expected value is clamped in 64 bits before it is narrowed: 3000000000 becomes
            // 2147483647, where a plain cast would give a negative number.
            EXPECT_EQ (zolva::readInt32 (document, "latest_build"), static_cast<int> (juce::jlimit (lowest, highest, value)));
        }
    }
}

TEST_F (UpdateState, AnUnreadableFileChangesNotEvenTheSwitch)
{
    UpdateManager manager (offline);
    // Off is the opposite of the default, so a reload that fell back to defaults would show.
    manager.setAutoCheckUpdates (false);

    // The last three are valid JSON but no objects, and they count as unreadable just like the
    // empty and the broken text.
    for (const auto* contents : { "", "{", "[]", "\"text\"", "42" })
    {
        UpdateManager::stateFile().replaceWithText (contents);
        // Reloading an existing manager keeps its current values when the file is unreadable. A
        // newly built one has only its defaults to keep.
        manager.reloadState();
        EXPECT_FALSE (manager.autoCheckUpdates) << contents;
    }
}

TEST_F (UpdateState, SavedFileIsOneLineOfUtf8WithTheKeysInOrder)
{
    UpdateManager manager (offline);
    // Changing the switch saves the whole state and not just the switch, which is why all seven
    // keys appear below.
    manager.setAutoCheckUpdates (false);

    // The direct installer URL is saved empty although getInstallerUrl returns the site at this
    // point: the fallback is applied on reading and never stored.
    EXPECT_EQ (UpdateManager::stateFile().loadFileAsString(),
               R"({"auto_check_updates": false, "latest_version": "1.0.0", "latest_build": 37, "release_notes": "", )"
               R"("download_url": "https://site.vorn-test.invalid", "direct_installer_url": "", "direct_installer_sha512": ""})");

    manager.setAutoCheckUpdates (true);
    manager.applyReleaseManifest (parse (juce::String::fromUTF8 (
        u8R"({"ok":true,"latest_version":"1.1.0","latest_build":40,"release_notes":"Akkorde f\u00fcr \"alle\"\nzwei","download_url_win":"https://dl.vorn-test.invalid/Vorn-1.1.0.exe","sha512_win":"AB"})")));

    juce::MemoryBlock bytes;
    // Loading raw bytes avoids any decoding of the file, which could hide a byte-order mark or a
    // different encoding.
    ASSERT_TRUE (UpdateManager::stateFile().loadFileAsData (bytes));
    const juce::String expected = juce::String::fromUTF8 (
        u8"{\"auto_check_updates\": true, \"latest_version\": \"1.1.0\", \"latest_build\": 40, "
        u8"\"release_notes\": \"Akkorde f\u00fcr \\\"alle\\\"\\nzwei\", "
        u8"\"download_url\": \"https://dl.vorn-test.invalid/Vorn-1.1.0.exe\", "
        u8"\"direct_installer_url\": \"https://dl.vorn-test.invalid/Vorn-1.1.0.exe\", "
        u8"\"direct_installer_sha512\": \"AB\"}");
    // The letter has to be written as UTF-8 and not as an escape, while the quotes and the line
    // break have to be escaped again to keep the file on one line.
    EXPECT_EQ (bytes.toString(), expected);
    EXPECT_EQ (bytes.getSize(), expected.getNumBytesAsUTF8()) << "UTF-8 without a byte-order mark";
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[0], '{');
}

// A writer killed between writing and renaming leaves its temporary file; the next save removes those that
// nobody has written to for a while, and nothing else.
TEST_F (UpdateState, SavingRemovesOnlyAbandonedTemporaryFilesOfTheStateFile)
{
    const auto folder = UpdateManager::appDataFolder();
    // Far enough back to count as abandoned. Files written during the test are seconds old and
    // count as still in use.
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (2);
    // Creates a file with a document cut off in the middle, as an interrupted writer would leave
    // it.
    const auto make = [&] (const juce::String& name, bool abandoned) {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("{\"auto_check_updates\": fal");

        // The time is set after the text, since writing would bring it back to the present.
        if (abandoned)
            file.setLastModificationTime (longAgo);

        return file;
    };

    // The names that count: a dot, the state file's name, a dot, lower-case hex digits, a hyphen,
    // decimal digits and .tmp. The second one has the shortest hex part and the largest 64-bit
    // number.
    const juce::File removed[] = {
        make (".update_state_v1.json.3f9a0c12d4e5b6a7-1.tmp", true),
        make (".update_state_v1.json.0-18446744073709551615.tmp", true),
    };
    // The first file has a matching name but is recent. The others are old enough, but each name
    // breaks the pattern in its own place: the ending, the leading dot, upper-case hex, a letter
    // that is no hex digit, a missing number, missing hex digits, a second number, or another
    // file's name.
    const juce::File kept[] = {
        make (".update_state_v1.json.3f9a0c12d4e5b6a7-2.tmp", false), // still being written
        make (".update_state_v1.json.3f9a-1.tmp.bak", true),
        make ("update_state_v1.json.3f9a-1.tmp", true),
        make (".update_state_v1.json.3F9A-1.tmp", true),
        make (".update_state_v1.json.3f9g-1.tmp", true),
        make (".update_state_v1.json.3f9a-.tmp", true),
        make (".update_state_v1.json.-1.tmp", true),
        make (".update_state_v1.json.3f9a-1-2.tmp", true),
        make (".settings.json.3f9a-1.tmp", true),
        make ("Vorn.settings", true),
    };

    // The name and the age both match here, so only the check that it is a regular file can spare
    // this folder.
    const auto folderOfThatName = folder.getChildFile (".update_state_v1.json.ab-3.tmp");
    ASSERT_TRUE (folderOfThatName.createDirectory());
    folderOfThatName.setLastModificationTime (longAgo);

    // The target is old as well, so a cleaner that followed the link would take it for abandoned.
    // Both the link and its target have to survive.
    const auto outside = make ("outside", true);
    const auto link = folder.getChildFile (".update_state_v1.json.ab-4.tmp");
    std::filesystem::create_symlink (outside.getFullPathName().toStdString(), link.getFullPathName().toStdString());

    UpdateManager manager (offline);
    // The cleaning is part of saving, so some change has to be saved before the files can be
    // checked.
    manager.setAutoCheckUpdates (false);

    for (const auto& file : removed)
        EXPECT_FALSE (file.exists()) << file.getFileName();

    for (const auto& file : kept)
        EXPECT_TRUE (file.existsAsFile()) << file.getFileName();

    EXPECT_TRUE (folderOfThatName.isDirectory());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (outside.existsAsFile());
    // The save itself has to succeed next to all these leftovers, none of which may be taken for
    // the state file.
    EXPECT_FALSE (static_cast<bool> (savedState()["auto_check_updates"]));
}

TEST_F (UpdateState, SavedStateLoadsBackIntoAnotherInstance)
{
    UpdateManager first (offline);
    first.applyReleaseManifest (parse (R"({"latest_version":"1.2.0","latest_build":45,"release_notes":"n","download_url_win":"https://dl.vorn-test.invalid/Vorn-1.2.0.exe","sha512_win":"cd"})"));

    // Built after the first manager has saved, so everything it knows comes from the file.
    UpdateManager second (offline);
    EXPECT_EQ (second.getLatestVersionText(), "v1.2.0 (Build 45)");
    EXPECT_EQ (second.getInstallerUrl(), "https://dl.vorn-test.invalid/Vorn-1.2.0.exe");
    EXPECT_TRUE (second.updateAvailable);

    // With the file gone, the first manager has to write it anew from memory. The second one can
    // then see the switch only through that new file.
    UpdateManager::stateFile().deleteFile();
    first.setAutoCheckUpdates (false);
    second.reloadState();
    EXPECT_FALSE (second.autoCheckUpdates);
}

TEST_F (UpdateState, SettingTheSwitchSavesAndCountsAChange)
{
    UpdateManager manager (offline);
    manager.setAutoCheckUpdates (false);

    EXPECT_FALSE (manager.autoCheckUpdates);
    // One step up from the 1 that a new manager starts with.
    EXPECT_EQ (manager.updateChangeCounter, 2);
    EXPECT_FALSE (static_cast<bool> (savedState()["auto_check_updates"]));
}

TEST_F (UpdateState, LatestVersionText)
{
    // A build of zero or less means that no build is known, and the text then leaves out the part
    // in parentheses.
    const struct
    {
        const char* manifest;
        const char* text;
    } cases[] = {
        { R"({"latest_version":"1.1.0","latest_build":40})", "v1.1.0 (Build 40)" },
        { R"({"latest_version":"1.1.0","latest_build":1})", "v1.1.0 (Build 1)" },
        { R"({"latest_version":"1.1.0","latest_build":0})", "v1.1.0" },
        { R"({"latest_version":"1.1.0","latest_build":-3})", "v1.1.0" },
        { R"({"latest_version":"2.0"})", "v2.0" },
        { R"({"latest_version":"1.2.0-beta","latest_build":45})", "v1.2.0-beta (Build 45)" },
    };

    for (const auto& c : cases)
    {
        // The state file isn't deleted between these cases. That does no harm, because each
        // manifest replaces both version and build, with a missing build read as 0.
        UpdateManager manager (offline);
        manager.applyReleaseManifest (parse (c.manifest));
        EXPECT_EQ (manager.getLatestVersionText(), c.text) << c.manifest;
    }
}
} // namespace

namespace
{
TEST_F (UpdateState, AFileThatIsNotUtf8ChangesNothing)
{
    // The notes end in the first two bytes of a three-byte character. The document around them is
    // well-formed JSON, so the encoding alone decides.
    const char bytes[] = "{\"auto_check_updates\":false,\"latest_version\":\"2.0.0\",\"release_notes\":\"\xE2\x82\"}";
    // Written as raw bytes so that no string conversion can repair the broken character. The size
    // leaves out the literal's closing NUL.
    UpdateManager::stateFile().replaceWithData (bytes, sizeof (bytes) - 1);

    UpdateManager manager (offline);

    // The file holds false, so true shows that the keys before the broken character were not used
    // either.
    EXPECT_TRUE (manager.autoCheckUpdates);
    EXPECT_EQ (manager.getLatestVersion(), "1.0.0");
}
} // namespace

namespace
{
// An empty result stands for refused bytes, so one bad sequence anywhere rejects the whole text.
TEST (Utf8Text, OnlyWellFormedUtf8IsText)
{
    // Some sequences are refused for their value and not for their shape: C0 AF is a longer
    // spelling of 2F, ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000.
    const struct
    {
        const char* bytes;
        bool text;
    } cases[] = {
        { "plain", true },
        { "f\xC3\xBCr \xE2\x82\xAC \xF0\x9F\x8E\xB9", true }, // two, three and four bytes
        { "\xE2\x82\"", false },                           // a broken continuation
        { "\xE2\x82", false },                             // cut short
        { "\xC0\xAF", false },                             // overlong
        { "\xED\xA0\x80", false },                         // a surrogate
        { "\xF4\x90\x80\x80", false },                     // beyond U+10FFFF
        { "\xFF", false },
    };

    // strlen gives the length here, so a NUL inside the bytes can't be tested in this table and
    // gets its own check below.
    for (const auto& c : cases)
        EXPECT_EQ (zolva::utf8Text (c.bytes, std::strlen (c.bytes)).isNotEmpty(), c.text) << c.bytes;

    // The length comes from sizeof, so the bytes after the NUL are passed on too. They have to be
    // refused, not silently cut to "a".
    const char withNul[] = { 'a', 0, 'b' };
    EXPECT_TRUE (zolva::utf8Text (withNul, sizeof (withNul)).isEmpty());
}
} // namespace

namespace
{
// At 799 characters, the next one appended is the last that fits, which puts whatever follows
// exactly at the cut.
const juce::String oneShortOfTheCut = juce::String::repeatedString ("a", zolva::maximumNotesLength - 1);

// Goes through CharPointer_UTF8 so that several bytes become one character. The limit counts
// characters, not bytes.
juce::String utf8 (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); }

// JSON::toString adds the quotes and escapes to the notes. The result serves as a manifest and as
// a state file, since both use the same names for these three keys.
juce::String manifestWithNotes (const juce::String& notes)
{
    return R"({"latest_version":"1.1.0","latest_build":40,"release_notes":)" + juce::JSON::toString (notes) + "}";
}

// The card shows at most about 760 characters in three lines; a longer text is cut after 800, never inside a
// character, whatever its length in UTF-8, and without white space at its end that a reader would trim.
TEST_F (UpdateState, LongNotesAreCutOnACharacterBoundaryInBothDocuments)
{
    // The limit counts characters: 799 letters and a two-byte letter make 800 characters but 801
    // bytes, and all of it is kept. With a space as the 800th character the cut leaves 799,
    // because the space at the end is dropped as well.
    const struct
    {
        const char* name;
        juce::String notes, kept;
    } cases[] = {
        { "exactly the limit", oneShortOfTheCut + "b", oneShortOfTheCut + "b" },
        { "a two-byte character at the cut", oneShortOfTheCut + utf8 ("\xc3\xbc") + "ber", oneShortOfTheCut + utf8 ("\xc3\xbc") },
        { "a three-byte character at the cut", oneShortOfTheCut + utf8 ("\xe2\x82\xac\xe2\x82\xac"), oneShortOfTheCut + utf8 ("\xe2\x82\xac") },
        { "a four-byte character at the cut", oneShortOfTheCut + utf8 ("\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xb9"), oneShortOfTheCut + utf8 ("\xf0\x9f\x8e\xb9") },
        { "white space at the cut", oneShortOfTheCut + " and more", oneShortOfTheCut },
        { "300 KB", oneShortOfTheCut + "b" + juce::String::repeatedString ("c", 300000), oneShortOfTheCut + "b" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UpdateManager::stateFile().deleteFile();
        UpdateManager manager (offline);
        manager.applyReleaseManifest (parse (manifestWithNotes (c.notes)));
        EXPECT_EQ (manager.getReleaseNotes(), c.kept);
        // A temporary second manager loads what the first one saved. Were white space left at the
        // end, trimming on load would make the two differ.
        EXPECT_EQ (UpdateManager (offline).getReleaseNotes(), c.kept) << "the saved notes load back";

        // The file now holds the full notes, as if something other than the manager had written
        // it, so the cut has to happen on loading too.
        UpdateManager::stateFile().replaceWithText (manifestWithNotes (c.notes));
        manager.reloadState();
        EXPECT_EQ (manager.getReleaseNotes(), c.kept) << "a state file's notes are cut too";
    }
}

// Bytes this process has read so far, from files, pipes and devices alike.
juce::int64 bytesReadByThisProcess()
{
    // Linux keeps these counters for each process. The rchar field counts what read calls
    // returned, whether or not a disk was involved, so reads from /dev/zero show up as well.
    std::ifstream io ("/proc/self/io");
    std::string field;
    juce::int64 value = -1;

    // Each line is a name with its colon and a number, which the two extractions take in pairs.
    // The function returns -1 if the field isn't found.
    while (io >> field >> value)
        if (field == "rchar:")
            return value;

    return -1;
}

// The state loaded on another thread, so that a load that blocks fails the test instead of hanging it.
bool reloadsPromptly (UpdateManager& manager, const std::string& path)
{
    // The future returned by std::async waits in its destructor for the task to end. A stuck load
    // therefore has to be released before this function returns, or the function itself would
    // hang.
    auto loading = std::async (std::launch::async, [&manager] { manager.reloadState(); });

    if (loading.wait_for (std::chrono::seconds (20)) == std::future_status::ready)
        return true;

    // A reader stuck opening a FIFO is let go by a writer that opens and closes its end.
    const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);

    // With O_NONBLOCK the open fails at once when nobody reads the FIFO, instead of waiting for a
    // reader. When it succeeds, closing this end gives the stuck reader an end of file.
    if (writer >= 0)
        ::close (writer);

    return false;
}

TEST_F (UpdateState, OnlyASmallRegularFileIsRead)
{
    namespace fs = std::filesystem;
    // The cases on both sides of this value pin the limit to the byte: 262144 bytes are read and
    // 262145 are not.
    constexpr size_t limit = 256 * 1024;
    const auto path = UpdateManager::stateFile().getFullPathName().toStdString();
    // Both the switch and the version differ from the defaults, so each of them tells whether the
    // document was read.
    const std::string document = R"({"auto_check_updates":false,"latest_version":"1.1.0","latest_build":40})";
    const auto write = [] (const std::string& where, const std::string& bytes) { std::ofstream (where, std::ios::binary) << bytes; };
    // Spaces after a JSON document don't change its meaning, so only the size varies. The size
    // must be at least the document's own, because the unsigned subtraction would wrap otherwise.
    const auto padded = [&] (size_t size) { return document + std::string (size - document.size(), ' '); };
    const auto elsewhere = home.folder.getChildFile ("saved.json").getFullPathName().toStdString();

    // The sparse file starts with the valid document and is then extended to 134217728 bytes of
    // mostly zeros that take no disk space. Links as such are allowed: what counts is whether the
    // target is a small regular file.
    const struct
    {
        const char* name;
        std::function<void()> make;
        bool read;
    } cases[] = {
        { "a FIFO", [&] { ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0); }, false },
        { "a link to /dev/zero", [&] { fs::create_symlink ("/dev/zero", path); }, false },
        { "a sparse file of 128 MiB", [&] { write (path, document); fs::resize_file (path, 128u << 20); }, false },
        { "a document padded to the limit", [&] { write (path, padded (limit)); }, true },
        { "a document padded one byte past the limit", [&] { write (path, padded (limit + 1)); }, false },
        { "a link to a small document", [&] { write (elsewhere, document); fs::create_symlink (elsewhere, path); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes a link itself and not its target, and does nothing when the path doesn't exist.
        fs::remove (path);
        // Built while there is no file, because the constructor loads too and could block on the
        // FIFO outside the guarded call.
        UpdateManager manager (offline);
        c.make();
        // Taken right before the load, so that setting up the case doesn't count towards the bytes
        // read.
        const auto readBefore = bytesReadByThisProcess();

        if (! reloadsPromptly (manager, path))
        {
            ADD_FAILURE() << "the load blocked";
            // The file is left in place here, and the next round removes it before building its
            // manager.
            continue;
        }

        // The 64 KiB on top leave room for other reads in the process, such as the one of the
        // counter itself. For /dev/zero this is the proof that reading stops early, since that
        // device never ends.
        EXPECT_LE (bytesReadByThisProcess() - readBefore, static_cast<juce::int64> (limit + 64 * 1024));
        EXPECT_EQ (manager.autoCheckUpdates, ! c.read);
        EXPECT_EQ (manager.getLatestVersion(), c.read ? "1.1.0" : "1.0.0");
        // Also clears the file of the last case, which no further round would remove.
        fs::remove (path);
    }
}

// Only the keys a reader reads are kept, so the work stays in proportion to the document's size (the
// benchmark has the times); the read keys among thousands of others still read correctly.
TEST_F (UpdateState, ThousandsOfOtherKeysAreNotKept)
{
    juce::MemoryOutputStream keys;

    // Enough keys that storing each of them after a search through the earlier ones would cost
    // time with the square of their number.
    for (int i = 0; i < 7000; ++i)
        keys << "\"key" << i << "\":" << i << ",";

    const auto others = keys.toString();
    // The same keys once more, inside a key that is read. It holds an object here instead of text,
    // so its contents are of no use to the reader.
    const auto nested = R"("release_notes":{)" + others + R"("a":1},)";
    const auto stateText = "{" + others + nested + R"("auto_check_updates":false,"latest_version":"1.1.0","latest_build":40})";
    const auto manifestText = "{" + others + nested + R"("ok":true,"latest_version":"1.1.0","latest_build":40})";
    // Stays below the file size limit, so a refusal for size can't be what this test measures.
    ASSERT_LT (stateText.length(), 256 * 1024);

    const auto state = zolva::parseStateFile (stateText);
    const auto manifest = zolva::parseReleaseManifest (manifestText);
    ASSERT_TRUE (zolva::isJsonObject (state));
    ASSERT_TRUE (zolva::isJsonObject (manifest));
    // The four that stay are the notes, the switch, the version and the build. The 7000 keys at
    // the top level are gone.
    EXPECT_EQ (state.getDynamicObject()->getProperties().size(), 4);
    // Here the fourth key is "ok" in place of the switch: each of the two documents has its own
    // set of keys that are read.
    EXPECT_EQ (manifest.getDynamicObject()->getProperties().size(), 4);
    EXPECT_TRUE (zolva::readFlag (manifest, "ok", false));

    UpdateManager::stateFile().replaceWithText (stateText);
    UpdateManager fromState (offline);
    EXPECT_FALSE (fromState.autoCheckUpdates);
    EXPECT_EQ (fromState.getLatestVersionText(), "v1.1.0 (Build 40)");
    EXPECT_EQ (fromState.getReleaseNotes(), "") << "notes that are no text read as none";

    // Otherwise the next manager would load the same version and build from the file, and applying
    // the manifest would prove nothing.
    UpdateManager::stateFile().deleteFile();
    UpdateManager fromManifest (offline);
    fromManifest.applyReleaseManifest (manifest);
    EXPECT_EQ (fromManifest.getLatestVersionText(), "v1.1.0 (Build 40)");
}

// What the manager writes stays far below the reader's limit, so it always loads back: URLs past what HTTP
// clients must support count as absent, and a text longer than a digest is none.
TEST_F (UpdateState, NoManifestMakesTheStateFileTooLargeToLoadBack)
{
    // Builds a URL of exactly the given length: for 8000 that is 29 characters of start, 7967
    // letters and 4 for the ending.
    const auto url = [] (int length) {
        const juce::String start = "https://dl.vorn-test.invalid/";
        return start + juce::String::repeatedString ("a", length - start.length() - 4) + ".exe";
    };
    // 128 characters, the length of a SHA-512 digest written in hex and the longest text accepted
    // as one.
    const auto digest = juce::String::repeatedString ("ab", 64);

    UpdateManager manager (offline);
    // Off is not the default, so the last check can tell a state that was loaded from one that was
    // refused.
    manager.setAutoCheckUpdates (false);
    manager.applyReleaseManifest (parse (R"({"latest_version":"1.1.0","download_url_win":")" + url (8000)
                                         + R"(","sha512_win":")" + digest + R"("})"));
    EXPECT_EQ (manager.getInstallerUrl(), url (8000));
    EXPECT_EQ (savedDigest(), digest);

    // The URL and the digest are each one character too long. The notes are control characters
    // that JSON has to escape with six characters each, the worst case for the saved size.
    manager.applyReleaseManifest (parse (R"({"latest_version":"1.1.0","download_url_win":")" + url (8001)
                                         + R"(","sha512_win":")" + digest + "0" + R"(","release_notes":")"
                                         + juce::String::repeatedString ("\\u0001", 200000) + R"("})"));
    EXPECT_EQ (manager.getInstallerUrl(), url (8000)) << "a URL too long is no URL";
    // An overlong digest is saved as empty, and the earlier one isn't kept, unlike the URL.
    EXPECT_EQ (savedDigest(), "");
    // Two URLs of 8000 characters and 800 notes characters at six each come to about 20800 bytes,
    // well below 32768.
    EXPECT_LT (UpdateManager::stateFile().getSize(), 32 * 1024);

    // A URL that by itself would exceed the reader's limit of 256 KiB if it were saved.
    manager.applyReleaseManifest (parse (R"({"latest_version":"1.1.0","download_url_win":")" + url (300000) + R"("})"));
    // Loads the file after all three manifests, which is the point of the limits: the state can
    // still be read back.
    UpdateManager second (offline);
    EXPECT_FALSE (second.autoCheckUpdates) << "the switch survives";
    EXPECT_EQ (second.getInstallerUrl(), url (8000));
}
} // namespace
