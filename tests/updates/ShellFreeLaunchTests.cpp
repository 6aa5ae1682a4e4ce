// The installer start and SHOW FILE hand the path to the opener as it is: in a home whose name holds what a
// shell would act on, the opener receives the exact path and nothing else runs. The opener runs detached
// in a session of its own and is never left as a zombie.
#include "UpdateTestSupport.h"

#include "DesktopOpen.h"
#include "RecordingOpener.h"
#include "Sha512.h"

#include <unistd.h>

using zolva::UpdateManager;
using namespace vorn_update_tests;

namespace
{
// Command substitutions of both kinds, both quotes, blanks and a newline; a shell that saw any of it would
// leave an INJECTED file behind.
const juce::String hostileHomeName = "h $(cd;touch INJECTED) `cd;touch INJECTED` \"dq\" 'sq' \\\nnl-"
                                   + juce::Uuid().toDashedString();

juce::Array<juce::File> injectedMarkers()
{
    auto found = VornTest::testRoot().findChildFiles (juce::File::findFiles, true, "INJECTED");
    found.addArray (juce::File::getCurrentWorkingDirectory().findChildFiles (juce::File::findFiles, false, "INJECTED"));
    return found;
}

TEST (ShellFreeLaunch, AnInstallerInAHostileHomeReachesTheOpenerAsItsExactPath)
{
    const VornTest::FreshHome home (hostileHomeName);
    const RecordingOpener opener;
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    const auto bytes = patternBytes (70000);
    const auto digest = zolva::sha512Hex (bytes.getData(), bytes.getSize());
    server.serve ("inst.exe", bytes);
    UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");
    UpdateManager manager (endpointsServing (server, "none"));
    manager.applyReleaseManifest (juce::JSON::parse (R"({"latest_version":"1.2.0","latest_build":45,"download_url_win":")"
                                                     + server.url ("/file/inst.exe") + R"(","sha512_win":")" + digest + "\"}"));

    std::optional<UpdateManager::InstallerDownloadResult> result;
    manager.downloadInstallerAsync ([&] (const auto& r) { result = r; });
    ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }));
    ASSERT_TRUE (result->success) << result->errorMessage;
    const auto installer = result->installerFile;
    ASSERT_TRUE (installer.getFullPathName().contains (hostileHomeName));

    ASSERT_TRUE (manager.launchVerifiedInstaller (*result));
    const auto launched = opener.calls (1);
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0].arguments, juce::StringArray (installer.getFullPathName())) << launched[0].arguments.joinIntoString (" | ");
    EXPECT_EQ (launched[0].sha512, digest);

    ASSERT_TRUE (zolva::revealInFileManager (installer));
    const auto revealed = opener.calls (2);
    ASSERT_EQ (revealed.size(), 2u);

    juce::StringArray arguments;

    for (const auto& call : revealed)
        arguments.addArray (call.arguments);

    arguments.sort (false);
    juce::StringArray expected { installer.getFullPathName(), installer.getParentDirectory().getFullPathName() };
    expected.sort (false);
    EXPECT_EQ (arguments, expected) << arguments.joinIntoString (" | ");
    EXPECT_TRUE (injectedMarkers().isEmpty()) << injectedMarkers()[0].getFullPathName();
}

TEST (ShellFreeLaunch, NothingIsRevealedForAMissingFile)
{
    const VornTest::FreshHome home (hostileHomeName);
    const RecordingOpener opener;

    EXPECT_FALSE (zolva::revealInFileManager (home.folder.getChildFile ("gone.exe")));
    EXPECT_FALSE (zolva::openWithDesktop (home.folder.getChildFile ("gone.exe")));
    EXPECT_TRUE (opener.calls (1, 300).empty());
}
// The states of this process's children running the given program, from /proc: 'Z' for a zombie.
juce::String childStates (const juce::String& program)
{
    juce::String states;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (") ", false, false), " ", {});

        if (name == program && fields.size() > 1 && fields[1].getIntValue() == static_cast<int> (getpid()))
            states << fields[0];
    }

    return states;
}

TEST (ShellFreeLaunch, EachOpenerRunsInASessionOfItsOwnAndIsReaped)
{
    const VornTest::FreshHome home;
    const RecordingOpener opener;
    const auto installer = home.folder.getChildFile ("an installer; named \"oddly\".exe");
    ASSERT_TRUE (installer.replaceWithText ("installer bytes"));
    constexpr size_t launches = 3;

    for (size_t i = 0; i < launches; ++i)
        ASSERT_TRUE (zolva::openWithDesktop (installer));

    const auto calls = opener.calls (launches);
    ASSERT_EQ (calls.size(), launches);

    for (const auto& call : calls)
    {
        EXPECT_EQ (call.arguments, juce::StringArray (installer.getFullPathName())) << call.arguments.joinIntoString (" | ");
        EXPECT_GT (call.sessionId, 0);
        EXPECT_NE (call.sessionId, static_cast<int> (getsid (0))) << "the host's session";
    }

    // Once every opener has ended, none is left behind as a child of this process.
    ASSERT_TRUE (VornTest::pumpUntil ([] { return childStates ("xdg-open").removeCharacters ("Z").isEmpty(); }, 10000));
    EXPECT_EQ (childStates ("xdg-open"), juce::String()) << "zombies";
}

TEST (ShellFreeLaunch, AnOpenerThatCannotStartIsReported)
{
    const VornTest::FreshHome home;
    const auto installer = home.folder.getChildFile ("installer.exe");
    ASSERT_TRUE (installer.replaceWithText ("installer bytes"));

    {
        const NoOpenerOnPath noOpener;
        EXPECT_FALSE (zolva::openWithDesktop (installer));
        EXPECT_FALSE (zolva::revealInFileManager (installer));
    }

    // An opener that is found but cannot be run is reported too.
    const auto unrunnable = VornTest::standInFolder().getChildFile ("xdg-open");
    ASSERT_TRUE (unrunnable.replaceWithText ("#!/nonexistent/interpreter\n"));
    ASSERT_TRUE (unrunnable.setExecutePermission (true));
    EXPECT_FALSE (zolva::openWithDesktop (installer));
    unrunnable.deleteFile();
}
} // namespace
