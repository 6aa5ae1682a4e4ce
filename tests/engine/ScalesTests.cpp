/*
 * Checks scale lookups by example. An explicit scale number wins, while 0 lets the mood choose the
 * mode; buildScale then lists seven pitch classes upward from the key, wrapped at 12, so the list
 * need not be sorted.
 */
#include "Scales.h"

#include <gtest/gtest.h>

using namespace Vorn;

TEST (ResolveMode, ExplicitScaleWinsAndAutoFollowsMood)
{
    EXPECT_EQ (resolveMode (0, 1), 2);
    EXPECT_EQ (resolveMode (4, 1), 4);
    EXPECT_EQ (resolveMode (0, 11), 1);

    const int expectedByMood[] = { 1, 2, 1, 3, 5, 2, 1, 3, 1, 2, 4, 1 };
    for (int mood = 0; mood < 12; ++mood)
        EXPECT_EQ (resolveMode (0, mood), expectedByMood[mood]) << mood;
}

TEST (BuildScale, Examples)
{
    EXPECT_EQ (buildScale (9, 0, 1), (Scale { 9, 11, 0, 2, 4, 5, 7 }));
    EXPECT_EQ (buildScale (0, 5, 0), (Scale { 0, 2, 4, 6, 7, 9, 11 }));
    EXPECT_EQ (buildScale (0, 4, 0), (Scale { 0, 1, 3, 5, 7, 8, 10 }));
    EXPECT_EQ (buildScale (2, 3, 0), (Scale { 2, 4, 5, 7, 9, 11, 0 }));
    // An unknown resolved mode plays Ionian.
    EXPECT_EQ (buildScale (0, 9, 0), (Scale { 0, 2, 4, 5, 7, 9, 11 }));
}

TEST (PreferFlats, Examples)
{
    struct Case { int key, scale, mood; bool flats; };
    // Key 0 with mood 1 resolves to mode 2 and takes flats. Key 12 in mode 2 does not, so it is
    // not wrapped to 0 here.
    const Case cases[] = {
        { 0, 0, 1, true },
        { 0, 1, 1, false },
        { 10, 1, 0, true },
        { 2, 4, 0, true },
        { 7, 5, 0, false },
        { 7, 3, 0, true },
        { 4, 2, 0, false },
        { 12, 2, 0, false },
        { -1, 2, 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (preferFlats (c.key, c.scale, c.mood), c.flats) << c.key << " " << c.scale << " " << c.mood;
}

TEST (ScaleTests, InScaleDiminishedFifthAndMoods)
{
    const auto cIonian = buildScale (0, 1, 0);
    const auto cAeolian = buildScale (0, 2, 0);

    EXPECT_TRUE (isInScale (11, cIonian));
    EXPECT_TRUE (isInScale (-1, cIonian));
    EXPECT_FALSE (isInScale (1, cIonian));

    // The first argument is a zero-based degree that wraps round the seven notes, so -1 means
    // degree 6. From B (11) up to F (5) is six semitones, a diminished fifth.
    EXPECT_TRUE (hasDiminishedFifth (6, cIonian));
    EXPECT_TRUE (hasDiminishedFifth (1, cAeolian));
    EXPECT_TRUE (hasDiminishedFifth (-1, cIonian));
    EXPECT_FALSE (hasDiminishedFifth (0, cIonian));
    EXPECT_FALSE (hasDiminishedFifth (4, cIonian));

    for (int mood = -1; mood <= 12; ++mood)
        EXPECT_EQ (allowsDiminished (mood), mood == 3 || mood == 6 || mood == 8 || mood == 11) << mood;
}
