#include "RandomDraws.h"

#include <gtest/gtest.h>

using namespace Vorn;

// The 10000th output of mt19937 seeded with 5489 is fixed by the C++ standard.
TEST (RandomDraws, GeneratorIsStandardMt19937)
{
    EngineRandom rng (5489u);
    rng.discard (9999);
    EXPECT_EQ (drawRaw (rng), 4123659995u);
}

TEST (RandomDraws, UnitDrawsAreBuiltFromRawOutputs)
{
    EngineRandom reference (42u), rng (42u);
    const auto a = static_cast<std::uint32_t> (reference());
    const auto b = static_cast<std::uint32_t> (reference());
    const auto c = static_cast<std::uint32_t> (reference());

    EXPECT_DOUBLE_EQ (drawUnitDouble (rng), (b * 2097152.0 + (a >> 11)) / 9007199254740992.0);
    EXPECT_FLOAT_EQ (drawUnitFloat (rng), static_cast<float> (c >> 8) / 16777216.0f);
}

TEST (RandomDraws, UnitDrawsStayBelowOne)
{
    EngineRandom rng (7u);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = drawUnitFloat (rng);
        const double d = drawUnitDouble (rng);
        ASSERT_GE (f, 0.0f);
        ASSERT_LT (f, 1.0f);
        ASSERT_GE (d, 0.0);
        ASSERT_LT (d, 1.0);
    }
    // The largest outputs still give values below one.
    EXPECT_LT (static_cast<float> (0xffffffffu >> 8) * (1.0f / 16777216.0f), 1.0f);
    EXPECT_LT ((4294967295.0 * 2097152.0 + (0xffffffffu >> 11)) / 9007199254740992.0, 1.0);
}

TEST (RandomDraws, ChoiceAndSeeding)
{
    EngineRandom reference (9u), rng (9u);
    EXPECT_EQ (drawChoice (rng, 7), static_cast<std::uint32_t> (reference()) % 7u);

    EXPECT_EQ (seedOrDrawn (1337u), 1337u);
    // Two non-deterministic draws collide with probability 2^-32 per pair; eight in a row never.
    bool anyDifferent = false;
    const auto first = seedOrDrawn (0);
    for (int i = 0; i < 8; ++i)
        anyDifferent = anyDifferent || seedOrDrawn (0) != first;
    EXPECT_TRUE (anyDifferent);
}
