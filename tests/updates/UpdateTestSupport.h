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

// Whether a thread of this process bears the name, as the kernel keeps it (15 characters at most).
inline bool threadRuns (const juce::String& name)
{
    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        if (task.getFile().getChildFile ("comm").loadFileAsString().trim() == name.substring (0, 15))
            return true;

    return false;
}

// Waits without running the message loop until the download has ended and its thread is gone: its result
// is then posted to the message thread but not yet delivered.
inline bool waitForPostedDownloadResult (const zolva::UpdateManager& manager, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (manager.downloadInProgress.load() || threadRuns ("ZolvaUpdateDownloader"))
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

inline juce::MemoryBlock patternBytes (size_t size)
{
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        static_cast<juce::uint8*> (block.getData())[i] = static_cast<juce::uint8> ((i * 131u + 7u) % 251u);

    return block;
}

} // namespace vorn_update_tests
