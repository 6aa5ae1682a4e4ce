#pragma once

// Advisory file locks (flock) as other processes hold them, and a look at who waits for one.

#include <juce_core/juce_core.h>

#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn_update_tests
{

// Holds an exclusive lock on a file for as long as it lives, as a download in another process, whatever its
// process id namespace, holds one on its temporary file. Its own open file, so it conflicts with every other
// descriptor of the file, in this process too.
class HeldFileLock
{
public:
    explicit HeldFileLock (const juce::File& file)
        : descriptor (open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC))
    {
        held = descriptor >= 0 && flock (descriptor, LOCK_EX | LOCK_NB) == 0;
    }

    ~HeldFileLock()
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    HeldFileLock (const HeldFileLock&) = delete;
    HeldFileLock& operator= (const HeldFileLock&) = delete;

    bool isHeld() const { return held; }

private:
    const int descriptor;
    bool held = false;
};

// Whether some process or thread is blocked waiting for a flock on the file or folder, as /proc/locks lists it:
// the waiting requests are the lines with "->", ending in device:inode and the locked range.
inline bool someoneWaitsToLock (const juce::File& file)
{
    struct stat status {};

    if (stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return false;

    const auto inode = ":" + std::to_string (status.st_ino) + " ";
    std::ifstream locks ("/proc/locks");

    for (std::string line; std::getline (locks, line);)
        if (line.find ("->") != std::string::npos && line.find ("FLOCK") != std::string::npos && line.find (inode) != std::string::npos)
            return true;

    return false;
}

} // namespace vorn_update_tests
