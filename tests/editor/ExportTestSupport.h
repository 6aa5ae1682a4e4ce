#pragma once

#include "VornAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace VornTest
{

// HOME, XDG_CONFIG_HOME and TMPDIR in a fresh folder for the whole run, with an empty desktop, so
// exports and drag files land where the test looks and nowhere else.
class SandboxHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        root = juce::File::createTempFile ("vorn-export-test");
        ASSERT_TRUE (root.createDirectory());
        setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DESKTOP_DIR");
        useTemporaryFolder (temporaryFolder());
        ASSERT_TRUE (desktop().createDirectory());
        ASSERT_TRUE (temporaryFolder().createDirectory());
    }

    void TearDown() override { root.deleteRecursively(); }

    static juce::File home() { return root.getChildFile ("home"); }
    static juce::File desktop() { return home().getChildFile ("Desktop"); }
    static juce::File temporaryFolder() { return root.getChildFile ("tmp"); }
    static juce::File dragFolder() { return temporaryFolder().getChildFile ("VORN"); }

    static void useTemporaryFolder (const juce::File& folder)
    {
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    static void emptyFolders()
    {
        for (const auto& folder : { desktop(), dragFolder() })
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
                file.deleteFile();
    }

    static inline juce::File root;
};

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
    int microsecondsPerQuarter = 0;
    double endOfTrackTick = -1.0;
    std::vector<WrittenNote> notes;
};

inline MidiContents readMidiFile (const juce::File& file)
{
    MidiContents contents;
    juce::FileInputStream in (file);
    juce::MidiFile midi;

    if (! in.openedOk() || ! midi.readFrom (in) || midi.getNumTracks() != 1 || midi.getTimeFormat() != 960)
        return contents;

    contents.readable = true;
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

inline const std::vector<WrittenNote> performanceWritten { { 60, 100, 0, 960 }, { 36, 90, 0, 1920 }, { 72, 80, 960, 1440 } };
inline const std::vector<WrittenNote> takeWritten { { 64, 110, 480, 1440 }, { 40, 70, 960, 1920 } };

} // namespace VornTest
