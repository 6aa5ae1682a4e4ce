/*
 * Pins down the lookup functions that turn chord and setting numbers into intervals and display
 * text. The cases pick entries from the tables and then step outside them, because a number out of
 * range must give a fallback entry. Pitch classes are reduced modulo 12 before they are named or
 * compared.
 */
#include "ChordVocabulary.h"

#include <gtest/gtest.h>

using namespace Vorn;

TEST (ChordIntervals, OutOfRangeQualityIsMajorTriad)
{
    // Valid qualities run from 0 to 19, so 20 is the first one past the end; the fallback equals
    // the entry for quality 0.
    for (int quality : { 20, -1, 1000 })
    {
        ChordSpec spec;
        spec.quality = quality;
        EXPECT_EQ (chordIntervals (spec), (std::vector<int> { 0, 4, 7 })) << quality;
    }
}

TEST (ChordIntervals, TableEntries)
{
    struct Case { int quality; std::vector<int> intervals; };
    // Intervals are semitones above the root and may pass the octave: 14 is a ninth, 17 an
    // eleventh and 18 a raised eleventh.
    const Case cases[] = {
        { 0, { 0, 4, 7 } },
        { 6, { 0, 7, 12 } },
        { 11, { 0, 3, 6, 9 } },
        { 17, { 0, 3, 7, 10, 14, 17 } },
        { 19, { 0, 4, 7, 11, 18 } },
    };
    for (const auto& c : cases)
    {
        ChordSpec spec;
        spec.quality = c.quality;
        EXPECT_EQ (chordIntervals (spec), c.intervals) << c.quality;
    }
}

TEST (QualityText, SuffixesAndNames)
{
    struct Case { int quality; const char* suffix; const char* name; };
    const Case cases[] = {
        { 0, "", "Major" },
        { 13, "m(add9)", "Minor add9" },
        { 19, "maj7#11", "Lydian maj7#11" },
        { 10, "m7b5", "Half-Diminished (m7b5)" },
        { 20, "", "Major" },
        { -3, "", "Major" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (qualitySuffix (c.quality), c.suffix) << c.quality;
        EXPECT_EQ (qualityName (c.quality), c.name) << c.quality;
    }
}

TEST (NoteName, SharpsFlatsAndWrapping)
{
    EXPECT_EQ (noteName (6, true), "Gb");
    EXPECT_EQ (noteName (6, false), "F#");
    // Negative numbers wrap upwards: -1 is 11, a B, just as 13 is 1.
    EXPECT_EQ (noteName (-1, false), "B");
    EXPECT_EQ (noteName (13, true), "Db");
    EXPECT_EQ (noteName (10, true), "Bb");
}

TEST (ChordSymbol, Examples)
{
    struct Case { int root, quality, bass; bool flats; const char* symbol; };
    // A slash appears only if bass and root differ modulo 12: bass 12 under root 0 is still plain
    // C, while bass 7 gives C/G.
    const Case cases[] = {
        { 10, 7, 2, true, "Bbmaj7/D" },
        { 9, 1, 9, false, "Am" },
        { 0, 0, 12, false, "C" },
        { -1, 0, -1, false, "B" },
        { 4, 0, 16, false, "E" },
        { 0, 0, 7, false, "C/G" },
        { 1, 17, 8, false, "C#m11/G#" },
    };
    for (const auto& c : cases)
    {
        ChordSpec spec;
        spec.root = c.root;
        spec.quality = c.quality;
        spec.bass = c.bass;
        EXPECT_EQ (chordSymbol (spec, c.flats), c.symbol);
    }
}

TEST (DisplayNames, TablesAndOutOfRange)
{
    EXPECT_EQ (moodName (12), "Nostalgic / Lo-Fi");
    // A negative number gets a name as well, here the same one as mood 12.
    EXPECT_EQ (moodName (-1), "Nostalgic / Lo-Fi");
    EXPECT_EQ (moodName (8), "Gospel / Soulful R&B");
    EXPECT_EQ (moodName (11), "Bossa / Warm Acoustic");
    EXPECT_EQ (energyArcName (5), "Flat");
    EXPECT_EQ (energyArcName (4), "Pulse");
    EXPECT_EQ (toplineModeName (0), "Off");
    EXPECT_EQ (toplineModeName (3), "Spark");
    EXPECT_EQ (playStyleName (5), "Breathing");
    EXPECT_EQ (playStyleName (6), "Sustained");
    EXPECT_EQ (arpPatternName (6), "Organic Drift");
    EXPECT_EQ (arpPatternName (7), "Auto-Evolve");
    EXPECT_EQ (bassStyleName (3), "Pulse");
    EXPECT_EQ (bassStyleName (-2), "Anchor");
}
