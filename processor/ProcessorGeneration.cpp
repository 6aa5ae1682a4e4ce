/*
 * Generates and mutates whole progressions and keeps the snapshots that step back and forth
 * between them. Generation passes the chords through layout, harmony, voicing and humanizing in
 * that order, then records the result and renders the phrase from it. The progression, the seed
 * and the snapshot list are guarded by engineMutex, which the private helpers expect to be held
 * already, while the user's settings are read from atomics.
 */
#include "VornAudioProcessor.h"

#include "RandomDraws.h"

namespace Vorn
{

namespace
{
    constexpr std::size_t maxSnapshots = 30;
}

GenerationSettings VornAudioProcessor::makeGenerationSettings (std::uint32_t generationSeed) const
{
    GenerationSettings settings;
    settings.key = key.load();
    settings.scale = scale.load();
    settings.mood = mood.load();
    settings.phrasing = phrasing.load();
    settings.spice = spice.load();
    settings.spread = spread.load();
    settings.lengthBars = lengthBars.load();
    settings.bpm = bpm.load();
    settings.seed = generationSeed;
    return settings;
}

std::uint32_t VornAudioProcessor::drawSeed()
{
    const auto drawn = drawNondeterministicSeed();
    // Zero is the request for a fresh draw, so it is replaced and not returned as a seed.
    return drawn != 0 ? drawn : 1337u;
}

void VornAudioProcessor::generateProgression (std::uint32_t requestedSeed)
{
    // Built before locking, so the engine sees requestedSeed itself: 0 lets every stage draw its own.
    const auto settings = makeGenerationSettings (requestedSeed);
    const std::lock_guard<std::mutex> lock (engineMutex);

    // rebuildPhrase passes this seed to the renderer and pushSnapshot stores it, so it has to be
    // set before both.
    seed = requestedSeed != 0 ? requestedSeed : drawSeed();

    // Built on a local vector so the progression changes in one step.
    auto chords = phraseGenerator.layoutPhrase (progression, settings);
    chordGenerator.generateHarmony (chords, settings);
    voicingEngine.voiceChords (chords, settings.spread);
    phraseGenerator.humanizeChords (chords, settings);
    progression = std::move (chords);

    pushSnapshot();
    rebuildPhrase();
}

void VornAudioProcessor::mutateProgression()
{
    const auto settings = makeGenerationSettings (0);
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (progression.empty())
        return;

    seed = drawSeed();
    chordGenerator.mutateHarmony (progression, settings);
    voicingEngine.voiceChords (progression, settings.spread);
    phraseGenerator.humanizeChords (progression, settings);

    pushSnapshot();
    rebuildPhrase();
}

void VornAudioProcessor::pushSnapshot()
{
    if (progression.empty())
        return;

    // A new state discards the ones ahead of the current one: with five snapshots and index 2, the
    // last two go and the new one becomes index 3.
    if (snapshotIndex >= 0 && static_cast<std::size_t> (snapshotIndex) + 1 < snapshots.size())
        snapshots.erase (snapshots.begin() + snapshotIndex + 1, snapshots.end());

    snapshots.push_back ({ progression, lengthBars.load(), seed });

    if (snapshots.size() > maxSnapshots)
        snapshots.erase (snapshots.begin());

    // Computed after the oldest entry may have been dropped, so a full list gives 29.
    snapshotIndex = static_cast<std::int32_t> (snapshots.size()) - 1;
}

void VornAudioProcessor::restoreCurrentSnapshot()
{
    const auto& entry = snapshots[static_cast<std::size_t> (snapshotIndex)];
    progression = entry.chords;
    // The length goes back before the phrase is rendered, because rebuildPhrase takes the loop's
    // length from it. The caller guarantees a valid snapshotIndex.
    lengthBars.exchange (entry.lengthBars);
    seed = entry.seed;
    rebuildPhrase();
}

void VornAudioProcessor::previousSnapshot()
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (snapshotIndex > 0)
    {
        --snapshotIndex;
        restoreCurrentSnapshot();
    }
}

void VornAudioProcessor::nextSnapshot()
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (snapshotIndex >= 0 && static_cast<std::size_t> (snapshotIndex) + 1 < snapshots.size())
    {
        ++snapshotIndex;
        restoreCurrentSnapshot();
    }
}

bool VornAudioProcessor::canGoBack()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    return snapshotIndex > 0;
}

bool VornAudioProcessor::canGoForward()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    return snapshotIndex >= 0 && static_cast<std::size_t> (snapshotIndex) + 1 < snapshots.size();
}

std::int32_t VornAudioProcessor::snapshotPosition()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    // Counts from 1 for display beside snapshotCount; 0 means there is no snapshot yet.
    return snapshotIndex < 0 ? 0 : snapshotIndex + 1;
}

std::int32_t VornAudioProcessor::snapshotCount()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    return static_cast<std::int32_t> (snapshots.size());
}

} // namespace Vorn
