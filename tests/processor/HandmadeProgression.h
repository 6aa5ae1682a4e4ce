#pragma once

#include "VornAudioProcessor.h"

#include <cmath>
#include <initializer_list>
#include <mutex>
#include <tuple>
#include <vector>

namespace VornTest
{

// The root of slot i of a handmade progression: C, F, G, A, D, E, B, Eb, then again.
inline int handmadeRoot (std::size_t slot)
{
    static constexpr int roots[] = { 0, 5, 7, 9, 2, 4, 11, 3 };
    return roots[slot % 8];
}

// Replaces the progression with voiced major triads of the given lengths, laid end to end from beat 0,
// and renders it; the request flags the render raised are cleared so that a test sees only its own.
inline void useSlots (Vorn::VornAudioProcessor& processor, std::initializer_list<double> lengths)
{
    std::vector<Vorn::Chord> chords;
    double start = 0.0;

    for (double length : lengths)
    {
        Vorn::Chord chord;
        chord.index = static_cast<int> (chords.size());
        const int root = handmadeRoot (chords.size());
        chord.spec = { root, root, 0, -1, false };
        chord.startBeat = start;
        chord.lengthBeats = length;
        chords.push_back (chord);
        start += length;
    }

    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    processor.lengthBars.exchange (static_cast<int> (std::ceil (start / 4.0)));
    processor.voicingEngine.voiceChords (chords, processor.spread.load());
    processor.phraseGenerator.humanizeChords (chords, processor.makeGenerationSettings (0));
    processor.progression = chords;
    processor.rebuildPhrase();
    processor.allNotesOffRequested = false;
    processor.previewStartRequested = false;
}

inline std::vector<int> pitchesOf (const Vorn::Chord& chord)
{
    std::vector<int> pitches;

    for (const auto& note : chord.notes)
        pitches.push_back (note.pitch);

    return pitches;
}

inline bool sameEvents (const std::vector<Vorn::PhraseEvent>& a, const std::vector<Vorn::PhraseEvent>& b)
{
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tie (a[i].beat, a[i].pitch, a[i].velocity, a[i].isNoteOn, a[i].lane)
            != std::tie (b[i].beat, b[i].pitch, b[i].velocity, b[i].isNoteOn, b[i].lane))
            return false;

    return true;
}

// True when the slots tile [0, endBeat) in order with their index equal to their position.
inline bool tiles (const std::vector<Vorn::Chord>& chords, double endBeat)
{
    double cursor = 0.0;

    for (std::size_t i = 0; i < chords.size(); ++i)
    {
        if (chords[i].index != static_cast<int> (i) || std::abs (chords[i].startBeat - cursor) > 1e-9
            || chords[i].lengthBeats <= 0.0)
            return false;

        cursor = chords[i].endBeat();
    }

    return ! chords.empty() && std::abs (cursor - endBeat) < 1e-9;
}

} // namespace VornTest
