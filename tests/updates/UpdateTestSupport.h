#pragma once

// Shared pieces of the update tests: the loopback server and message pumping.

#include "MessageLoop.h"
#include "TestHome.h"
#include "UpdateManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn_update_tests
{

// A new folder of its own in the temporary folder; parallel test processes never share one.
inline juce::File freshTemporaryFolder (const juce::String& prefix)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile (prefix + "-" + juce::Uuid().toDashedString());
    folder.createDirectory();
    return folder;
}

// The loopback server (UpdateTestServer.py), serving the files written into its folder.
class LoopbackServer
{
public:
    LoopbackServer() : folder (freshTemporaryFolder ("vorn-update-server"))
    {
        started = process.start (juce::StringArray { "/usr/bin/python3", VORN_UPDATE_TEST_SERVER, folder.getFullPathName() }, 0);
        const auto portFile = folder.getChildFile ("port");

        for (int i = 0; i < 1000 && started && ! portFile.existsAsFile(); ++i)
            juce::Thread::sleep (10);

        port = portFile.loadFileAsString().getIntValue();
    }

    ~LoopbackServer()
    {
        process.kill();
        folder.deleteRecursively();
    }

    bool isRunning() const { return started && port > 0; }

    juce::String url (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }

    void serve (const juce::String& name, const juce::MemoryBlock& body) const { folder.getChildFile (name).replaceWithData (body.getData(), body.getSize()); }
    void serve (const juce::String& name, const juce::String& text) const { folder.getChildFile (name).replaceWithText (text, false, false, "\n"); }

    juce::StringArray requests() const
    {
        juce::StringArray lines;
        folder.getChildFile ("requests.log").readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

    juce::File folder;

private:
    juce::ChildProcess process;
    bool started = false;
    int port = 0;
};

// Endpoints on the loopback server: the service answers with the file `manifestName`.
inline zolva::UpdateEndpoints endpointsServing (const LoopbackServer& server, const juce::String& manifestName,
                                                const juce::String& defaultInstallerName = "default-installer.exe")
{
    return { server.url ("/file/" + manifestName), server.url ("/"), server.url ("/file/" + defaultInstallerName) };
}

// Loopback transfers and checks get a longer time than window events.
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    return VornTest::pumpUntil (done, timeoutMs);
}

// Made before a download starts: tells when that download has ended and its thread is gone, so that its
// result is posted to the message thread but not yet delivered. Threads have no names to tell them apart
// by (JUCE's longer names are refused by the kernel), so it waits for every thread started since.
class DownloadThreadWatch
{
public:
    bool waitForPostedResult (const zolva::UpdateManager& manager, int timeoutMs = 20000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        while (manager.downloadInProgress.load() || ! threadsStartedSince().isEmpty())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

private:
    static juce::StringArray threadIds()
    {
        juce::StringArray ids;

        for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
            ids.add (task.getFile().getFileName());

        return ids;
    }

    juce::StringArray threadsStartedSince() const
    {
        juce::StringArray started;

        for (const auto& id : threadIds())
            if (! before.contains (id))
                started.add (id);

        return started;
    }

    const juce::StringArray before = threadIds();
};

inline juce::MemoryBlock patternBytes (size_t size)
{
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        static_cast<juce::uint8*> (block.getData())[i] = static_cast<juce::uint8> ((i * 131u + 7u) % 251u);

    return block;
}

} // namespace vorn_update_tests
