/*
 * Starts and stops the audition of one progression chord, either by looping the chord's span of
 * events or by sounding its notes as a held preview. startChordAudition and stopChordAudition only
 * change state under engineMutex, and playAuditionSpan and playPreviewNotes turn that state into
 * note events block by block. Both block methods keep their position or remaining ring time
 * between blocks, so a ring can last longer than one block.
 */
#include "ProcessorBlockContext.h"

namespace Vorn
{

namespace
{
    constexpr double shortestSpanBeats = 0.5;
    constexpr double spanRingSeconds = 0.85;
    constexpr double previewRingSeconds = 0.85;
    constexpr double heldChordRingSeconds = 0.65;
    constexpr int lowestPreviewPitch = 24;
    constexpr int highestPreviewPitch = 108;
    constexpr int highestBassPreviewPitch = 51;

    std::int32_t samplesFor (double seconds, double sampleRate)
    {
        return static_cast<std::int32_t> (sampleRate * seconds);
    }

    // Moves a pitch by whole octaves, as few as possible, into the preview's range.
    int foldIntoPreviewRange (int pitch)
    {
        // Adding 11 before dividing rounds the octave count up: pitch 20 moves one octave to 32,
        // and pitch 0 moves two to 24.
        if (pitch < lowestPreviewPitch)
            return pitch + 12 * ((lowestPreviewPitch - pitch + 11) / 12);

        if (pitch > highestPreviewPitch)
            return pitch - 12 * ((pitch - highestPreviewPitch + 11) / 12);

        return pitch;
    }

    // The part of the loop an audition repeats, in beats. wrapLength is kept apart from end -
    // start because it divides in fmod and must never be zero.
    struct Span
    {
        double start = 0.0;
        double end = 0.0;
        double wrapLength = 0.0;
    };

    Span spanOf (const Chord& chord, double loopBeats)
    {
        Span span;
        span.start = chord.startBeat;
        // A chord at beat 3.75 with length 0.25 in a 4-beat loop is stretched to 0.5 and then cut
        // at 4, so the span is 0.25 long while wrapLength stays 0.5.
        span.end = std::min (chord.startBeat + std::max (chord.lengthBeats, shortestSpanBeats), loopBeats);
        span.wrapLength = std::max (span.end - span.start, shortestSpanBeats);
        return span;
    }
}

void VornAudioProcessor::startChordAudition (int slot)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    // A bad slot returns before any state changes, so an audition already running carries on.
    if (slot < 0 || static_cast<std::size_t> (slot) >= progression.size())
        return;

    auditionChordIndex.exchange (slot);
    const auto& chord = progression[static_cast<std::size_t> (slot)];

    if (! isPlainSustainStyle())
    {
        // Any preview chord ends, and the notes of an earlier span end before the new span starts.
        previewStartRequested = false;
        previewSustained = false;
        previewReleaseRequested = true;
        auditionSlot = slot;
        auditionBeat = chord.startBeat;
        auditionPlayheadBeat.exchange (chord.startBeat);
        // Zero means loop until stopped; this also cancels a ring left by an earlier stop.
        auditionHoldSamples = 0;
        auditionLooping = true;
        auditionNotesOffRequested = true;
        return;
    }

    auditionLooping = false;
    auditionNotesOffRequested = true;
    auditionHoldSamples = 0;
    auditionPlayheadBeat.exchange (-1.0);

    const int shift = juce::jlimit (-2, 2, static_cast<int> (octaveShift.load())) * 12;
    previewNotes = chord.notes;

    // The shift comes before the fold: pitch 96 raised two octaves is 120, which folds back to
    // 108.
    for (auto& note : previewNotes)
        note.pitch = foldIntoPreviewRange (note.pitch + shift);

    previewStartRequested = true;
    previewSustained = true;
    previewReleaseRequested = false;
}

void VornAudioProcessor::stopChordAudition (bool letRing)
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    auditionChordIndex.exchange (-1);

    if (auditionLooping)
    {
        if (letRing)
        {
            // The span keeps looping while the ring runs down, so auditionLooping and auditionSlot
            // must stay set until playAuditionSpan clears them.
            auditionHoldSamples = samplesFor (spanRingSeconds, sampleRate);
            return;
        }

        auditionLooping = false;
        auditionNotesOffRequested = true;
        auditionSlot = -1;
        auditionHoldSamples = 0;
        auditionPlayheadBeat.exchange (-1.0);
        return;
    }

    // If the start is still pending, this makes playPreviewNotes give the chord a timed ring
    // instead of holding it.
    previewSustained = false;

    // Only a held chord, marked by -1, gets a new ring time; one already running down keeps its
    // count.
    if (! letRing)
        previewReleaseRequested = true;
    else if (previewHoldSamples < 0)
        previewHoldSamples = samplesFor (heldChordRingSeconds, sampleRate);
}

// A span note that this block started after the sample (a ring that runs out before the span's next note)
// ends where it starts rather than before it, where it would be left sounding.
void VornAudioProcessor::sendAuditionNotesOff (BlockContext& block, double sample)
{
    for (int pitch = 0; pitch < 128; ++pitch)
    {
        if (auditionSounding.isSounding (pitch))
        {
            emitNoteOff (block, KeyOwners::audition, pitch,
                         std::max (block.clampedOffset (sample), auditionSounding.startSample (pitch)));
            auditionSounding.end (pitch);
        }
    }
}

// offsetBeats is how far into the block the beat "from" falls.
void VornAudioProcessor::playAuditionRange (BlockContext& block, double from, double to, double offsetBeats)
{
    playEventRange (block, KeyOwners::audition, auditionSounding, from, to, offsetBeats);
}

void VornAudioProcessor::playAuditionSpan (BlockContext& block)
{
    // A slot that vanished while its span looped plays nothing and its ring does not run down.
    if (! auditionLooping || auditionSlot < 0 || static_cast<std::size_t> (auditionSlot) >= progression.size())
        return;

    const auto span = spanOf (progression[static_cast<std::size_t> (auditionSlot)], block.loopBeats);

    // Also catches a position left outside the span after the chord or loop length changed.
    if (auditionBeat < span.start || auditionBeat >= span.end)
        auditionBeat = span.start;

    const double from = auditionBeat;
    const double to = from + block.blockBeats();
    double newPosition = to;

    if (span.end > to)
    {
        playAuditionRange (block, from, to, 0.0);
    }
    else
    {
        // At most one wrap per block: whole passes inside a long block are skipped.
        const double toSpanEnd = span.end - from;
        playAuditionRange (block, from, span.end, 0.0);
        // Must come between the two ranges: after them it would also end the notes of the new
        // pass.
        sendAuditionNotesOff (block, block.samplesFor (toSpanEnd));
        // With a span from 4 to 6, a block from 5.75 to 6.25 plays 5.75 to 6, then 4 to 4.25
        // placed 0.25 beats in.
        newPosition = span.start + std::fmod (to - span.end, span.wrapLength);
        playAuditionRange (block, span.start, newPosition, toSpanEnd);
    }

    auditionBeat = newPosition;
    auditionPlayheadBeat.exchange (newPosition);

    if (auditionHoldSamples > 0)
    {
        if (auditionHoldSamples > block.numSamples)
        {
            auditionHoldSamples -= block.numSamples;
            return;
        }

        // Runs after the span was played, so notes started in this block end too. With 100 samples
        // left, they end at sample 99.
        sendAuditionNotesOff (block, std::max (auditionHoldSamples - 1, 0));
        auditionLooping = false;
        auditionSlot = -1;
        auditionHoldSamples = 0;
        auditionPlayheadBeat.exchange (-1.0);
    }
}

void VornAudioProcessor::playPreviewNotes (BlockContext& block)
{
    const auto endSoundingPreview = [this, &block] (double sample)
    {
        // Folding can give two notes the same pitch, so a pitch may be listed twice and gets one
        // note-off per note-on.
        for (const int pitch : previewSounding)
            emitNoteOff (block, KeyOwners::preview, pitch, sample);

        previewSounding.clear();
    };

    if (previewStartRequested)
    {
        endSoundingPreview (0.0);

        for (std::size_t i = 0; i < previewNotes.size(); ++i)
        {
            const auto& note = previewNotes[i];
            // Only the first note can go to the bass lane, and only up to pitch 51.
            const int lane = i == 0 && note.pitch <= highestBassPreviewPitch ? laneBass : laneChords;
            // Every note starts in this block; none waits for a later one, whatever its offset.
            const int sample = block.clampedOffset (block.samplesFor (note.offsetBeats));
            emitNoteOn (block, KeyOwners::preview, note.pitch, note.velocity, sample, lane);
            block.previewOnSample[note.pitch & 127] = std::max (block.previewOnSample[note.pitch & 127], sample);
            previewSounding.push_back (note.pitch);
        }

        // -1 fails the countdown test below, so the chord sounds until a stop changes it.
        previewHoldSamples = previewSustained ? -1 : samplesFor (previewRingSeconds, sampleRate);
        previewStartRequested = false;
        previewReleaseRequested = false;
    }
    else if (previewReleaseRequested)
    {
        endSoundingPreview (0.0);
        previewReleaseRequested = false;
        previewHoldSamples = 0;
    }
    else if (previewHoldSamples > 0)
    {
        if (previewHoldSamples > block.numSamples)
        {
            previewHoldSamples -= block.numSamples;
            return;
        }

        endSoundingPreview (std::min (previewHoldSamples - 1, block.numSamples - 1));
        previewHoldSamples = 0;
    }
}

} // namespace Vorn
