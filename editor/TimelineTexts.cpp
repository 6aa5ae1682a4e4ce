/*
 * Turns bar numbers, chords, beat lengths and voiced pitches into display strings; the bar labels
 * are built once and returned by reference, the rest anew on each call.
 */
#include "TimelineTexts.h"

#include "ChordVocabulary.h"

#include <array>

namespace Vorn
{

const juce::String& barLabel (int bar)
{
    static const auto labels = []
    {
        std::array<juce::String, maxLengthBars + 1> texts;

        for (int i = 0; i <= maxLengthBars; ++i)
            texts[(size_t) i] = "BAR " + juce::String (i);

        return texts;
    }();

    // A bar outside the table takes the label at the nearer end, so -1 reads BAR 0.
    return labels[(size_t) juce::jlimit (0, maxLengthBars, bar)];
}

juce::String chordSymbolText (const ChordSpec& spec, bool useFlats)
{
    return juce::String (chordSymbol (spec, useFlats));
}

juce::String lengthText (double lengthBeats)
{
    auto text = juce::String (lengthBeats, 2);

    // Zeros go before the point, so 10.00 becomes "10." and then "10", keeping its own zero.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text + "b";
}

juce::String voicedNoteNames (const std::vector<VoicedNote>& notes, int octaveShift)
{
    static const char* const names[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    juce::String text;

    for (const auto& note : notes)
    {
        auto pitch = note.pitch + octaveShift * 12;

        // Folding must come before the naming: a negative pitch would give a negative index into
        // names.
        while (pitch < 24)
            pitch += 12;
        while (pitch > 108)
            pitch -= 12;

        if (text.isNotEmpty())
            text << ' ';

        text << names[pitch % 12] << juce::String (pitch / 12 - 1);
    }

    return text;
}

} // namespace Vorn
