#include "InstallerPartFile.h"

#include "InstallerFileNames.h"
#include "InstallerFolderLock.h"

#include <cerrno>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolva
{
namespace
{
constexpr const char* partExtension = ".part";

juce::String partPrefix (const juce::File& installer)
{
    return installer.getFileName() + ".";
}

juce::String uniquePartName (const juce::File& installer)
{
    std::random_device device;
    const auto token = (static_cast<std::uint64_t> (device()) << 32) ^ device();
    return partPrefix (installer) + juce::String::toHexString (static_cast<juce::int64> (token)) + partExtension;
}

// Whether the descriptor is still the file that the path names, and not one deleted or replaced since it was opened.
bool isFileAtPath (int fd, const juce::File& path)
{
    struct stat opened {}, named {};
    return fstat (fd, &opened) == 0 && lstat (path.getFullPathName().toRawUTF8(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Deletes the file only while holding its lock, so never while its writer lives, and only when the locked file
// is still the one at the path.
void removeIfUnlocked (const juce::File& part)
{
    const auto fd = open (part.getFullPathName().toRawUTF8(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return;

    if (flockRetrying (fd, LOCK_EX | LOCK_NB) && isFileAtPath (fd, part))
        part.deleteFile();

    close (fd);
}
} // namespace

InstallerPartFile::InstallerPartFile (const juce::File& installerFile, int writeBufferBytes) : installer (installerFile)
{
    for (int attempt = 0; attempt < 8 && stream == nullptr; ++attempt)
    {
        const auto candidate = installer.getSiblingFile (uniquePartName (installer));
        const auto fd = open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return;
        }

        if (! flockRetrying (fd, LOCK_EX))
        {
            candidate.deleteFile();
            ::close (fd);
            return;
        }

        // Between its creation and the lock, another download may have taken the new file for an abandoned
        // one and deleted it: then this one starts again under a new name.
        if (! isFileAtPath (fd, candidate))
        {
            ::close (fd);
            continue;
        }

        // The stream writes through a descriptor of its own; this one keeps the lock after the stream is closed.
        const auto streamFd = fcntl (fd, F_DUPFD_CLOEXEC, 0);
        stream = streamFd >= 0 ? fdopen (streamFd, "wb") : nullptr;

        if (stream == nullptr)
        {
            if (streamFd >= 0)
                ::close (streamFd);

            candidate.deleteFile();
            ::close (fd);
            return;
        }

        file = candidate;
        lockDescriptor = fd;
        setvbuf (stream, nullptr, _IOFBF, static_cast<size_t> (writeBufferBytes));
    }
}

InstallerPartFile::~InstallerPartFile()
{
    close();

    if (! renamed && file != juce::File())
        file.deleteFile();

    if (lockDescriptor >= 0)
        ::close (lockDescriptor);
}

bool InstallerPartFile::write (const void* data, size_t size)
{
    const auto ok = stream != nullptr && std::fwrite (data, 1, size, stream) == size;
    writeFailed = writeFailed || ! ok;
    return ok;
}

bool InstallerPartFile::close()
{
    if (stream != nullptr)
    {
        writeFailed = std::fclose (stream) != 0 || writeFailed;
        stream = nullptr;
    }

    return ! writeFailed;
}

bool InstallerPartFile::becomeInstaller (bool verified)
{
    if (! close() || file == juce::File())
        return false;

    const auto target = verified ? installer : unverifiedInstallerFile (installer);
    const InstallerFolderLock lock (installer.getParentDirectory(), InstallerFolderLock::Mode::exclusive);
    renamed = lock.isHeld() && std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    return renamed;
}

void InstallerPartFile::removeAbandoned (const juce::File& installerFile)
{
    const auto prefix = partPrefix (installerFile);

    for (const auto& entry : juce::RangedDirectoryIterator (installerFile.getParentDirectory(), false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();

        if (name.startsWith (prefix) && name.endsWith (partExtension))
            removeIfUnlocked (entry.getFile());
    }
}

} // namespace zolva
