#pragma once

#include "VornAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Vorn
{

// What one processBlock call knows about its own block while it holds engineMutex.
struct VornAudioProcessor::BlockContext
{
    juce::MidiBuffer generated; // everything this block sends, merged into the host's buffer at the end
    int numSamples = 0;
    double beatsPerSample = 0.0;
    double loopBeats = 0.0;
    std::int32_t localRecordState = recordIdle; // the recorder's state as this block sees it
    int recordStartSample = -1;            // the sample where recording began in this block, else -1
    int previewOnSample[128];              // per pitch, the sample of this block's latest preview note-on, else -1

    BlockContext() { std::fill (std::begin (previewOnSample), std::end (previewOnSample), -1); }

    double blockBeats() const { return numSamples * beatsPerSample; }

    // 0 when negative (or not a number), at most the block's last sample.
    int clampedOffset (double sample) const
    {
        if (! (sample > 0.0))
            return 0;

        return static_cast<int> (std::min (sample, static_cast<double> (std::max (numSamples - 1, 0))));
    }

    // The sample a distance in beats from the block start falls on, rounded halves away from zero.
    double samplesFor (double beats) const { return std::round (beats / beatsPerSample); }
};

} // namespace Vorn
