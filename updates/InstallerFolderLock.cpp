#include "InstallerFolderLock.h"

#include "RetryOnInterrupt.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zolva
{

bool flockRetrying (int descriptor, int operation)
{
    return retryOnInterrupt ([=] { return flock (descriptor, operation); }) == 0;
}

InstallerFolderLock::InstallerFolderLock (const juce::File& folder, Mode mode)
{
    const auto fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return;

    if (flockRetrying (fd, mode == Mode::shared ? LOCK_SH : LOCK_EX))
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
