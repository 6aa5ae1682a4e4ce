#include "StateFileIO.h"

#include "JsonValues.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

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
} // namespace

bool replaceFileAtomically (const juce::File& target, const juce::String& text)
{
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + "." + uniqueSuffix() + ".tmp");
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
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto text = utf8Text (bytes.data(), bytes.size());
    return text.startsWithChar (juce::juce_wchar (0xfeff)) ? text.substring (1) : text;
}

} // namespace zolva
