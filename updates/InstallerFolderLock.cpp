#include "InstallerFolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zolva
{

InstallerFolderLock::InstallerFolderLock (const juce::File& folder, Mode mode)
{
    const auto fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return;

    const auto operation = mode == Mode::shared ? LOCK_SH : LOCK_EX;
    int locked;

    do
        locked = flock (fd, operation);
    while (locked != 0 && errno == EINTR);

    if (locked == 0)
        descriptor = fd;
    else
        close (fd);
}

InstallerFolderLock::~InstallerFolderLock()
{
    if (descriptor >= 0)
        close (descriptor);
}

} // namespace zolva
