#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace zolva
{

// The temporary file of one download, beside the installer it is to become: the installer's name, a random
// part, then ".part". It is created exclusively and never through a link, so downloads of the same installer
// by any number of instances each write a file of their own, and its writer holds an advisory lock (flock) on
// it for as long as the file is in use: the kernel drops that lock when the process dies, whatever process id
// namespace it ran in, and that is how a file left by a crashed download is told apart. Deleted when destroyed
// unless it has become the installer.
class InstallerPartFile
{
public:
    InstallerPartFile (const juce::File& installer, int writeBufferBytes);
    ~InstallerPartFile();

    bool openedOk() const { return stream != nullptr; }
    const juce::File& getFile() const { return file; }

    bool write (const void* data, size_t size);

    // Flushes and closes the file for writing, keeping its lock; false when anything could not be written.
    bool close();

    // Renames the closed file in one step onto the installer, replacing an earlier one, so the name never holds
    // part of a file. A download that could not be verified goes to a name of its own instead
    // (unverifiedInstallerFile), so that it never replaces a verified installer.
    bool becomeInstaller (bool verified);

    // Deletes this installer's temporary files that nobody holds locked, as a crashed download leaves them.
    static void removeAbandoned (const juce::File& installer);

private:
    const juce::File installer;
    juce::File file;
    int lockDescriptor = -1;
    std::FILE* stream = nullptr;
    bool writeFailed = false;
    bool renamed = false;

    JUCE_DECLARE_NON_COPYABLE (InstallerPartFile)
};

} // namespace zolva
