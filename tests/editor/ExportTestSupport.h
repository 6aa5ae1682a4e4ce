/*
 * Sets up what MIDI export tests share and reads the exported files back. A test empties the
 * export folders, loads fixed notes into a processor with usePerformance or useTake, exports, and
 * compares what readMidiFile returns with the matching list of written notes. Source notes are in
 * beats and written notes in ticks, at 960 ticks to the beat. The loaders lock the processor's
 * engine mutex themselves, so the caller must not hold it.
 */
#pragma once

#include "TestHome.h"
#include "VornAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace VornTest
{

// Exports land on the desktop of the program's own home (TestHome.cpp), drags in its temporary folder.
inline juce::File desktopFolder() { return homeFolder().getChildFile ("Desktop"); }
inline juce::File temporaryFolder() { return testRoot().getChildFile ("tmp"); }
inline juce::File dragFolder() { return temporaryFolder().getChildFile ("VORN"); }

// Replaces the variable for the whole process, so it stays in force for later tests until it is
// set again.
inline void useTemporaryFolder (const juce::File& folder) { setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1); }

// An empty desktop and drag folder for the next test.
inline void emptyExportFolders()
{
    desktopFolder().createDirectory();

    // Only files directly in the two folders are deleted; subfolders stay. A drag folder that does
    // not exist yet simply yields no files.
    for (const auto& folder : { desktopFolder(), dragFolder() })
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            file.deleteFile();
}

// Start and length are in beats.
inline Vorn::PhraseNote note (int pitch, int velocity, double start, double length, int lane)
{
    return { pitch, velocity, start, length, lane, 0 };
}

// The performance: one note per lane, at 92 BPM and 8 bars.
inline const std::vector<Vorn::PhraseNote> performanceNotes {
    note (60, 100, 0.0, 1.0, Vorn::laneChords),
    note (36, 90, 0.0, 2.0, Vorn::laneBass),
    note (72, 80, 1.0, 0.5, Vorn::laneTopline),
};

// The take: 13 beats long, so 4 bars.
inline const std::vector<Vorn::PhraseNote> takeNotes {
    note (64, 110, 0.5, 1.0, Vorn::laneChords),
    note (40, 70, 1.0, 1.0, Vorn::laneBass),
};

inline void usePerformance (Vorn::VornAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    processor.phraseNotes = performanceNotes;
    processor.lengthBars.exchange (8);
    processor.bpm.exchange (92.0);
}

inline void useTake (Vorn::VornAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    processor.take = takeNotes;
    // The length is set apart from the notes, whose last one ends at beat 2. At four beats to the
    // bar, 13 beats are 3.25 bars, which count as 4.
    processor.takeLengthBeats.exchange (13.0);
    processor.hasTake.exchange (true);
}

struct WrittenNote
{
    int pitch, velocity, onTick, offTick;

    bool operator== (const WrittenNote& o) const
    {
        return pitch == o.pitch && velocity == o.velocity && onTick == o.onTick && offTick == o.offTick;
    }
};

inline std::ostream& operator<< (std::ostream& os, const WrittenNote& n)
{
    return os << "{" << n.pitch << ", " << n.velocity << ", " << n.onTick << ", " << n.offTick << "}";
}

// What a MIDI file on disk holds, as a reader sees it.
struct MidiContents
{
    bool readable = false;
    juce::String trackName;
    // At 92 BPM this is 60,000,000 / 92, rounded to 652174. It stays 0 when the file has no tempo
    // event.
    int microsecondsPerQuarter = 0;
    // Stays at -1 when no end-of-track event is found.
    double endOfTrackTick = -1.0;
    std::vector<WrittenNote> notes;
};

// Leaves readable false when the file cannot be opened or parsed, does not hold exactly one track,
// or does not use 960 ticks per quarter.
inline MidiContents readMidiFile (const juce::File& file)
{
    MidiContents contents;
    juce::FileInputStream in (file);
    juce::MidiFile midi;

    if (! in.openedOk() || ! midi.readFrom (in) || midi.getNumTracks() != 1 || midi.getTimeFormat() != 960)
        return contents;

    contents.readable = true;
    // A copy, because pairing changes the sequence. The pairing must come before the loop, which
    // skips a note-on without its note-off.
    auto track = *midi.getTrack (0);
    track.updateMatchedPairs();

    for (const auto* event : track)
    {
        const auto& m = event->message;

        if (m.isTrackNameEvent())
            contents.trackName = m.getTextFromTextMetaEvent();
        else if (m.isTempoMetaEvent())
            contents.microsecondsPerQuarter = juce::roundToInt (m.getTempoSecondsPerQuarterNote() * 1.0e6);
        else if (m.isEndOfTrackMetaEvent())
            contents.endOfTrackTick = m.getTimeStamp();
        else if (m.isNoteOn() && event->noteOffObject != nullptr)
            contents.notes.push_back ({ m.getNoteNumber(), m.getVelocity(), juce::roundToInt (m.getTimeStamp()),
                                        juce::roundToInt (event->noteOffObject->message.getTimeStamp()) });
    }

    return contents;
}

// Ticks are beats times 960: the topline note starts at beat 1 and lasts half a beat, so it runs
// from 960 to 1440.
inline const std::vector<WrittenNote> performanceWritten { { 60, 100, 0, 960 }, { 36, 90, 0, 1920 }, { 72, 80, 960, 1440 } };
inline const std::vector<WrittenNote> takeWritten { { 64, 110, 480, 1440 }, { 40, 70, 960, 1920 } };

} // namespace VornTest
