#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace zolva
{

// The temporary file of one download, beside the installer it is to become: the installer's name, this
// process's id and a random part, then ".part". It is created exclusively and never through a link, so
// downloads of the same installer by any number of instances each write a file of their own. Deleted when
// destroyed unless it has become the installer.
class InstallerPartFile
{
public:
    InstallerPartFile (const juce::File& installer, int writeBufferBytes);
    ~InstallerPartFile();

    bool openedOk() const { return stream != nullptr; }
    const juce::File& getFile() const { return file; }

    bool write (const void* data, size_t size);

    // Flushes and closes the file; false when anything could not be written.
    bool close();

    // Renames the closed file onto the installer in one step, replacing an earlier one: the installer's
    // name never holds part of a file, and never nothing between two downloads.
    bool becomeInstaller();

    // Deletes this installer's temporary files whose process has ended, as a crashed download leaves them.
    static void removeAbandoned (const juce::File& installer);

private:
    const juce::File installer;
    juce::File file;
    std::FILE* stream = nullptr;
    bool writeFailed = false;
    bool renamed = false;

    JUCE_DECLARE_NON_COPYABLE (InstallerPartFile)
};

} // namespace zolva
