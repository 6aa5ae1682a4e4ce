#pragma once

#include "TestHome.h"

#include <juce_core/juce_core.h>

namespace VornTest
{

// A stand-in for a system command, first on PATH for as long as it lives: it records each argument it is
// given, one a line, and does nothing else.
class StandInCommand
{
public:
    explicit StandInCommand (const juce::String& name)
        : script (standInFolder().getChildFile (name)), record (testRoot().getChildFile (name + "-arguments.txt"))
    {
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + record.getFullPathName().quoted ('\'') + "\nexit 0\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    ~StandInCommand()
    {
        script.deleteFile();
        record.deleteFile();
    }

    StandInCommand (const StandInCommand&) = delete;
    StandInCommand& operator= (const StandInCommand&) = delete;

    // The arguments received so far, waiting up to the time-out for at least `expected` of them.
    juce::StringArray received (int expected = 1, int timeoutMilliseconds = 3000) const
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

private:
    const juce::File script, record;
};

// The stand-in for xdg-open, through which JUCE opens pages, folders and installers on Linux; one for the
// whole program, made on first use.
inline const StandInCommand& standInOpener()
{
    static const StandInCommand opener ("xdg-open");
    return opener;
}

} // namespace VornTest
