#include "MidiFileWriter.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{
    constexpr int midiChannel = 1;
    constexpr double latestStartBeforeLoopEnd = 0.02;
    constexpr double latestEndBeforeLoopEnd = 0.005;
    constexpr double minimumNoteBeats = 0.04;

    // The tempo event's value; a tempo that is not a number gets the file format's default.
    double writtenTempo (double bpm)
    {
        return std::isnan (bpm) ? 120.0 : juce::jlimit (30.0, 300.0, bpm);
    }

    // Halves round away from zero (juce::roundToInt would round them to even).
    double tickAt (double beat)
    {
        return std::round (beat * midiFileTicksPerQuarterNote);
    }

    // The name shows the tempo as given; only a value that is no usable number shows the written one.
    juce::int64 tempoInFileName (double bpm)
    {
        const double shown = std::isfinite (bpm) && std::abs (bpm) < 1.0e15 ? bpm : writtenTempo (bpm);
        return static_cast<juce::int64> (std::round (shown));
    }

    struct WrittenNote
    {
        int pitch;
        juce::uint8 velocity;
        double startTick;
        double endTick;
    };

    // A note of one pitch that is still sounding when the next one starts ends there: a pitch sounds once
    // at a time, so every note-off ends the note it belongs to and the later note keeps its full length.
    // Afterwards the notes are in start order, which puts a note-off ahead of a note-on at the same tick.
    void endOverlappedNotes (std::vector<WrittenNote>& notes)
    {
        std::stable_sort (notes.begin(), notes.end(),
                          [] (const WrittenNote& a, const WrittenNote& b) { return a.startTick < b.startTick; });

        WrittenNote* sounding[128] {};

        for (auto& note : notes)
        {
            if (auto* earlier = sounding[note.pitch]; earlier != nullptr && earlier->endTick > note.startTick)
                earlier->endTick = note.startTick;

            sounding[note.pitch] = &note;
        }
    }

    // Writes a temporary sibling and renames it over the target, so a write that fails leaves an existing
    // file as it was.
    bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& data)
    {
        const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

        {
            // Unbuffered: the one write reports a short write, which a flush in the destructor would hide.
            juce::FileOutputStream stream (temporary.getFile(), 0);

            if (! stream.openedOk() || ! stream.write (data.getData(), data.getSize()))
                return false;

            stream.flush();

            if (stream.getStatus().failed())
                return false;
        }

        return temporary.overwriteTargetFileWithTemporary();
    }
}

juce::String laneName (int lane)
{
    switch (lane)
    {
        case laneChords:  return "Chords";
        case laneBass:    return "Bass";
        case laneTopline: return "Topline";
        default:          return "All";
    }
}

juce::MidiFile buildMidiSequence (const std::vector<PhraseNote>& notes, int lane, double bpm, int bars)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiFileTicksPerQuarterNote);

    juce::MidiMessageSequence track;
    const auto microsecondsPerQuarterNote = static_cast<int> (std::round (60000000.0 / writtenTempo (bpm)));
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4));
    track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarterNote));
    track.addEvent (juce::MidiMessage::textMetaEvent (3, "VORN - " + laneName (lane)));

    const double loop = static_cast<double> (juce::jmax (bars, 1)) * beatsPerBar;
    const double latestStart = loop - latestStartBeforeLoopEnd;
    const double latestEnd = loop - latestEndBeforeLoopEnd;
    std::vector<WrittenNote> written;
    written.reserve (notes.size());

    for (const auto& note : notes)
    {
        if (lane != laneAll && note.lane != lane)
            continue;

        double start = note.startBeat;
        if (start > latestStart)
            start = latestStart;
        else if (! (start >= 0.0)) // a start that is not a number too
            start = 0.0;

        const double natural = start + note.lengthBeats;
        const double atLeastMinimum = natural >= start + minimumNoteBeats ? natural : start + minimumNoteBeats;
        // A short note near the loop end would otherwise end after the end of track, which must stay last.
        const double end = juce::jmin (atLeastMinimum, latestEnd);

        written.push_back ({ juce::jlimit (0, 127, note.pitch),
                             static_cast<juce::uint8> (juce::jlimit (1, 127, note.velocity)), tickAt (start), tickAt (end) });
    }

    endOverlappedNotes (written);

    for (const auto& note : written)
    {
        track.addEvent (juce::MidiMessage::noteOn (midiChannel, note.pitch, note.velocity).withTimeStamp (note.startTick));
        track.addEvent (juce::MidiMessage::noteOff (midiChannel, note.pitch).withTimeStamp (note.endTick));
    }

    track.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (tickAt (loop)));
    track.sort();
    track.updateMatchedPairs(); // in time order each note-on now meets its own note-off first
    file.addTrack (track);
    return file;
}

bool writeMidiFile (const std::vector<PhraseNote>& notes, int lane, double bpm, int bars, const juce::File& target)
{
    if (target == juce::File())
        return false;

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();

    juce::MemoryOutputStream data;
    if (! buildMidiSequence (notes, lane, bpm, bars).writeTo (data, 0))
        return false;

    return replaceFileWith (target, data.getMemoryBlock());
}

juce::File writeTempMidiFile (const std::vector<PhraseNote>& notes, int lane, double bpm, int bars,
                              const juce::String& prefix)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("VORN");
    if (! folder.isDirectory())
        folder.createDirectory();

    const auto name = prefix + "_" + laneName (lane) + "_" + juce::String (tempoInFileName (bpm)) + "bpm_"
                    + juce::String (bars) + "bars.mid";
    const auto file = folder.getChildFile (name);
    return writeMidiFile (notes, lane, bpm, bars, file) ? file : juce::File();
}

} // namespace Vorn
