#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Vorn
{

// The phrase notes that one player (phrase playback or the audition span) has started and not yet ended:
// at most one per pitch, since a note-on of a sounding pitch re-strikes it. Knowing which note sounds
// lets the note-off of a note that was already ended go unsent instead of cutting a later note short.
class SoundingNotes
{
public:
    SoundingNotes()
    {
        std::fill (std::begin (notes), std::end (notes), none);
        beginBlock();
    }

    bool isSounding (int pitch) const { return notes[pitch & 127] != none; }

    bool isSoundingNote (int pitch, std::int32_t note) const { return note != none && notes[pitch & 127] == note; }

    // The block sample where the sounding note started, or -1 when it started in an earlier block.
    int startSample (int pitch) const { return startSamples[pitch & 127]; }

    // The beat of the sounding note's own note-off.
    double endBeat (int pitch) const { return endBeats[pitch & 127]; }

    // Sample positions count from each block's start, so they are forgotten when a block begins.
    void beginBlock() { std::fill (std::begin (startSamples), std::end (startSamples), -1); }

    void start (int pitch, std::int32_t note, int sample, double endBeat)
    {
        notes[pitch & 127] = note;
        startSamples[pitch & 127] = sample;
        endBeats[pitch & 127] = endBeat;
    }

    void end (int pitch) { notes[pitch & 127] = none; }

private:
    static constexpr std::int32_t none = -1;

    std::int32_t notes[128];
    int startSamples[128];
    double endBeats[128] {};
};

} // namespace Vorn
