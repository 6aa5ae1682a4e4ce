#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// Hands a file or folder to the desktop's opener as one argument of a program started directly, never
// through a shell (JUCE's own opening on Linux builds a /bin/sh command line from the path), so no
// character of the path means anything but itself. On Linux the opener runs detached, in a session of its
// own, and leaves no zombie. True when the opener could be started.
bool openWithDesktop (const juce::File& fileOrFolder);

// Opens the folder that holds the file in the file manager.
bool revealInFileManager (const juce::File& file);

} // namespace zolva
