#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace zolva
{

// The SHA-512 digest of a block as 128 lower-case hexadecimal digits.
juce::String sha512Hex (const void* data, std::size_t size);

} // namespace zolva
