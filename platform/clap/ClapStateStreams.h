#pragma once

#include "ClapAbi.h"

#include <juce_core/juce_core.h>

namespace Vorn::clap
{

// Writes all of `data` to the host's stream, however few bytes each write takes. False when the stream
// reports an error or stops taking bytes.
bool writeAll (const clap_ostream* stream, const juce::MemoryBlock& data);

// Reads the host's stream to its end into `destination`, however few bytes each read gives. False when the
// stream reports an error or holds more than a state can sensibly be; `destination` is then left empty.
bool readAll (const clap_istream* stream, juce::MemoryBlock& destination);

} // namespace Vorn::clap
