// Every test program runs in a home of its own: HOME, XDG_CONFIG_HOME and TMPDIR point into a fresh
// folder from before main (before JUCE or any processor reads them) until the program ends, so settings,
// update state, exports and drag files never touch the user's own. A folder first on PATH holds the
// stand-in commands tests make (StandInCommand.h). Only the standard library here: this runs during
// static initialisation.
#include "TestHomeRoot.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace VornTest
{
namespace
{
class ProcessHome
{
public:
    ProcessHome()
    {
        const char* temporary = std::getenv ("TMPDIR");
        std::string pattern = std::string (temporary != nullptr && *temporary != 0 ? temporary : "/tmp") + "/vorn-test-XXXXXX";

        if (mkdtemp (pattern.data()) == nullptr)
            std::abort(); // the real home is the only other place the tests could write to

        root = pattern;
        const auto home = root + "/home";
        std::error_code ignored;

        for (const auto& folder : { home + "/.config", root + "/tmp", root + "/bin" })
            std::filesystem::create_directories (folder, ignored);

        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("TMPDIR", (root + "/tmp").c_str(), 1);
        unsetenv ("XDG_DESKTOP_DIR");

        const char* path = std::getenv ("PATH");
        setenv ("PATH", (root + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
    }

    ~ProcessHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    std::string root;
};

const ProcessHome& processHome()
{
    static const ProcessHome home;
    return home;
}

[[maybe_unused]] const auto& madeBeforeMain = processHome();
} // namespace

const char* testRootPath() { return processHome().root.c_str(); }

} // namespace VornTest
