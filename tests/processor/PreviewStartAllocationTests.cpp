#include "AllocationCounter.h"
#include "ProcessorBlockContext.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

using namespace Vorn;
using namespace VornTest;

// A preview starting on the audio thread finds its room reserved, even for the largest chord that the
// voicing engine makes: a bass and four upper voices.
TEST (PreviewStart, TheLargestChordAllocatesNothing)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    usePlainSustainStyle (processor);
    setVoicing (processor, 0, { { 36, 90, 0.0, true }, { 60, 80, 0.0, false }, { 64, 80, 0.01, false },
                                { 67, 80, 0.02, false }, { 71, 80, 0.03, false } });
    processor.startChordAudition (0);

    VornAudioProcessor::BlockContext block;
    block.numSamples = 512;
    block.beatsPerSample = 92.0 / 60.0 / 48000.0;
    block.generated.ensureSize (4096); // the block's own MIDI buffer may grow; it is not what this measures

    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    const CountAllocations allocations;
    processor.playPreviewNotes (block);
    EXPECT_EQ (allocations.count(), 0);
    EXPECT_EQ (processor.previewSounding.size(), 5u);
}
