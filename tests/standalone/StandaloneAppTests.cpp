// The standalone application object run inside the test process, where its hook, its look-and-feel
// and its processor can be reached: the same initialise and shutdown that the program runs.
#include "AudioSettingsHook.h"
#include "TestHome.h"
#include "VornAudioProcessor.h"
#include "VornStandaloneApp.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using Vorn::openAudioSettingsHook;

// Each test starts from no settings file at all.
class StandaloneApp : public ::testing::Test
{
protected:
    void SetUp() override { setenv ("JACK_NO_START_SERVER", "1", 1); }

    juce::File settingsFile() const { return home.folder.getChildFile (".config/Zolva/Vorn/Vorn.settings"); }

    static juce::Component* findTopLevelNamed (const juce::String& name)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* component = desktop.getComponent (i); component->getName() == name && component->isShowing())
                return component;

        return nullptr;
    }

    static void closeModalDialogs()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        VornTest::pumpUntil ([] { return juce::Component::getNumCurrentlyModalComponents() == 0; });
        VornTest::runPostedMessages();
    }

    VornTest::FreshHome home;
};

TEST_F (StandaloneApp, AudioSettingsHookIsSetOnlyWhileTheApplicationRuns)
{
    const juce::String dialogTitle ("Audio/MIDI Settings");
    Vorn::VornStandaloneApp app;
    EXPECT_FALSE (openAudioSettingsHook);

    app.initialise ({});
    ASSERT_TRUE (openAudioSettingsHook);
    const auto lateCopy = openAudioSettingsHook;

    openAudioSettingsHook();
    EXPECT_TRUE (VornTest::pumpUntil ([&] { return findTopLevelNamed (dialogTitle) != nullptr; }));
    closeModalDialogs();
    ASSERT_EQ (findTopLevelNamed (dialogTitle), nullptr);

    app.shutdown();
    EXPECT_FALSE (openAudioSettingsHook);

    // A caller that kept the hook past shutdown finds no holder and opens nothing.
    lateCopy();
    VornTest::runPostedMessages();
    EXPECT_EQ (findTopLevelNamed (dialogTitle), nullptr);
}

TEST_F (StandaloneApp, ShutdownResetsOnlyItsOwnDefaultLookAndFeel)
{
    {
        Vorn::VornStandaloneApp app;
        app.initialise ({});
        auto* own = &juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_NE (dynamic_cast<Vorn::theme::ZolvaLookAndFeel*> (own), nullptr);
        app.shutdown();
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), own);
    }

    juce::LookAndFeel_V4 replacement;
    {
        Vorn::VornStandaloneApp app;
        app.initialise ({});
        juce::LookAndFeel::setDefaultLookAndFeel (&replacement);
        app.shutdown();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &replacement);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// A JACK server on the dummy driver under a name of the test's own, stopped however the test ends.
class TestJackServer
{
public:
    TestJackServer() : name ("vorn-app-test-" + juce::String (getpid()))
    {
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        // Bounded by timeout and kept off the test's output, so that a crashed test leaves no server behind
        // and no pipe that keeps CTest waiting.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
        const char* arguments[] = { "timeout", "60", "jackd", "--no-realtime", "-n", name.toRawUTF8(), "-d", "dummy",
                                    "-r", "48000", "-p", "256", nullptr };
        started = posix_spawnp (&pid, "timeout", &quiet, nullptr, const_cast<char**> (arguments), environ) == 0;
        posix_spawn_file_actions_destroy (&quiet);
    }

    ~TestJackServer()
    {
        if (started)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    bool waitUntilRunning() const
    {
        for (int attempt = 0; started && attempt < 100; ++attempt)
        {
            juce::ChildProcess lsp;
            if (lsp.start ("jack_lsp") && lsp.readAllProcessOutput().contains ("system:playback_1"))
                return true;

            juce::Thread::sleep (100);
        }
        return false;
    }

private:
    juce::String name;
    pid_t pid {};
    bool started = false;
};

TEST_F (StandaloneApp, PlaysThroughAJackServer)
{
    TestJackServer server;
    ASSERT_TRUE (server.waitUntilRunning());

    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText (
        "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\""
        " audioInputDeviceName=\"\"/></VALUE></PROPERTIES>"));

    Vorn::VornStandaloneApp app;
    app.initialise ({});
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);

    auto* device = window->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");

    // Playing on its own tempo, the processor moves its playhead in every block that JACK has it process.
    auto& processor = dynamic_cast<Vorn::VornAudioProcessor&> (*window->getAudioProcessor());
    processor.setPlaying (true);
    VornTest::pumpUntil ([&] { return processor.playheadBeat.load() >= 1.0; }, 5000);
    EXPECT_GE (processor.playheadBeat.load(), 1.0);
    app.shutdown();
}
} // namespace
