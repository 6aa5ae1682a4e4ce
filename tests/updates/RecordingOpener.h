#pragma once

#include "TestHome.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

namespace vorn_update_tests
{

// A stand-in for xdg-open, first on PATH for as long as it lives, that programs in several processes may
// call at once: each call leaves a record of its own holding its session id, its exact arguments (newlines
// and all) and the SHA-512 of the file its first argument names, taken as the call ran, as the opened
// program would read it.
class RecordingOpener
{
public:
    struct Call
    {
        int sessionId = 0;
        juce::StringArray arguments;
        juce::String sha512; // empty when the first argument is no file
    };

    RecordingOpener()
    {
        records.createDirectory();
        const auto folder = records.getFullPathName().quoted ('\'');
        script.replaceWithText ("#!/bin/sh\n"
                                "record=$(mktemp " + folder + "/call.XXXXXX) || exit 1\n"
                                "{ sed 's/.*) //' /proc/$$/stat | cut -d ' ' -f 4; printf '%s\\0' \"$@\"; if [ -f \"$1\" ]; then sha512sum < \"$1\" | cut -d ' ' -f 1; fi; } > \"$record\"\n"
                                "mv \"$record\" \"$record.done\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    ~RecordingOpener()
    {
        script.deleteFile();
        records.deleteRecursively();
    }

    RecordingOpener (const RecordingOpener&) = delete;
    RecordingOpener& operator= (const RecordingOpener&) = delete;

    // The calls recorded so far, waiting up to the time-out for at least `expected` of them.
    std::vector<Call> calls (size_t expected = 1, int timeoutMilliseconds = 10000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

        for (;;)
        {
            const auto found = records.findChildFiles (juce::File::findFiles, false, "*.done");

            if (found.size() >= static_cast<int> (expected) || juce::Time::getMillisecondCounter() >= end)
            {
                std::vector<Call> result;

                for (const auto& file : found)
                    result.push_back (read (file));

                return result;
            }

            juce::Thread::sleep (10);
        }
    }

private:
    // The session id on a line of its own; then the arguments, each ending in a zero byte; the digest line,
    // if any, follows the last.
    static Call read (const juce::File& record)
    {
        juce::MemoryBlock bytes;
        record.loadFileAsData (bytes);
        const auto* data = static_cast<const char*> (bytes.getData());
        Call call;
        size_t start = 0;

        while (start < bytes.getSize() && data[start] != '\n')
            ++start;

        call.sessionId = juce::String::fromUTF8 (data, static_cast<int> (start)).getIntValue();
        ++start;

        for (size_t i = start; i < bytes.getSize(); ++i)
        {
            if (data[i] == 0)
            {
                call.arguments.add (juce::String::fromUTF8 (data + start, static_cast<int> (i - start)));
                start = i + 1;
            }
        }

        call.sha512 = juce::String::fromUTF8 (data + start, static_cast<int> (bytes.getSize() - start)).trim();
        return call;
    }

    const juce::File script { VornTest::standInFolder().getChildFile ("xdg-open") };
    const juce::File records { VornTest::testRoot().getChildFile ("xdg-open-calls-" + juce::Uuid().toDashedString()) };
};

// PATH names only an empty folder for as long as it lives, so no opener, stand-in or real, can be found.
class NoOpenerOnPath
{
public:
    NoOpenerOnPath()
    {
        emptyFolder.createDirectory();
        setenv ("PATH", emptyFolder.getFullPathName().toRawUTF8(), 1);
    }

    ~NoOpenerOnPath()
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        emptyFolder.deleteRecursively();
    }

    NoOpenerOnPath (const NoOpenerOnPath&) = delete;
    NoOpenerOnPath& operator= (const NoOpenerOnPath&) = delete;

private:
    const juce::String previousPath { juce::SystemStats::getEnvironmentVariable ("PATH", {}) };
    const juce::File emptyFolder { VornTest::testRoot().getChildFile ("empty-path-" + juce::Uuid().toDashedString()) };
};

} // namespace vorn_update_tests
