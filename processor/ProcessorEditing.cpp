/*
 * Edits the chords of the progression in place and hands out copies of the results. An edit takes
 * engineMutex, checks its slot under the lock, changes the vector and then brings the voicing, the
 * rendered phrase and the snapshots up to date as far as the change calls for it. Start beats,
 * lengths and indexes have to agree with the order of the vector afterwards, since playback finds
 * chords by them.
 */
#include "VornAudioProcessor.h"

#include "Scales.h"

#include <cmath>

namespace Vorn
{

namespace
{
    // Halves round away from zero: 1.25 becomes 2.5, then 3, and gives 1.5.
    double snapToHalfBeat (double beat) { return std::round (2.0 * beat) / 2.0; }

    bool startsOffBeat (double startBeat) { return std::abs (std::fmod (startBeat, 1.0)) > 0.01; }

    void renumber (std::vector<Chord>& chords)
    {
        for (std::size_t i = 0; i < chords.size(); ++i)
            chords[i].index = static_cast<std::int32_t> (i);
    }
}

bool VornAudioProcessor::isSlot (int slot) const
{
    return slot >= 0 && static_cast<std::size_t> (slot) < progression.size();
}

// Needs engineMutex held by the caller. A slot outside the progression, such as -1, empties no
// chord, but the whole progression still goes through voicing and humanizing and the phrase is
// rendered again.
void VornAudioProcessor::revoiceChord (int slot)
{
    const auto settings = makeGenerationSettings (0);

    if (progression.empty())
        return;

    renumber (progression);

    // An emptied slot is voiced anew even when it is locked.
    if (isSlot (slot))
        progression[static_cast<std::size_t> (slot)].notes.clear();

    voicingEngine.voiceChords (progression, settings.spread);
    phraseGenerator.humanizeChords (progression, settings);
    rebuildPhrase();
}

// The slot must be valid and engineMutex held. It copies the notes, so it has to come after
// revoiceChord; the next block starts them.
void VornAudioProcessor::previewSlot (int slot)
{
    previewNotes = progression[static_cast<std::size_t> (slot)].notes;
    previewStartRequested = true;
    currentChordIndex.exchange (slot);
}

void VornAudioProcessor::toggleChordLock (int slot)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (isSlot (slot))
    {
        auto& chord = progression[static_cast<std::size_t> (slot)];
        // The lock changes no sound, so nothing is rendered or recorded here; the next snapshot
        // carries it.
        chord.locked = ! chord.locked;
    }
}

void VornAudioProcessor::rerollChordAt (int slot)
{
    const auto settings = makeGenerationSettings (0);
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (! isSlot (slot))
        return;

    chordGenerator.rerollChord (progression, slot, settings);
    revoiceChord (slot);
    pushSnapshot();
    previewSlot (slot);
}

void VornAudioProcessor::replaceChord (int slot, ChordSpec spec, bool lock)
{
    const std::lock_guard<std::mutex> guard (engineMutex);

    if (! isSlot (slot))
        return;

    auto& chord = progression[static_cast<std::size_t> (slot)];
    // The new spec goes in even when the slot is locked, and a false lock argument leaves an
    // existing lock in place.
    chord.spec = spec;

    if (lock)
        chord.locked = true;

    revoiceChord (slot);
    pushSnapshot();
    previewSlot (slot);
}

void VornAudioProcessor::splitChord (int slot)
{
    const auto settings = makeGenerationSettings (0);
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (! isSlot (slot))
        return;

    const auto position = static_cast<std::size_t> (slot);
    const double length = progression[position].lengthBeats;

    if (length < 1.0)
        return;

    // Rounding the length first keeps the cut on a half beat: 3 splits into 1.5 and 1.5, and 2.5
    // into 1.5 and 1.
    double first = std::round (length) / 2.0;

    if (first > length - 0.5)
        first = length - 0.5;
    else if (first < 0.5)
        first = 0.5;

    progression[position].lengthBeats = first;

    // The second half is a copy and takes over whatever is not reset below. Slots are reached by
    // index here because the insert may move the vector's storage.
    auto second = progression[position];
    second.startBeat += first;
    second.lengthBeats = length - first;
    second.locked = false;
    second.offBeat = startsOffBeat (second.startBeat);
    second.notes.clear();
    progression.insert (progression.begin() + slot + 1, std::move (second));

    chordGenerator.rerollChord (progression, slot + 1, settings);
    revoiceChord (slot + 1);
    pushSnapshot();
}

void VornAudioProcessor::mergeChord (int slot)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (progression.size() < 2 || ! isSlot (slot))
        return;

    const auto position = static_cast<std::size_t> (slot);
    const double length = progression[position].lengthBeats;

    // The first slot has no left neighbour, so the second chord grows backwards over it: lengths 2
    // and 4 become one chord of 6 at the old start.
    if (slot == 0)
    {
        auto& next = progression[1];
        next.startBeat = progression[0].startBeat;
        next.lengthBeats += length;
        next.offBeat = false;
    }
    else
    {
        progression[position - 1].lengthBeats += length;
    }

    progression.erase (progression.begin() + slot);
    renumber (progression);

    pushSnapshot();
    rebuildPhrase();
}

void VornAudioProcessor::moveChord (int from, int to)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    const int size = static_cast<int> (progression.size());

    if (size < 2 || ! isSlot (from))
        return;

    const int target = juce::jlimit (0, size, to);

    // The target names a gap between chords, and the gaps on either side of the moved chord leave
    // it where it is.
    if (target == from || target == from + 1)
        return;

    // Removing the chord shifts later gaps down by one: moving slot 0 to gap 3 inserts it at index
    // 2.
    const int moved = target <= from ? target : target - 1;
    auto chord = progression[static_cast<std::size_t> (from)];
    progression.erase (progression.begin() + from);
    progression.insert (progression.begin() + moved, std::move (chord));

    double start = 0.0;

    for (std::size_t i = 0; i < progression.size(); ++i)
    {
        auto& slotChord = progression[i];
        slotChord.index = static_cast<std::int32_t> (i);
        slotChord.startBeat = start;
        slotChord.offBeat = i != 0 && startsOffBeat (start);
        start += slotChord.lengthBeats;
    }

    // A locked chord keeps its notes; an unlocked one is voiced anew for its new neighbours.
    revoiceChord (progression[static_cast<std::size_t> (moved)].locked ? -1 : moved);
    pushSnapshot();
}

void VornAudioProcessor::moveBoundary (int slot, double beat)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    // The last chord has no boundary on its right. NaN is refused here because it would pass both
    // range tests below.
    if (slot < 0 || static_cast<std::size_t> (slot) + 1 >= progression.size() || std::isnan (beat))
        return;

    auto& left = progression[static_cast<std::size_t> (slot)];
    auto& right = progression[static_cast<std::size_t> (slot) + 1];
    const double a = left.startBeat;
    // The outer edges of the pair stay put, so no other chord has to move.
    const double b = right.endBeat();

    if (b - a < 1.0)
        return;

    // For a pair from 0 to 4, beat 3.9 snaps to 4 and is then held back to 3.5, leaving half a
    // beat on the right.
    double edge = snapToHalfBeat (beat);

    if (edge > b - 0.5)
        edge = b - 0.5;
    else if (edge < a + 0.5)
        edge = a + 0.5;

    // Rendering again would also silence every sounding note, so a drag within the same half beat
    // stops here.
    if (std::abs (edge - right.startBeat) < 0.0001)
        return;

    left.lengthBeats = edge - a;
    right.startBeat = edge;
    right.lengthBeats = b - edge;
    right.offBeat = startsOffBeat (edge);

    // Not a snapshot: an edge drag calls this for every mouse move; the next push records the result.
    rebuildPhrase();
}

std::vector<Chord> VornAudioProcessor::copyProgression()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    return progression;
}

std::vector<PhraseNote> VornAudioProcessor::copyPhraseNotes()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    return phraseNotes;
}

std::vector<ChordSpec> VornAudioProcessor::chordSuggestions() const
{
    return chordGenerator.chordMenuCandidates (makeGenerationSettings (0));
}

bool VornAudioProcessor::shouldUseFlats() const
{
    return preferFlats (key.load(), scale.load(), mood.load());
}

} // namespace Vorn
