#include "StateFileIO.h"

#include "JsonValues.h"
#include "RetryOnInterrupt.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolva
{
namespace
{
// Unique among the writers of every process: a random token per process and a counter within it.
juce::String uniqueSuffix()
{
    static const auto processToken = [] {
        std::random_device device;
        return juce::String::toHexString (static_cast<juce::int64> (
            (static_cast<std::uint64_t> (device()) << 32) ^ device()));
    }();
    static std::atomic<std::uint64_t> counter { 0 };
    return processToken + "-" + juce::String (static_cast<juce::int64> (++counter));
}

juce::String temporaryPrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".";
}

// The prefix, then the writer's hexadecimal token, "-", its decimal counter and ".tmp": exactly the names
// that uniqueSuffix gives. Compared as bytes: a name in the folder need not be UTF-8.
bool isTemporaryName (const std::string& name, const std::string& prefix)
{
    const std::string extension = ".tmp";

    if (name.size() <= prefix.size() + extension.size() || name.compare (0, prefix.size(), prefix) != 0
        || name.compare (name.size() - extension.size(), extension.size(), extension) != 0)
        return false;

    const auto suffix = name.substr (prefix.size(), name.size() - prefix.size() - extension.size());
    const auto dash = suffix.find ('-');
    return dash != std::string::npos && dash > 0 && dash + 1 < suffix.size()
           && suffix.find_first_not_of ("0123456789abcdef") == dash
           && suffix.find_first_not_of ("0123456789", dash + 1) == std::string::npos;
}

// A writer killed between writing and renaming leaves its temporary file behind. A live writer renames
// within moments of creating it, so one untouched for this long has no writer left.
constexpr auto abandonedAfter = std::chrono::minutes (10);

void removeAbandonedTemporaries (const juce::File& target)
{
    namespace fs = std::filesystem;
    const auto prefix = temporaryPrefix (target).toStdString();
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;

    for (fs::directory_iterator entry (target.getParentDirectory().getFullPathName().toStdString(), error), end;
         ! error && entry != end; entry.increment (error))
    {
        const auto& path = entry->path();
        std::error_code fileError;

        if (! isTemporaryName (path.filename().string(), prefix)
            || ! fs::is_regular_file (fs::symlink_status (path, fileError)))
            continue;

        const auto written = fs::last_write_time (path, fileError);

        if (! fileError && now - written > abandonedAfter)
            fs::remove (path, fileError);
    }
}

// The bytes up to the end of the file, or nothing when a read fails or more than maximumBytes arrive.
std::string readUpTo (int fd, size_t maximumBytes)
{
    std::string bytes (maximumBytes + 1, '\0');
    size_t filled = 0;

    while (filled < bytes.size())
    {
        const auto got = retryOnInterrupt ([&] { return ::read (fd, bytes.data() + filled, bytes.size() - filled); });

        if (got < 0)
            return {};

        if (got == 0)
            break;

        filled += static_cast<size_t> (got);
    }

    if (filled > maximumBytes)
        return {};

    bytes.resize (filled);
    return bytes;
}

// Opened without waiting (an ordinary open of a FIFO waits for a writer) and looked at before a byte is
// read; the read still stops past the limit, as the file may grow after the look.
std::string readSmallRegularFile (const char* path, size_t maximumBytes)
{
    const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return {};

    struct stat status {};
    std::string bytes;

    if (::fstat (fd, &status) == 0 && S_ISREG (status.st_mode)
        && static_cast<std::uintmax_t> (status.st_size) <= maximumBytes)
        bytes = readUpTo (fd, maximumBytes);

    ::close (fd);
    return bytes;
}
} // namespace

bool replaceFileAtomically (const juce::File& target, const juce::String& text)
{
    removeAbandonedTemporaries (target);
    const auto temporary = target.getSiblingFile (temporaryPrefix (target) + uniqueSuffix() + ".tmp");
    bool written = false;

    {
        juce::FileOutputStream out (temporary);

        if (out.openedOk())
        {
            written = out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    std::error_code error;

    if (written)
        std::filesystem::rename (temporary.getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);

    if (! written || error)
    {
        temporary.deleteFile();
        return false;
    }

    return true;
}

juce::String readWholeFile (const juce::File& file)
{
    const auto bytes = readSmallRegularFile (file.getFullPathName().toRawUTF8(), maximumStateFileBytes);
    const auto text = utf8Text (bytes.data(), bytes.size());
    return text.startsWithChar (juce::juce_wchar (0xfeff)) ? text.substring (1) : text;
}

} // namespace zolva
