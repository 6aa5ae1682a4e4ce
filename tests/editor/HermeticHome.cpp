#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
// The editor's processor owns the update manager, which reads and writes the user's application data:
// give each test run a home of its own so that nothing touches the real one.
struct HermeticHome
{
    HermeticHome()
    {
        std::string folder = "/tmp/vorn-editor-home-XXXXXX";

        if (mkdtemp (folder.data()) == nullptr)
            return;

        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        home = folder;
    }

    ~HermeticHome()
    {
        std::error_code ignored;
        if (! home.empty())
            std::filesystem::remove_all (home, ignored);
    }

    std::string home;
};

const HermeticHome hermeticHome;
} // namespace
