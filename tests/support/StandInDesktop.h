#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace VornTest
{

// A private desktop session for tests that open pages, reveal files or start installers: HOME and
// XDG_CONFIG_HOME point into a fresh temporary folder (so the update state and downloads never touch the
// user's own files), and a stand-in xdg-open first on PATH records each argument it is given, one per line,
// instead of opening anything. JUCE starts browsers, file managers and documents through xdg-open on Linux.
class StandInDesktop
{
public:
    StandInDesktop()
    {
        root.createDirectory();
        home.createDirectory();
        config.createDirectory();
        commands.createDirectory();

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

        const auto standIn = commands.getChildFile ("xdg-open");
        standIn.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + record.getFullPathName().quoted ('\'')
                                 + "\nexit 0\n",
                                 false, false, "\n");
        standIn.setExecutePermission (true);

        const auto* path = std::getenv ("PATH");
        setenv ("PATH", (commands.getFullPathName() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).toRawUTF8(), 1);
    }

    ~StandInDesktop() { root.deleteRecursively(); }

    // What the stand-in was asked to open, waiting up to the time-out for at least `expected` lines.
    juce::StringArray opened (int expected = 1, int timeoutMilliseconds = 3000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

        for (;;)
        {
            juce::StringArray lines;
            lines.addLines (record.loadFileAsString());
            lines.removeEmptyStrings();

            if (lines.size() >= expected || juce::Time::getMillisecondCounter() >= end)
                return lines;

            juce::Thread::sleep (10);
        }
    }

    void forget() const { record.deleteFile(); }

    juce::File configFolder() const { return config; }

private:
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("vorn-desktop", {}, false);
    juce::File home = root.getChildFile ("home");
    juce::File config = home.getChildFile (".config"); // where JUCE looks for application data
    juce::File commands = root.getChildFile ("bin");
    juce::File record = root.getChildFile ("opened.txt");
};

// The one stand-in desktop of a test program, made on first use (before any manager reads HOME).
inline const StandInDesktop& standInDesktop()
{
    static const StandInDesktop desktop;
    return desktop;
}

} // namespace VornTest
