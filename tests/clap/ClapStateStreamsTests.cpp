/*
 * Pushes byte blocks through writeAll and readAll over in-memory CLAP streams that can be slow,
 * failing or dishonest. Both stream callbacks work on one shared byte vector: the output side
 * appends to it and the input side reads on from readPosition. A test sets the limits first, then
 * makes the call and compares the result with the patterned block it started from.
 */
#include "ClapStateStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Vorn::clap;

namespace
{

// A memory stream that moves at most `chunk` bytes a call, returns `stallResult` once `stallAfter` bytes are
// through, and counts its calls.
struct MemoryStreams
{
    std::vector<char> bytes;
    size_t readPosition = 0;
    uint64_t chunk = UINT64_MAX;
    size_t stallAfter = SIZE_MAX;
    int64_t stallResult = -1;
    int64_t overclaim = 0;
    int calls = 0;

    // The context is this object's own address, so a copied or moved MemoryStreams would still
    // work on the original's bytes. Keep it where it was made.
    clap_ostream out { this, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<MemoryStreams*> (s->ctx);
        ++self.calls;

        // The limit is tested before a transfer, not within one. With chunk 100 and stallAfter
        // 500, five full writes pass and the sixth gets stallResult.
        if (self.bytes.size() >= self.stallAfter)
            return self.stallResult;

        const auto count = std::min (size, self.chunk);
        self.bytes.insert (self.bytes.end(), static_cast<const char*> (data), static_cast<const char*> (data) + count);
        return (int64_t) count + self.overclaim;
    } };

    clap_istream in { this, [] (const clap_istream* s, void* data, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<MemoryStreams*> (s->ctx);
        ++self.calls;

        if (self.readPosition >= self.stallAfter)
            return self.stallResult;

        // Once the bytes are used up this is 0, and the 0 returned below is how a CLAP stream
        // tells its reader that the end is reached.
        const auto count = std::min ({ size, self.chunk, (uint64_t) (self.bytes.size() - self.readPosition) });
        std::memcpy (data, self.bytes.data() + self.readPosition, count);
        self.readPosition += count;
        return (int64_t) count + self.overclaim;
    } };
};

juce::MemoryBlock blockOf (size_t size)
{
    juce::MemoryBlock block (size);

    // The values run 3, 10, 17 and so on, and repeat after 256 bytes, so a piece lost or put in
    // the wrong place shows up in the comparison.
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (i * 7 + 3);

    return block;
}

} // namespace

TEST (ClapStateStreams, WritesEverythingThroughShortWrites)
{
    for (const uint64_t chunk : { (uint64_t) 1, (uint64_t) 3, (uint64_t) 4096, UINT64_MAX })
    {
        const auto data = blockOf (10000);
        MemoryStreams streams;
        streams.chunk = chunk;

        ASSERT_TRUE (writeAll (&streams.out, data)) << chunk;
        EXPECT_EQ (juce::MemoryBlock (streams.bytes.data(), streams.bytes.size()), data) << chunk;
    }
}

TEST (ClapStateStreams, AnEmptyStateNeedsNoWrite)
{
    MemoryStreams streams;
    EXPECT_TRUE (writeAll (&streams.out, {}));
    EXPECT_EQ (streams.calls, 0);
}

TEST (ClapStateStreams, WriteFailsWhenTheStreamErrsStallsOrOverclaims)
{
    struct Case { size_t stallAfter; int64_t stallResult; int64_t overclaim; };

    // An error at once, an error after 500 bytes, no progress after 500 bytes, and a claim one
    // byte too high. If the last stream is offered all that remains, nine calls claim 909 bytes
    // and the tenth, offered 91, claims 92.
    for (const auto& c : { Case { 0, -1, 0 }, Case { 500, -1, 0 }, Case { 500, 0, 0 }, Case { SIZE_MAX, 0, 1 } })
    {
        MemoryStreams streams;
        streams.chunk = 100;
        streams.stallAfter = c.stallAfter;
        streams.stallResult = c.stallResult;
        streams.overclaim = c.overclaim;

        EXPECT_FALSE (writeAll (&streams.out, blockOf (1000))) << c.stallAfter << " " << c.stallResult;
    }
}

TEST (ClapStateStreams, ReadsToTheEndThroughShortReads)
{
    for (const uint64_t chunk : { (uint64_t) 1, (uint64_t) 5, (uint64_t) 4096, UINT64_MAX })
    {
        const auto data = blockOf (9000);
        MemoryStreams streams;
        streams.bytes.assign (data.begin(), data.end());
        streams.chunk = chunk;

        juce::MemoryBlock read;
        ASSERT_TRUE (readAll (&streams.in, read)) << chunk;
        EXPECT_EQ (read, data) << chunk;
    }
}

TEST (ClapStateStreams, AReadErrorPartWayLeavesNothing)
{
    MemoryStreams streams;
    const auto data = blockOf (9000);
    streams.bytes.assign (data.begin(), data.end());
    streams.chunk = 100;
    streams.stallAfter = 4500;

    // Filled beforehand so that the size check below also proves that old content is dropped on
    // failure.
    juce::MemoryBlock read = blockOf (10);
    EXPECT_FALSE (readAll (&streams.in, read));
    EXPECT_EQ (read.getSize(), 0u);
}

TEST (ClapStateStreams, AStreamThatClaimsMoreThanItWasAskedForIsBroken)
{
    MemoryStreams streams;
    streams.bytes.assign (100, 'x');
    // The answer is 5000 higher than the number of bytes copied, even at the end, where 0 would be
    // due.
    streams.overclaim = 5000;

    juce::MemoryBlock read;
    EXPECT_FALSE (readAll (&streams.in, read));
}

TEST (ClapStateStreams, AStreamThatNeverEndsIsCutOff)
{
    // Answers each request in full and so has no end. The reader needs a limit of its own; without
    // one this test would use up memory instead of failing.
    clap_istream endless { nullptr, [] (const clap_istream*, void* data, uint64_t size) -> int64_t
    {
        std::memset (data, 0, size);
        return (int64_t) size;
    } };

    juce::MemoryBlock read;
    EXPECT_FALSE (readAll (&endless, read));
    EXPECT_EQ (read.getSize(), 0u);
}

TEST (ClapStateStreams, MissingStreamsFail)
{
    juce::MemoryBlock read;
    const clap_ostream noWrite { nullptr, nullptr };
    const clap_istream noRead { nullptr, nullptr };

    EXPECT_FALSE (writeAll (nullptr, blockOf (1)));
    EXPECT_FALSE (writeAll (&noWrite, blockOf (1)));
    EXPECT_FALSE (readAll (nullptr, read));
    EXPECT_FALSE (readAll (&noRead, read));
}
