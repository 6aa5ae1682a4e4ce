#include "DesktopOpen.h"

#include "RetryOnInterrupt.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace zolva
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// The program's path as execvp would find it on PATH; resolved before the fork, because only
// async-signal-safe calls may run between a fork and an exec in a process with other threads.
juce::File findOnPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (program);

        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

// In a forked child: hands errno to the parent through the pipe and ends.
[[noreturn]] void failInChild (int pipeEnd)
{
    const auto error = errno;

    if (write (pipeEnd, &error, sizeof (error)) < 0)
        _exit (126);

    _exit (127);
}

// Starts the program with one argument in a session of its own, detached by a double fork: the
// intermediate child is reaped here at once and the program is adopted by init, so no zombie stays
// behind and nothing of this call outlives it. The program shares neither the host's process group nor
// its terminal's signals. True once the program's exec has succeeded.
bool startDetached (const juce::File& program, const juce::String& argument)
{
    const auto programPath = program.getFullPathName();
    char* const argv[] = { const_cast<char*> (programPath.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()), nullptr };
    int execFailure[2];

    if (pipe2 (execFailure, O_CLOEXEC) != 0)
        return false;

    const auto child = fork();

    if (child == 0)
    {
        close (execFailure[0]);
        setsid();
        const auto grandchild = fork();

        if (grandchild < 0)
            failInChild (execFailure[1]);

        if (grandchild > 0)
            _exit (0);

        execv (argv[0], argv);
        failInChild (execFailure[1]);
    }

    close (execFailure[1]);
    int error = 0;
    ssize_t failureBytes = -1;

    if (child > 0)
    {
        retryOnInterrupt ([child] { return waitpid (child, nullptr, 0); });
        // Every write end closes at the exec or at an exit, so this read ends as soon as the program runs.
        failureBytes = retryOnInterrupt ([&] { return read (execFailure[0], &error, sizeof (error)); });
    }

    close (execFailure[0]);
    return failureBytes == 0;
}
#endif
} // namespace

bool openWithDesktop (const juce::File& fileOrFolder)
{
    if (! fileOrFolder.exists())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    const auto opener = findOnPath ("xdg-open");
    return opener != juce::File() && startDetached (opener, fileOrFolder.getFullPathName());
   #else
    return fileOrFolder.startAsProcess();
   #endif
}

bool revealInFileManager (const juce::File& file)
{
    return file.existsAsFile() && openWithDesktop (file.getParentDirectory());
}

} // namespace zolva
