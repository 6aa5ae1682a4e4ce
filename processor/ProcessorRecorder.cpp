/*
 * Records played notes as a take whose times are beats from its start. toggleRecording moves the
 * state from idle to armed or recording and back; a note-on opens an entry in heldNotes, and its
 * end, a repeat of its pitch or the stop turns that entry into a note of the take. The record
 * clock holds the beats of earlier blocks, so advanceRecordClock has to run after the notes of a
 * block are captured. The capture methods change heldNotes, the take and the clock without locking
 * engineMutex themselves.
 */
#include "ProcessorBlockContext.h"

#include "PhraseNoteOrder.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{
    constexpr double shortestRestruckNote = 0.04;
    constexpr double shortestReleasedNote = 0.05;
    constexpr double shortestNoteAtStop = 0.06;
    constexpr double shortestTake = 0.25;

    // The take's beat at a sample of the block.
    double takeBeatAt (const VornAudioProcessor::BlockContext& block, int sample, double clockBeats)
    {
        // A negative recordStartSample counts as sample 0. With a start at 100, 0.0001 beats per
        // sample and a clock of 0, a note at sample 300 lies at beat 0.02.
        const int fromSample = std::max (block.recordStartSample, 0);
        return std::max (0, sample - fromSample) * block.beatsPerSample + clockBeats;
    }
}

void VornAudioProcessor::toggleRecording()
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    switch (recordState.load())
    {
        case recordIdle:
        {
            discardTake();
            heldNotes.reserve (128); // one open note per pitch at most: no allocation for them while recording

            // With something already sounding the take begins now, else with its first note.
            recordState.exchange (playing.load() || auditionLooping ? recordRecording : recordArmed);
            break;
        }

        // The former take was already discarded on arming and no note has come since, so only the
        // displayed lengths need resetting.
        case recordArmed:
            recordState.exchange (recordIdle);
            recordedSeconds.exchange (0.0);
            takeLengthBeats.exchange (0.0);
            break;

        default:
        {
            // Held notes are closed at this end. One begun at beat 3.98 with the clock at 4.0 gets
            // 0.06 beats instead of 0.02, so it may reach slightly past the take's length.
            const double end = std::max (recordClockBeats, shortestTake);

            for (const auto& held : heldNotes)
                take.push_back ({ held.pitch, held.velocity, held.startBeat,
                                  std::max (end - held.startBeat, shortestNoteAtStop), held.lane, 0 });

            heldNotes.clear();
            sortPhraseNotes (take);
            takeLengthBeats.exchange (take.empty() ? 0.0 : end);
            hasTake.exchange (! take.empty());
            recordState.exchange (recordIdle);
            break;
        }
    }
}

void VornAudioProcessor::clearTake()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    discardTake();
    recordState.exchange (recordIdle);
}

// Both callers hold engineMutex here and set recordState themselves afterwards.
void VornAudioProcessor::discardTake()
{
    heldNotes.clear();
    take.clear();
    recordClockBeats = 0.0;
    recordClockSeconds = 0.0;
    recordedSeconds.exchange (0.0);
    takeLengthBeats.exchange (0.0);
    hasTake.exchange (false);
}

std::vector<PhraseNote> VornAudioProcessor::getTake()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    return take;
}

int VornAudioProcessor::takeBars() const
{
    // Nine beats give 2.25 and so 3 bars; a take of length 0 still counts as one bar.
    const double bars = std::ceil (std::max (takeLengthBeats.load(), 1.0) * 0.25);
    return static_cast<int> (juce::jlimit (1.0, 64.0, bars));
}

void VornAudioProcessor::captureIncoming (BlockContext& block, const juce::MidiBuffer& incoming)
{
    // Every channel counts; events other than notes are ignored.
    for (const auto metadata : incoming)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
            captureNoteOn (block, message.getNoteNumber(), message.getVelocity(), metadata.samplePosition, laneChords);
        else if (message.isNoteOff())
            captureNoteOff (block, message.getNoteNumber(), metadata.samplePosition);
    }
}

void VornAudioProcessor::captureNoteOn (BlockContext& block, int pitch, int velocity, int sample, int lane)
{
    if (block.localRecordState == recordIdle)
        return;

    // The first note becomes beat 0 of the take. The block's own copy of the state changes too, so
    // later notes of the same block are recorded.
    if (block.localRecordState == recordArmed)
    {
        block.localRecordState = recordRecording;
        recordState.exchange (recordRecording);
        recordClockBeats = 0.0;
        recordClockSeconds = 0.0;
        block.recordStartSample = juce::jlimit (0, std::max (block.numSamples - 1, 0), sample);
    }

    const double beat = takeBeatAt (block, sample, recordClockBeats);
    // A pitch struck again while held ends its earlier note first, which keeps one open entry per
    // pitch.
    closeHeldNotes (pitch, beat, shortestRestruckNote);
    heldNotes.push_back ({ pitch, velocity, lane, beat });
}

void VornAudioProcessor::captureNoteOff (BlockContext& block, int pitch, int sample)
{
    if (block.localRecordState != recordRecording || heldNotes.empty())
        return;

    closeHeldNotes (pitch, takeBeatAt (block, sample, recordClockBeats), shortestReleasedNote);
}

// Notes reach the take in the order they end, not start, so toggleRecording sorts them at the
// stop. A pitch that isn't held changes nothing.
void VornAudioProcessor::closeHeldNotes (int pitch, double endBeat, double minimumLength)
{
    for (const auto& held : heldNotes)
        if (held.pitch == pitch)
            take.push_back ({ held.pitch, held.velocity, held.startBeat,
                              std::max (endBeat - held.startBeat, minimumLength), held.lane, 0 });

    heldNotes.erase (std::remove_if (heldNotes.begin(), heldNotes.end(),
                                     [pitch] (const HeldNote& held) { return held.pitch == pitch; }),
                     heldNotes.end());
}

void VornAudioProcessor::advanceRecordClock (BlockContext& block)
{
    // In the block where the take began, only the samples from its start count: 512 samples with a
    // start at 100 add 412.
    const int samples = block.recordStartSample >= 0 ? std::max (block.numSamples - block.recordStartSample, 0)
                                                     : block.numSamples;
    recordClockBeats += samples * block.beatsPerSample;
    recordClockSeconds += samples / std::max (sampleRate, 1.0);
    recordedSeconds.exchange (recordClockSeconds);
    takeLengthBeats.exchange (recordClockBeats);
}

} // namespace Vorn
