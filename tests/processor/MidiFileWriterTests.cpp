/*
 * These tests build MIDI files from short lists of phrase notes and check them as exact bytes, as
 * events in a parsed track and as files on disk. The early tests pin down what buildMidiSequence
 * produces; the disk tests then only compare a written file's bytes with buildMidiSequence called
 * with the same arguments. Tests that touch the disk work in a folder that their fixture creates
 * and deletes. Some also change process-wide state, the TMPDIR variable or the file size limit,
 * which has to be put back before the next test runs.
 */
#include "MidiFileWriter.h"
#include "VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace Vorn;

namespace
{
PhraseNote note (int pitch, int velocity, double start, double length, int lane = laneChords)
{
    return { pitch, velocity, start, length, lane, 0 };
}

// Serialises as MIDI format 0, the type that the byte-for-byte test expects. The braces in the
// return pick the vector's iterator-range constructor, since pointers cannot become byte values,
// so the bytes are copied out before the stream is destroyed.
std::vector<std::uint8_t> bytesOf (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (file.writeTo (out, 0));
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return { data, data + out.getDataSize() };
}

// EXPECT is used because ASSERT only compiles in functions that return void. A file that cannot be
// read therefore records a failure and the comparison in the caller goes on with whatever was
// loaded.
std::vector<std::uint8_t> bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block));
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

// The reference points into `file`, so the MidiFile must outlive it. A wrong track count is
// recorded without stopping, and the file must have at least one track for the dereference.
const juce::MidiMessageSequence& onlyTrack (const juce::MidiFile& file)
{
    EXPECT_EQ (file.getNumTracks(), 1);
    return *file.getTrack (0);
}

int tempoOf (const juce::MidiFile& file)
{
    for (const auto* event : onlyTrack (file))
        if (event->message.isTempoMetaEvent())
        {
            // The tempo event carries microseconds per quarter note as three bytes, highest first:
            // 0x07, 0xA1, 0x20 gives 458752 + 41216 + 32 = 500000.
            const auto* data = event->message.getMetaEventData();
            return (data[0] << 16) | (data[1] << 8) | data[2];
        }

    ADD_FAILURE() << "no tempo event";
    return 0;
}

// Needs a track with at least one event. The result is in ticks, 960 to a beat, and the check on
// the last event also shows that nothing follows the end of the track.
double endOfTrackTick (const juce::MidiFile& file)
{
    const auto& track = onlyTrack (file);
    const auto& last = track.getEventPointer (track.getNumEvents() - 1)->message;
    EXPECT_TRUE (last.isEndOfTrackMetaEvent());
    return last.getTimeStamp();
}

struct WrittenNote
{
    int pitch, velocity, onTick, offTick;
    bool operator== (const WrittenNote& o) const
    {
        return pitch == o.pitch && velocity == o.velocity && onTick == o.onTick && offTick == o.offTick;
    }
};

// Found by googletest through the namespace of WrittenNote, so a failed comparison prints pitch,
// velocity and ticks instead of raw bytes.
std::ostream& operator<< (std::ostream& os, const WrittenNote& n)
{
    return os << "{" << n.pitch << ", " << n.velocity << ", " << n.onTick << ", " << n.offTick << "}";
}

// Lists notes in the order of their note-ons. The sequence must already have its note-ons and
// note-offs paired, because getTimeOfMatchingKeyUp gives 0 for an unpaired note. The casts drop
// fractions, so a start left at 3820.8 would appear as 3820; an expected 3821 thus also proves
// that the builder rounded the tick.
std::vector<WrittenNote> notesOf (const juce::MidiFile& file)
{
    std::vector<WrittenNote> notes;
    const auto& track = onlyTrack (file);
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (m.isNoteOn())
            notes.push_back ({ m.getNoteNumber(), m.getVelocity(), static_cast<int> (m.getTimeStamp()),
                               static_cast<int> (track.getTimeOfMatchingKeyUp (i)) });
    }
    return notes;
}

// A missing name event gives an empty string, which differs from each name the tests expect and so
// fails there.
std::string trackNameOf (const juce::MidiFile& file)
{
    for (const auto* event : onlyTrack (file))
        if (event->message.isTrackNameEvent())
            return event->message.getTextFromTextMetaEvent().toStdString();

    return {};
}

// A folder of its own for each test, removed afterwards.
class MidiFileWriterFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name and creates nothing, so the folder is made in
        // the next step. If that fails, the ASSERT makes googletest skip the test body.
        folder = juce::File::createTempFile ("midi-writer-test");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

// Points the system's temporary folder at a folder of the test.
class MidiFileWriterTempFiles : public MidiFileWriterFiles
{
protected:
    void SetUp() override
    {
        // The base goes first because it sets `folder`, which setTemp needs, and because that
        // folder should be made under the original temporary location, not under itself.
        MidiFileWriterFiles::SetUp();
        if (const char* old = std::getenv ("TMPDIR"))
            oldTemp = old;
        setTemp (folder);
    }

    // The environment belongs to the whole process and would leak into later tests. The variable
    // is restored before the base deletes the folder it names.
    void TearDown() override
    {
        if (oldTemp)
            ::setenv ("TMPDIR", oldTemp->c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
        MidiFileWriterFiles::TearDown();
    }

    // The final 1 makes setenv overwrite an existing value. setenv copies the text, so the
    // temporary path string may end with the call.
    static void setTemp (const juce::File& temp) { ::setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1); }

    // Stays without a value when TMPDIR was not set at all, which differs from being set to an
    // empty string: the first is undone with unsetenv, the second with setenv.
    std::optional<std::string> oldTemp;
};
} // namespace

TEST (MidiFileWriter, LaneNames)
{
    // Lanes outside 1 to 3 fall back to "All", on both sides of the range.
    const std::vector<std::pair<int, juce::String>> cases {
        { 0, "All" }, { 1, "Chords" }, { 2, "Bass" }, { 3, "Topline" }, { 4, "All" }, { -1, "All" },
    };
    for (const auto& [lane, name] : cases)
        EXPECT_EQ (laneName (lane), name) << lane;
}

TEST (MidiFileWriter, ASmallFileByteForByte)
{
    const std::vector<PhraseNote> notes {
        note (60, 100, 0.0, 1.0), note (64, 90, 0.0, 1.0), note (36, 80, 1.0, 2.0, laneBass),
    };

    // Times are deltas in variable-length form, seven bits a byte: 0x87 0x40 is 7 * 128 + 64 =
    // 960, and 0x8F 0x00 is 15 * 128 = 1920. Running status leaves out a repeated status byte, so
    // adding or reordering events changes the bytes around them and the track length of 58. At
    // tick 960 the note-offs come before the bass note-on. The time signature stores its
    // denominator as a power of two, so 2 means 4.
    const std::vector<std::uint8_t> expected {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0, // format 0, one track, 960 ticks
        'M', 'T', 'r', 'k', 0, 0, 0, 58,
        0x00, 0xFF, 0x58, 0x04, 4, 2, 1, 96,                     // 4/4
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                // 500000 us per quarter note
        0x00, 0xFF, 0x03, 10, 'V', 'O', 'R', 'N', ' ', '-', ' ', 'A', 'l', 'l',
        0x00, 0x90, 60, 100,
        0x00, 64, 90,                                            // running status
        0x87, 0x40, 0x80, 60, 0,                                 // 960 ticks later
        0x00, 64, 0,                                             // running status
        0x00, 0x90, 36, 80,
        0x8F, 0x00, 0x80, 36, 0,                                 // 1920 ticks later
        0x87, 0x40, 0xFF, 0x2F, 0x00,                            // end of track at 3840
    };

    EXPECT_EQ (bytesOf (buildMidiSequence (notes, laneAll, 120.0, 1)), expected);
}

TEST (MidiFileWriter, TempoIsClampedAndRoundedToMicroseconds)
{
    // The value is 60000000 / bpm, with bpm held to 30 to 300: 92 gives 652173.9, rounded to
    // 652174, and 20 is treated as 30, giving 2000000. NaN has no nearer limit and is expected to
    // fall back to 120.
    const std::vector<std::pair<double, int>> cases {
        { 92.0, 652174 }, { 120.0, 500000 }, { 20.0, 2000000 }, { 30.0, 2000000 }, { 999.0, 200000 },
        { 300.0, 200000 }, { 140.0, 428571 }, { -5.0, 2000000 },
        { std::numeric_limits<double>::infinity(), 200000 }, { -std::numeric_limits<double>::infinity(), 2000000 },
        { std::numeric_limits<double>::quiet_NaN(), 500000 },
    };
    for (const auto& [bpm, microseconds] : cases)
        EXPECT_EQ (tempoOf (buildMidiSequence ({}, laneAll, bpm, 8)), microseconds) << bpm;
}

TEST (MidiFileWriter, EndOfTrackAtTheLoopEndOfAtLeastOneBar)
{
    // A bar is 4 beats of 960 ticks, so 8 bars end at 30720. Zero and negative bar counts are
    // treated as one bar. The single note ends at tick 960, which shows that the end follows the
    // loop and not the last note.
    const std::vector<std::pair<int, double>> cases { { 8, 30720.0 }, { 1, 3840.0 }, { 0, 3840.0 }, { -4, 3840.0 },
                                                      { 16, 61440.0 } };
    for (const auto& [bars, tick] : cases)
        EXPECT_EQ (endOfTrackTick (buildMidiSequence ({ note (60, 100, 0.0, 1.0) }, laneAll, 92.0, bars)), tick) << bars;
}

TEST (MidiFileWriter, NotesAreClampedIntoTheLoopAndTheMidiRanges)
{
    // One bar: loop 4, latest start 3.98 (tick 3820.8), latest end 3.995 (tick 3835.2).
    const std::vector<std::pair<PhraseNote, WrittenNote>> cases {
        { note (60, 100, 1.0, 1.0), { 60, 100, 960, 1920 } },
        { note (60, 100, -1.0, 0.5), { 60, 100, 0, 480 } },
        { note (60, 100, 3.999, 0.001), { 60, 100, 3821, 3835 } },  // start and end pulled in
        { note (60, 100, 3.7, 0.5), { 60, 100, 3552, 3835 } },
        { note (60, 100, 1.0, 0.01), { 60, 100, 960, 998 } },       // at least 0.04 beat
        { note (60, 100, 1.0, -2.0), { 60, 100, 960, 998 } },
        { note (60, 100, 3.97, 0.001), { 60, 100, 3811, 3835 } },   // the minimum would pass the end
        { note (60, 100, 2.5 / 960.0, 1.0), { 60, 100, 3, 963 } },  // halves round away from zero
        { note (130, 100, 0.0, 1.0), { 127, 100, 0, 960 } },
        { note (-3, 100, 0.0, 1.0), { 0, 100, 0, 960 } },
        { note (60, 0, 0.0, 1.0), { 60, 1, 0, 960 } },
        { note (60, 140, 0.0, 1.0), { 60, 127, 0, 960 } },
        { note (60, 100, std::nan (""), 1.0), { 60, 100, 0, 960 } },
        { note (60, 100, 1.0, std::nan ("")), { 60, 100, 960, 998 } },
        { note (60, 100, 1.0, std::numeric_limits<double>::infinity()), { 60, 100, 960, 3835 } },
    };

    // Each input gets a file of its own, so no neighbouring note can shorten it. The minimum
    // length of 0.04 beat is 38.4 ticks, so a note at 960 ends at 998.4, written as 998. From 3.97
    // the minimum would reach 4.01, and the cap at 3.995 wins, giving 3835. Velocity 0 is raised
    // to 1 because a MIDI note-on with velocity 0 means a note-off.
    for (const auto& [input, written] : cases)
    {
        SCOPED_TRACE (::testing::Message() << "start " << input.startBeat << " length " << input.lengthBeats);
        const auto file = buildMidiSequence ({ input }, laneAll, 120.0, 1);
        EXPECT_EQ (notesOf (file), std::vector<WrittenNote> { written });
        EXPECT_EQ (endOfTrackTick (file), 3840.0);
    }
}

TEST (MidiFileWriter, LaneFilterAndTrackName)
{
    const std::vector<PhraseNote> notes {
        note (60, 100, 0.0, 1.0, laneChords), note (36, 90, 0.0, 2.0, laneBass),
        note (72, 80, 1.0, 0.5, laneTopline), note (38, 91, 2.0, 2.0, laneBass),
    };

    // The second bass note would end at beat 4, right on the loop end, so the cap at 3.995 beats
    // brings it to tick 3835.
    const auto bass = buildMidiSequence (notes, laneBass, 92.0, 1);
    EXPECT_EQ (trackNameOf (bass), "VORN - Bass");
    EXPECT_EQ (notesOf (bass), (std::vector<WrittenNote> { { 36, 90, 0, 1920 }, { 38, 91, 1920, 3835 } }));

    const auto all = buildMidiSequence (notes, laneAll, 92.0, 1);
    EXPECT_EQ (trackNameOf (all), "VORN - All");
    EXPECT_EQ (notesOf (all), (std::vector<WrittenNote> { { 60, 100, 0, 960 }, { 36, 90, 0, 1920 },
                                                           { 72, 80, 960, 1440 }, { 38, 91, 1920, 3835 } }));

    EXPECT_EQ (trackNameOf (buildMidiSequence (notes, laneTopline, 92.0, 1)), "VORN - Topline");
    EXPECT_EQ (trackNameOf (buildMidiSequence (notes, laneChords, 92.0, 1)), "VORN - Chords");
}

namespace
{
// Walks the track as a reader of the file would: every note-on starts a pitch that is not sounding, every
// note-off ends one that is, and nothing sounds at the end.
int expectEveryNoteOffEndsASoundingNote (const juce::MidiFile& file)
{
    // One flag for each MIDI pitch, whatever the channel, so two notes of one pitch count as a
    // clash even if their channels differ.
    bool sounding[128] {};
    int notes = 0;

    for (const auto* event : onlyTrack (file))
    {
        const auto& m = event->message;
        if (m.isNoteOn())
        {
            EXPECT_FALSE (sounding[m.getNoteNumber()]) << "note " << m.getNoteNumber() << " starts twice at " << m.getTimeStamp();
            sounding[m.getNoteNumber()] = true;
            ++notes;
        }
        else if (m.isNoteOff())
        {
            EXPECT_TRUE (sounding[m.getNoteNumber()]) << "note " << m.getNoteNumber() << " ends unstarted at " << m.getTimeStamp();
            sounding[m.getNoteNumber()] = false;
        }
    }

    EXPECT_EQ (std::count (std::begin (sounding), std::end (sounding), true), 0);
    // Callers compare this count with the number of input notes: a builder that resolved overlaps
    // by dropping notes would pass the pairing checks above but fail there.
    return notes;
}
} // namespace

TEST (MidiFileWriter, OverlappingNotesOfOnePitchEndWhereTheNextStarts)
{
    struct Case
    {
        const char* name;
        std::vector<PhraseNote> notes;
        std::vector<WrittenNote> written;
    };

    // Two bars give a loop of 7680 ticks, so the loop end cuts nothing here. A note ends at the
    // next start of its pitch and does not resume: the long note around a short one stops at 1920
    // and stays silent after 2880. Of two notes starting together, the first listed is kept with
    // zero length, on and off at 960, ahead of the second note-on, so the count still matches.
    const std::vector<Case> cases {
        { "B starts while A sounds", { note (60, 90, 0.0, 4.0), note (60, 91, 2.0, 4.0) },
          { { 60, 90, 0, 1920 }, { 60, 91, 1920, 5760 } } },
        { "listed later than it starts", { note (60, 91, 2.0, 4.0), note (60, 90, 0.0, 4.0) },
          { { 60, 90, 0, 1920 }, { 60, 91, 1920, 5760 } } },
        { "three overlapping", { note (60, 90, 0.0, 6.0), note (60, 91, 2.0, 2.0), note (60, 92, 3.0, 4.0) },
          { { 60, 90, 0, 1920 }, { 60, 91, 1920, 2880 }, { 60, 92, 2880, 6720 } } },
        { "a short note inside a long one", { note (60, 90, 0.0, 6.0), note (60, 91, 2.0, 1.0) },
          { { 60, 90, 0, 1920 }, { 60, 91, 1920, 2880 } } },
        { "two starting together", { note (60, 90, 1.0, 2.0), note (60, 91, 1.0, 4.0) },
          { { 60, 90, 960, 960 }, { 60, 91, 960, 4800 } } },
        { "other pitches untouched", { note (60, 90, 0.0, 4.0), note (64, 91, 2.0, 4.0) },
          { { 60, 90, 0, 3840 }, { 64, 91, 1920, 5760 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = buildMidiSequence (c.notes, laneAll, 120.0, 2);
        EXPECT_EQ (notesOf (file), c.written);
        EXPECT_EQ (expectEveryNoteOffEndsASoundingNote (file), static_cast<int> (c.notes.size()));
    }
}

// The files of rendered phrases of every play style, as a reader pairs their notes.
TEST (MidiFileWriter, RenderedPhrasesOfEveryStyleWriteMatchedNotes)
{
    for (int style = 0; style < numPlayStyles; ++style)
        for (const std::uint32_t seed : { 11u, 12u, 13u })
        {
            SCOPED_TRACE (::testing::Message() << "style " << style << " seed " << seed);
            // A fresh processor and fixed seeds make each combination independent and repeatable.
            // The notes are copied after the style is set, and the processor's own bar count is
            // passed on, so the phrase is written with its own loop length.
            VornAudioProcessor processor;
            processor.generateProgression (seed);
            processor.setPlayStyle (style);
            const auto notes = processor.copyPhraseNotes();

            const auto file = buildMidiSequence (notes, laneAll, 92.0, processor.lengthBars.load());
            EXPECT_EQ (expectEveryNoteOffEndsASoundingNote (file), static_cast<int> (notes.size()));
        }
}

TEST (MidiFileWriter, NoNotesStillMakesAValidFile)
{
    // The only note is on the bass lane while the topline is asked for, so the filter leaves
    // nothing. What remains is the time signature, tempo, track name and end of track, the last at
    // 2 * 3840 ticks.
    const auto file = buildMidiSequence ({ note (36, 90, 0.0, 2.0, laneBass) }, laneTopline, 92.0, 2);
    const auto& track = onlyTrack (file);
    ASSERT_EQ (track.getNumEvents(), 4);
    EXPECT_TRUE (track.getEventPointer (0)->message.isTimeSignatureMetaEvent());
    EXPECT_TRUE (track.getEventPointer (1)->message.isTempoMetaEvent());
    EXPECT_TRUE (track.getEventPointer (2)->message.isTrackNameEvent());
    EXPECT_EQ (endOfTrackTick (file), 7680.0);
}

TEST_F (MidiFileWriterFiles, WritesTheSequenceAndReplacesAnExistingFile)
{
    const std::vector<PhraseNote> notes { note (60, 100, 0.0, 1.0), note (43, 70, 2.0, 1.5, laneBass) };
    const auto target = folder.getChildFile ("export.mid");
    // The old content is 3000 bytes, longer than either export, so a write that did not cut the
    // file off would leave a tail that the byte comparison catches. The second export, without
    // notes, is shorter than the first for the same reason.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("an older and much longer file ", 100)));

    ASSERT_TRUE (writeMidiFile (notes, laneAll, 92.0, 8, target));
    EXPECT_EQ (bytesOf (target), bytesOf (buildMidiSequence (notes, laneAll, 92.0, 8)));

    ASSERT_TRUE (writeMidiFile ({}, laneBass, 120.0, 1, target));
    EXPECT_EQ (bytesOf (target), bytesOf (buildMidiSequence ({}, laneBass, 120.0, 1)));
}

// Runs `write` with a file size limit of `bytes`, a stand-in for a disk that fills up partway through a file
// (root is bound by it too); the signal the limit raises is ignored, so the write sees the error instead.
bool withFileSizeLimit (rlim_t bytes, const std::function<bool()>& write)
{
    // Holds the limits found on entry, whatever they are, for restoring later.
    rlimit unlimited {};
    EXPECT_EQ (getrlimit (RLIMIT_FSIZE, &unlimited), 0);
    auto limited = unlimited;
    // Only the soft limit is lowered. The hard limit stays, since a process without privileges may
    // raise its soft limit back up to the hard one but could not raise a lowered hard limit.
    limited.rlim_cur = bytes;
    // By default SIGXFSZ ends the process, so it has to be ignored before the limit applies, and
    // its handler comes back only after the limit is lifted.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    // The limit covers every file the process writes, so only the callback runs under it; the
    // caller checks the result after the limit is restored.
    const auto result = write();

    setrlimit (RLIMIT_FSIZE, &unlimited);
    std::signal (SIGXFSZ, previousHandler);
    return result;
}

TEST_F (MidiFileWriterFiles, AWriteThatFailsPartwayLeavesTheExistingFileAsItWas)
{
    std::vector<PhraseNote> notes;
    // The last note starts at 399 * 0.08 = 31.92 beats, inside the 32 beats of 8 bars. A pitch
    // returns after 40 notes, 3.2 beats later, so no notes overlap.
    for (int i = 0; i < 400; ++i)
        notes.push_back (note (40 + i % 40, 100, i * 0.08, 0.05));

    // Shows that the export is over twice the 1024-byte limit used below, so the failure really
    // happens partway through the data.
    ASSERT_GT (bytesOf (buildMidiSequence (notes, laneAll, 92.0, 8)).size(), 2048u);

    const auto target = folder.getChildFile ("export.mid");
    ASSERT_TRUE (target.replaceWithText ("an earlier export"));

    EXPECT_FALSE (withFileSizeLimit (1024, [&] { return writeMidiFile (notes, laneAll, 92.0, 8, target); }));
    EXPECT_EQ (target.loadFileAsString(), "an earlier export");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << "no partial file is left beside it";
}

TEST_F (MidiFileWriterFiles, CreatesAMissingFolder)
{
    // Neither "new" nor "deeper" exists, so the writer has to create the whole chain of parents.
    const auto target = folder.getChildFile ("new/deeper/export.mid");
    EXPECT_TRUE (writeMidiFile ({ note (60, 100, 0.0, 1.0) }, laneAll, 92.0, 1, target));
    EXPECT_TRUE (target.existsAsFile());
}

TEST_F (MidiFileWriterFiles, AnUnwritableTargetGivesFalse)
{
    const auto blocker = folder.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    const auto busyFolder = folder.getChildFile ("busy");
    ASSERT_TRUE (busyFolder.createDirectory());
    ASSERT_TRUE (busyFolder.getChildFile ("inside.txt").replaceWithText ("keeps the folder"));

    const std::vector<PhraseNote> notes { note (60, 100, 0.0, 1.0) };
    // Three different obstacles: no path at all, a parent that is a plain file, and a target that
    // is itself a folder. The checks after them show that a failed write neither removed the
    // folder with its content nor changed the blocking file.
    EXPECT_FALSE (writeMidiFile (notes, laneAll, 92.0, 8, juce::File()));
    EXPECT_FALSE (writeMidiFile (notes, laneAll, 92.0, 8, blocker.getChildFile ("export.mid")));
    EXPECT_FALSE (writeMidiFile (notes, laneAll, 92.0, 8, busyFolder));
    EXPECT_TRUE (busyFolder.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "in the way");
}

TEST_F (MidiFileWriterTempFiles, WritesIntoTheVornTemporaryFolderUnderItsName)
{
    const std::vector<PhraseNote> notes { note (60, 100, 0.0, 1.0), note (36, 90, 0.0, 4.0, laneBass) };

    const auto file = writeTempMidiFile (notes, laneChords, 92.0, 8, "VORN");
    EXPECT_EQ (file, folder.getChildFile ("VORN/VORN_Chords_92bpm_8bars.mid"));
    EXPECT_EQ (bytesOf (file), bytesOf (buildMidiSequence (notes, laneChords, 92.0, 8)));

    // The name keeps the tempo as given, rounded with halves away from zero; the file clamps it.
    const std::vector<std::pair<double, std::string>> names {
        { 20.0, "VORN_All_20bpm_1bars.mid" }, { 999.0, "VORN_All_999bpm_1bars.mid" },
        { 92.5, "VORN_All_93bpm_1bars.mid" }, { 91.4, "VORN_All_91bpm_1bars.mid" },
    };
    // At 20 bpm the name says 20 while the tempo in the file is that of 30 bpm; the byte
    // comparison covers this because buildMidiSequence gets the same unclamped value.
    for (const auto& [bpm, name] : names)
    {
        const auto written = writeTempMidiFile (notes, laneAll, bpm, 1, "VORN");
        EXPECT_EQ (written.getFileName().toStdString(), name);
        EXPECT_EQ (bytesOf (written), bytesOf (buildMidiSequence (notes, laneAll, bpm, 1)));
    }
}

TEST_F (MidiFileWriterTempFiles, EachDragOverwritesTheFileOfTheSameName)
{
    const auto first = writeTempMidiFile ({ note (60, 100, 0.0, 1.0), note (62, 100, 1.0, 1.0) }, laneAll, 92.0, 8, "VORN");
    const auto second = writeTempMidiFile ({ note (67, 100, 0.0, 1.0) }, laneAll, 92.0, 8, "VORN");

    // The name is built from prefix, lane, tempo and bars, not from the notes, so both calls give
    // the same path and `first` now refers to the second export. Code that needs the earlier
    // content must copy it before the next call.
    EXPECT_EQ (first, second);
    EXPECT_EQ (bytesOf (second), bytesOf (buildMidiSequence ({ note (67, 100, 0.0, 1.0) }, laneAll, 92.0, 8)));
}

TEST_F (MidiFileWriterTempFiles, AnUnwritableTemporaryFolderGivesTheEmptyFile)
{
    const auto notAFolder = folder.getChildFile ("plain file");
    ASSERT_TRUE (notAFolder.replaceWithText ("no folder can be made in here"));
    // A plain file cannot contain the export folder, so creating it fails. TearDown restores the
    // value saved in SetUp, so the test may repoint the variable freely.
    setTemp (notAFolder);

    EXPECT_EQ (writeTempMidiFile ({ note (60, 100, 0.0, 1.0) }, laneAll, 92.0, 8, "VORN"), juce::File());
}

TEST_F (MidiFileWriterTempFiles, AbsurdTemposStillGiveAName)
{
    // Converting a double outside the range of int is undefined in C++, so such tempos must be
    // replaced before the name is made. NaN becomes 120 and the huge values become 300 or 30,
    // whereas 999 and 20 keep their own number in the name.
    const std::vector<std::pair<double, std::string>> names {
        { std::numeric_limits<double>::quiet_NaN(), "VORN_All_120bpm_1bars.mid" },
        { std::numeric_limits<double>::infinity(), "VORN_All_300bpm_1bars.mid" },
        { 1.0e300, "VORN_All_300bpm_1bars.mid" },
        { -1.0e300, "VORN_All_30bpm_1bars.mid" },
    };
    for (const auto& [bpm, name] : names)
        EXPECT_EQ (writeTempMidiFile ({}, laneAll, bpm, 1, "VORN").getFileName().toStdString(), name) << bpm;
}
