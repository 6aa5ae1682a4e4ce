#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace zolva
{

// A SHA-512 digest fed piece by piece, so that a large download need not be held in memory to be checked.
class Sha512
{
public:
    Sha512();
    ~Sha512();

    void update (const void* data, std::size_t size);

    // The digest of everything fed so far as 128 lower-case hexadecimal digits; call once.
    juce::String finishHex();

private:
    struct Context;
    std::unique_ptr<Context> context;

    JUCE_DECLARE_NON_COPYABLE (Sha512)
};

// The SHA-512 digest of a block as 128 lower-case hexadecimal digits.
juce::String sha512Hex (const void* data, std::size_t size);

// The SHA-512 digest of the file's contents as they are on disk now; empty when it cannot be read through.
juce::String sha512HexOfFile (const juce::File& file);

} // namespace zolva
