#include "InstallerPartFile.h"

#include <cerrno>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <signal.h>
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
    return partPrefix (installer) + juce::String (static_cast<int> (getpid())) + "-"
         + juce::String::toHexString (static_cast<juce::int64> (token)) + partExtension;
}

bool processHasEnded (int pid)
{
    return pid > 0 && pid != static_cast<int> (getpid()) && kill (pid, 0) != 0 && errno == ESRCH;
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

        file = candidate;
        stream = fdopen (fd, "wb");

        if (stream == nullptr)
        {
            ::close (fd);
            file.deleteFile();
            file = juce::File();
            return;
        }

        setvbuf (stream, nullptr, _IOFBF, static_cast<size_t> (writeBufferBytes));
    }
}

InstallerPartFile::~InstallerPartFile()
{
    close();

    if (! renamed && file != juce::File())
        file.deleteFile();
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

bool InstallerPartFile::becomeInstaller()
{
    renamed = close() && file != juce::File()
           && std::rename (file.getFullPathName().toRawUTF8(), installer.getFullPathName().toRawUTF8()) == 0;
    return renamed;
}

void InstallerPartFile::removeAbandoned (const juce::File& installerFile)
{
    const auto prefix = partPrefix (installerFile);

    for (const auto& entry : juce::RangedDirectoryIterator (installerFile.getParentDirectory(), false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();

        if (! name.startsWith (prefix) || ! name.endsWith (partExtension))
            continue;

        const auto owner = name.substring (prefix.length()).upToFirstOccurrenceOf ("-", false, false);

        if (owner.containsOnly ("0123456789") && processHasEnded (owner.getIntValue()))
            entry.getFile().deleteFile();
    }
}

} // namespace zolva
