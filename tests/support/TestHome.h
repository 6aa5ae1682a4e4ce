#pragma once

#include "TestHomeRoot.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace VornTest
{

inline juce::File testRoot() { return juce::File (testRootPath()); }
inline juce::File homeFolder() { return juce::File (std::getenv ("HOME")); }
inline juce::File configFolder() { return juce::File (std::getenv ("XDG_CONFIG_HOME")); }
inline juce::File standInFolder() { return testRoot().getChildFile ("bin"); }

// HOME and XDG_CONFIG_HOME in an empty folder for as long as it lives, for tests that start from no
// saved state at all; the program's home is back afterwards.
class FreshHome
{
public:
    FreshHome() : FreshHome ("home-" + juce::Uuid().toDashedString()) {}

    // A home folder of the given name, for tests of what a home's path may hold.
    explicit FreshHome (const juce::String& name)
        : folder (testRoot().getChildFile (name)), previousHome (homeFolder()), previousConfig (configFolder())
    {
        folder.getChildFile (".config").createDirectory();
        use (folder, folder.getChildFile (".config"));
    }

    ~FreshHome()
    {
        use (previousHome, previousConfig);
        folder.deleteRecursively();
    }

    FreshHome (const FreshHome&) = delete;
    FreshHome& operator= (const FreshHome&) = delete;

    const juce::File folder;

private:
    static void use (const juce::File& home, const juce::File& config)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    }

    const juce::File previousHome, previousConfig;
};

} // namespace VornTest
