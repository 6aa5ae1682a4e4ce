#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// An advisory lock (flock) on the download folder, which every instance of every process shares: a download
// holds it exclusively while it renames its file onto an installer's name, a launch holds it shared from
// checking the installer's digest until the opener has been started, so no other download can swap the file
// in between. Taken in the constructor, waiting as long as needed; released by the destructor, or by the
// kernel when the process dies.
class InstallerFolderLock
{
public:
    enum class Mode
    {
        shared,
        exclusive
    };

    InstallerFolderLock (const juce::File& folder, Mode mode);
    ~InstallerFolderLock();

    bool isHeld() const { return descriptor >= 0; }

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (InstallerFolderLock)
};

// flock (descriptor, operation), taken again when a signal interrupts the wait; true when the lock is held.
bool flockRetrying (int descriptor, int operation);

} // namespace zolva
