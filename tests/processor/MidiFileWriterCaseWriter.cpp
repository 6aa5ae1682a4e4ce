// Writes the MIDI files that MidiFileWriterMidoCheck.py describes, so that a reader the project does not
// contain can check them. Usage: vorn_midi_file_case_writer cases.json results.txt
// Each case: {"name", "writer": "file" | "temp", "target" (file), "prefix" (temp), "lane", "bpm", "bars",
// "notes": [[pitch, velocity, startBeat, lengthBeats, lane], ...]}. Each result line: name, tab, written path
// (empty when the writer reported failure).

#include "MidiFileWriter.h"

#include <iostream>

using namespace Vorn;

namespace
{
std::vector<PhraseNote> notesOf (const juce::var& list)
{
    std::vector<PhraseNote> notes;
    if (const auto* array = list.getArray())
        for (const auto& n : *array)
            notes.push_back ({ static_cast<int> (n[0]), static_cast<int> (n[1]), static_cast<double> (n[2]),
                               static_cast<double> (n[3]), static_cast<int> (n[4]), 0 });
    return notes;
}

juce::File writeCase (const juce::var& c)
{
    const auto notes = notesOf (c["notes"]);
    const int lane = c["lane"];
    const double bpm = c["bpm"];
    const int bars = c["bars"];

    if (c["writer"].toString() == "temp")
        return writeTempMidiFile (notes, lane, bpm, bars, c["prefix"].toString());

    const juce::File target (c["target"].toString());
    return writeMidiFile (notes, lane, bpm, bars, target) ? target : juce::File();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " cases.json results.txt\n";
        return 2;
    }

    const auto cases = juce::JSON::parse (juce::File (argv[1]));
    if (cases.getArray() == nullptr)
    {
        std::cerr << "no cases in " << argv[1] << "\n";
        return 2;
    }

    juce::String results;
    for (const auto& c : *cases.getArray())
        results << c["name"].toString() << "\t" << writeCase (c).getFullPathName() << "\n";

    return juce::File (argv[2]).replaceWithText (results) ? 0 : 1;
}
