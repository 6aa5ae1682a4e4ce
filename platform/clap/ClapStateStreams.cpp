/*
 * Moves a whole state block through CLAP's streams, which may transfer fewer bytes than asked.
 * Both functions loop until everything has passed or the stream fails, and report which it was.
 */
#include "ClapStateStreams.h"

namespace Vorn::clap
{
namespace
{

// The saved state is a few kilobytes; a stream that runs on far beyond that is broken.
constexpr size_t largestState = 64 * 1024 * 1024;

} // namespace

bool writeAll (const clap_ostream* stream, const juce::MemoryBlock& data)
{
    if (stream == nullptr || stream->write == nullptr)
        return false;

    const auto* bytes = static_cast<const char*> (data.getData());
    size_t written = 0;

    while (written < data.getSize())
    {
        const auto remaining = (uint64_t) (data.getSize() - written);
        const auto result = stream->write (stream, bytes + written, remaining);

        // Zero counts as failure, or a stream that accepts nothing would loop forever. A stream
        // claiming more than it was offered is refused as well.
        if (result <= 0 || (uint64_t) result > remaining)
            return false;

        written += (size_t) result;
    }

    return true;
}

bool readAll (const clap_istream* stream, juce::MemoryBlock& destination)
{
    destination.reset();

    if (stream == nullptr || stream->read == nullptr)
        return false;

    char chunk[4096];

    for (;;)
    {
        const auto result = stream->read (stream, chunk, sizeof (chunk));

        if (result == 0)
            return true;

        // The size is checked before appending, so the block never grows past the limit, and a
        // failed read leaves it empty.
        if (result < 0 || (uint64_t) result > sizeof (chunk) || destination.getSize() + (size_t) result > largestState)
        {
            destination.reset();
            return false;
        }

        destination.append (chunk, (size_t) result);
    }
}

} // namespace Vorn::clap
