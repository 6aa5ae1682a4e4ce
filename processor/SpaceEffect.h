#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Vorn
{

// Placeholder until the SPACE effect lands.
class SpaceEffect
{
public:
    void prepare (double, int) {}
    void reset() {}
    void setAmount (float) {}
    void process (juce::AudioBuffer<float>&) {}
};

} // namespace Vorn
