#include "DesktopOpen.h"

namespace zolva
{

bool openWithDesktop (const juce::File& fileOrFolder)
{
   #if JUCE_LINUX || JUCE_BSD
    juce::ChildProcess opener;
    return fileOrFolder.exists() && opener.start (juce::StringArray { "xdg-open", fileOrFolder.getFullPathName() }, 0);
   #else
    return fileOrFolder.startAsProcess();
   #endif
}

bool revealInFileManager (const juce::File& file)
{
    return file.existsAsFile() && openWithDesktop (file.getParentDirectory());
}

} // namespace zolva
