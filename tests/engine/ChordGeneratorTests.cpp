/*
 * Checks the chord generator by working its results out a second time. The exact tests start two
 * random generators on one seed, hand one to the code under test and replay the expected draws on
 * the other; where both can be compared afterwards, an extra or missing draw fails even if the
 * result is right. A replay therefore has to take its draws in the same order as the generator.
 * The broad tests lay out whole phrases instead: harmonyOrder gives each slot a phrase role, and
 * expectPhraseRules checks the finished chord against the degrees that role allows.
 */
#include "ChordGenerator.h"
#include "ChordSpecPrinting.h"
#include "ChordVocabulary.h"
#include "PhraseGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

using namespace Vorn;

namespace
{
    const Scale cMajor = buildScale (0, scaleIonian, 0);
    const Scale cMinor = buildScale (0, scaleAeolian, 0);
    const Scale cDorian = buildScale (0, scaleDorian, 0);
    const Scale cPhrygian = buildScale (0, scalePhrygian, 0);
    const Scale cLydian = buildScale (0, scaleLydian, 0);

    // Degrees 1, 3, 4 and 6 of this made-up scale all have a diminished fifth.
    const Scale allDiminished { 0, 1, 2, 6, 7, 7, 0 };

    // Leaves key at its default. The tests that compare results with the C scales above rely on
    // that default being C.
    GenerationSettings makeSettings (int mood, int scale, float spice, int bars, std::uint32_t seed, int phrasing = 0)
    {
        GenerationSettings settings;
        settings.mood = mood;
        settings.scale = scale;
        settings.spice = spice;
        settings.lengthBars = bars;
        settings.seed = seed;
        settings.phrasing = phrasing;
        return settings;
    }

    Chord makeSlot (double start, double length, bool approach = false)
    {
        Chord chord;
        chord.startBeat = start;
        chord.lengthBeats = length;
        chord.approach = approach;
        return chord;
    }

    std::vector<Chord> oneSlotPerBar (int bars)
    {
        std::vector<Chord> chords;
        for (int bar = 0; bar < bars; ++bar)
        {
            chords.push_back (makeSlot (4.0 * bar, 4.0));
            chords.back().index = bar;
        }
        return chords;
    }

    ChordSpec plainTriad (const Scale& scale, int degree)
    {
        const auto d = static_cast<size_t> (degree);
        ChordSpec spec;
        spec.root = scale[d];
        spec.bass = scale[d];
        // A third of three semitones gives quality 1, any other 0. In C major, degree 1 has 5 - 2
        // = 3 and gets 1, degree 0 has 4 - 0 = 4 and gets 0. On degree 6 the third wraps round the
        // octave: 2 - 11 = -9, which normalises to 3.
        spec.quality = normalisePitchClass (scale[(d + 2) % 7] - scale[d]) == 3 ? 1 : 0;
        spec.degree = degree;
        return spec;
    }

    // The free choice worked by hand: the previous degree, and a diminished fifth the mood does not want,
    // are drawn again up to six times. draws counts the weighted choices made.
    int freeChoiceByHand (int previous, const Scale& scale, int mood, float spice, EngineRandom& replay, int& draws)
    {
        const bool diminishedAllowed = allowsDiminished (mood);
        const auto acceptable = [&] (int d)
        {
            // A diminished fifth passes here only when the mood allows it and SPICE lies above
            // 0.55; the fallback after the loop tests the mood alone.
            return d != previous && (! hasDiminishedFifth (d, scale) || (diminishedAllowed && spice > 0.55f));
        };

        int degree = ChordGenerator::nextDegree (previous, mood, spice, replay);
        // The first draw counts as 1, so the loop can reach 7: one choice and six redraws. Each
        // call may advance replay, which stays in step with the generator only if both stop at the
        // same draw.
        for (draws = 1; draws < 7 && ! acceptable (degree); ++draws)
            degree = ChordGenerator::nextDegree (previous, mood, spice, replay);

        const int fallback = previous == 0 ? 3 : 0;
        // After the last draw a repeat is replaced, and so is a diminished degree in a mood that
        // does not allow one. In a mood that does, a diminished seventh draw stays even at low
        // SPICE. The fallback itself is not tested: from the tonic it is 3 even in Lydian, where 3
        // is diminished.
        if (degree == previous || (hasDiminishedFifth (degree, scale) && ! diminishedAllowed))
            return fallback;
        return degree;
    }

    int freeChoiceByHand (int previous, const Scale& scale, int mood, float spice, EngineRandom& replay)
    {
        int draws = 0;
        return freeChoiceByHand (previous, scale, mood, spice, replay, draws);
    }

    // The order matters, since the opening is picked by a raw draw modulo 3: a draw of 7 gives
    // index 1, degree 0, for mood 0. A single entry means the opening takes no draw.
    std::vector<int> startDegrees (int mood)
    {
        if (mood == 0 || mood == 4)
            return { 3, 0, 5 };
        if (mood == 3 || mood == 6)
            return { 1, 0, 3 };
        return { 0 };
    }

    std::set<int> halfCadenceDegrees (int mode, const Scale& scale)
    {
        // Candidates with a diminished fifth drop out, and if none is left, 4 and 3 come back
        // regardless. C Phrygian starts from 4, 3 and 6 and loses 4, because G to D flat is six
        // semitones.
        std::set<int> degrees;
        for (const int d : { 4, 3, (mode == scaleAeolian || mode == scalePhrygian) ? 6 : 1 })
            if (! hasDiminishedFifth (d, scale))
                degrees.insert (d);
        return degrees.empty() ? std::set<int> { 4, 3 } : degrees;
    }

    std::set<int> secondPhraseDegrees (int mode, const Scale& scale, std::optional<int> start)
    {
        // Phrygian falls in with the major-like modes here, unlike in the half cadence. The start
        // degree is left out so that the second phrase opens elsewhere. 3 is added when nothing is
        // left, and also when the start is unknown, where the check has to be looser.
        const bool minorLike = mode == scaleAeolian || mode == scaleDorian;
        std::set<int> degrees;
        for (const int d : minorLike ? std::vector<int> { 5, 3, 2, 6 } : std::vector<int> { 3, 5, 1 })
            if (! hasDiminishedFifth (d, scale) && (! start || d != *start))
                degrees.insert (d);
        if (degrees.empty() || ! start)
            degrees.insert (3);
        return degrees;
    }

    enum class Role { locked, opening, secondPhrase, answer, halfCadence, finalCadence, free };

    struct Visit
    {
        size_t slot;
        Role role;
        size_t openingSlot; // for an answer: the slot of group 0 it repeats
    };

    // The order in which slots receive harmony and the phrase role of each, from the phrase-group rules.
    std::vector<Visit> harmonyOrder (const std::vector<Chord>& chords, int lengthBars)
    {
        const int bars = std::clamp (lengthBars, 1, 16);
        // Up to 16 bars make at most four groups of four bars, a partial one included: 6 bars give
        // (6 + 3) / 4 = 2.
        const int groupCount = std::max (1, (bars + 3) / 4);
        std::vector<std::vector<size_t>> groups (static_cast<size_t> (groupCount));

        for (size_t i = 0; i < chords.size(); ++i)
        {
            if (chords[i].approach)
                continue;
            // The half beat lets a slot that comes slightly early belong to the group it leads
            // into: beat 15.5 gives 16 / 16 = 1, group 1, while 15.25 stays in group 0. The clamp
            // puts anything later into the last group.
            const int g = std::clamp (static_cast<int> (std::floor ((chords[i].startBeat + 0.5) / 16.0)), 0, groupCount - 1);
            groups[static_cast<size_t> (g)].push_back (i);
        }

        // A cadence needs a group whose four bars all lie inside the phrase and that has at least
        // two slots. With 6 bars, group 0 can qualify and group 1 cannot, as it would end at bar
        // 8.
        const auto complete = [&] (int g) { return 4 * (g + 1) <= bars && groups[static_cast<size_t> (g)].size() >= 2; };

        std::vector<Visit> visits;
        for (int g = 0; g < groupCount; ++g)
        {
            const auto& group = groups[static_cast<size_t> (g)];
            const size_t n = group.size();

            for (size_t i = 0; i < n; ++i)
            {
                // Cadences close a group on its last slot. At one slot a bar, 16 bars give half
                // cadences in group 4 / 2 - 1 = 1 (slot 7) and group 2 (slot 11), then the final
                // one on slot 15. With 12 bars, group 2 is also the last group; the half cadence
                // is tested first, so there is no final cadence.
                const bool last = i + 1 == n;
                Visit visit { group[i], Role::free, 0 };

                // The order of the tests is the priority: a lock beats every other role, and an
                // answer beats the half cadence when a short group makes both fit.
                if (chords[group[i]].locked)
                    visit.role = Role::locked;
                else if (g == 0 && i == 0)
                    visit.role = Role::opening;
                else if (g == 2 && i == 0)
                    visit.role = Role::secondPhrase;
                else if ((g == 1 || g == 3) && i < 2 && groups[0].size() > i
                         && ! (g == groupCount - 1 && last && complete (g)) && ! (n >= 3 && i == n - 2))
                {
                    // Groups 1 and 3 repeat the first two chords of group 0. Left out are the slot
                    // of the final cadence and, in a group of three or more, the slot before its
                    // last, so a group of three answers with its first slot only.
                    visit.role = Role::answer;
                    visit.openingSlot = groups[0][i];
                }
                else if (last && complete (g) && ((bars >= 6 && g == groupCount / 2 - 1) || g == 2))
                    visit.role = Role::halfCadence;
                else if (last && complete (g) && g == groupCount - 1 && bars >= 4)
                    visit.role = Role::finalCadence;

                visits.push_back (visit);
            }
        }
        return visits;
    }

    // Checks every slot of a generated progression against the rule of its phrase role.
    void expectPhraseRules (const std::vector<Chord>& before, const std::vector<Chord>& after,
                            const GenerationSettings& settings)
    {
        const int mode = resolveMode (settings.scale, settings.mood);
        const auto scale = buildScale (settings.key, settings.scale, settings.mood);
        const auto visits = harmonyOrder (after, settings.lengthBars);

        ASSERT_EQ (before.size(), after.size());
        for (size_t i = 0; i < after.size(); ++i)
        {
            // Generating harmony may change only index and spec; timing, flags and voiced notes
            // have to come back as they went in.
            ASSERT_EQ (after[i].index, static_cast<int> (i));
            ASSERT_EQ (after[i].startBeat, before[i].startBeat);
            ASSERT_EQ (after[i].lengthBeats, before[i].lengthBeats);
            ASSERT_EQ (after[i].approach, before[i].approach);
            ASSERT_EQ (after[i].offBeat, before[i].offBeat);
            ASSERT_EQ (after[i].locked, before[i].locked);
            ASSERT_EQ (after[i].notes, before[i].notes);
            if (after[i].locked)
            {
                ASSERT_EQ (after[i].spec, before[i].spec) << "slot " << i;
            }
        }

        std::optional<int> start;
        // A locked first slot leaves start empty, and the checks on answers and the second phrase
        // then allow more.
        if (! visits.empty() && visits.front().role == Role::opening)
            start = after[visits.front().slot].spec.degree;

        std::optional<int> previous = start;

        for (const auto& visit : visits)
        {
            const auto& spec = after[visit.slot].spec;
            const int d = spec.degree;

            if (visit.role == Role::locked)
            {
                // A locked chord without a degree, marked -1, does not move the previous degree,
                // so the next free choice is still compared with the slot before.
                if (d >= 0)
                    previous = d;
                continue;
            }

            ASSERT_GE (d, 0);
            ASSERT_LE (d, 6);

            // The chord sits on its degree, unless a rule of the quality table moved it.
            const bool onDegree = spec.root == scale[static_cast<size_t> (d)];
            // The degree keeps its number while the root moves two scale steps up: degree 6 of C
            // major, B, becomes scale[(6 + 2) % 7], which is D. The other exception is a borrowed
            // chord one semitone above the tonic.
            const bool replacedDiminished = hasDiminishedFifth (d, scale) && spec.root == scale[static_cast<size_t> ((d + 2) % 7)];
            const bool neapolitan = spec.borrowed && spec.root == normalisePitchClass (scale[0] + 1);
            ASSERT_TRUE (onDegree || replacedDiminished || neapolitan) << "slot " << visit.slot;

            switch (visit.role)
            {
                case Role::opening:
                {
                    const auto starts = startDegrees (settings.mood);
                    ASSERT_NE (std::find (starts.begin(), starts.end(), d), starts.end());
                    break;
                }
                case Role::secondPhrase:
                    ASSERT_EQ (secondPhraseDegrees (mode, scale, start).count (d), 1u) << "slot " << visit.slot;
                    break;
                case Role::answer:
                {
                    // An answer repeats the degree its opening slot really got, unless that is -1,
                    // as on a locked chord set by hand, or diminished. It then takes the start
                    // degree, and without a known start nothing is asserted.
                    const int source = after[visit.openingSlot].spec.degree;
                    if (source >= 0 && ! hasDiminishedFifth (source, scale))
                    {
                        ASSERT_EQ (d, source) << "slot " << visit.slot;
                    }
                    else if (start)
                    {
                        ASSERT_EQ (d, *start) << "slot " << visit.slot;
                    }
                    break;
                }
                case Role::halfCadence:
                    ASSERT_EQ (halfCadenceDegrees (mode, scale).count (d), 1u) << "slot " << visit.slot;
                    break;
                case Role::finalCadence:
                    // The limit is strict: at exactly 0.72 only the tonic will do. Above it the
                    // cadence may also end on 5 in Aeolian or on 3 in the other modes.
                    if (settings.spice > 0.72f)
                    {
                        ASSERT_TRUE (d == 0 || d == (mode == scaleAeolian ? 5 : 3)) << "slot " << visit.slot;
                    }
                    else
                    {
                        ASSERT_EQ (d, 0) << "slot " << visit.slot;
                    }
                    break;
                case Role::free:
                    if (previous)
                    {
                        // The fallback is exempt from the test for diminished fifths, because it
                        // is taken without one. Moods that allow them are left out altogether,
                        // since there a diminished degree can come from an ordinary draw or
                        // survive as the last one.
                        const int fallback = *previous == 0 ? 3 : 0;
                        ASSERT_NE (d, *previous) << "slot " << visit.slot;
                        if (! allowsDiminished (settings.mood) && d != fallback)
                        {
                            ASSERT_FALSE (hasDiminishedFifth (d, scale)) << "slot " << visit.slot;
                        }
                    }
                    break;
                case Role::locked:
                    break;
            }

            previous = d;
        }

        // Approach slots lead into the slot after them.
        const float s = settings.spice;
        const bool diatonic = s < 0.62f && ! (allowsDiminished (settings.mood) && s >= 0.42f);
        const bool minorish = mode == scaleAeolian || mode == scaleDorian;

        for (size_t i = 0; i < after.size(); ++i)
        {
            // The last slot leads round to the first. A locked approach, or one followed by
            // another approach, is not checked here.
            const auto& next = after[(i + 1) % after.size()];
            if (! after[i].approach || after[i].locked || next.approach)
                continue;

            const auto& spec = after[i].spec;

            if (diatonic)
            {
                std::set<int> degrees;
                if (next.spec.degree != 0)
                    degrees = { minorish ? 6 : 3 };
                else
                    degrees = minorish ? std::set<int> { 6, 4 } : std::set<int> { 4 };
                // A diminished candidate gives way to 3. In Phrygian, which does not count as
                // minor-ish here, the 4 before the tonic becomes 3 that way.
                std::set<int> allowed;
                for (const int d : degrees)
                    allowed.insert (hasDiminishedFifth (d, scale) ? 3 : d);

                ASSERT_EQ (allowed.count (spec.degree), 1u) << "approach slot " << i;
                ASSERT_FALSE (spec.borrowed);
            }
            else
            {
                ASSERT_EQ (spec.degree, -1);
                ASSERT_TRUE (spec.borrowed);
                ASSERT_EQ (spec.bass, spec.root);
                // Distance of the approach above its target, brought into 0 to 11. Before root 7,
                // a root of 8 gives 1, a root of 6 gives -1 and so 11, and a root of 2 gives -5
                // and so 7.
                const int step = normalisePitchClass (spec.root - next.spec.root);
                if (step == 1)
                {
                    ASSERT_EQ (spec.quality, s > 0.68f ? 16 : 9);
                }
                else if (step == 11)
                {
                    ASSERT_EQ (spec.quality, 11);
                }
                else
                {
                    ASSERT_EQ (step, 7);
                    ASSERT_EQ (spec.quality, s > 0.55f ? 18 : 9);
                }
            }
        }
    }
} // namespace

// ---- nextDegree -----------------------------------------------------------------------------------------

TEST (NextDegree, FollowsTheCumulativeWeightsOfTheMoodsRow)
{
    // Row 0 of the moods 2 and 4: 0.04, 0.12, 0.10, 0.36, 0.20, 0.18, 0 summed up.
    const std::array<double, 6> plain { 0.04, 0.16, 0.26, 0.62, 0.82, 1.0 };
    // Above SPICE 0.55 every non-zero weight gains (spice - 0.55) x 0.05: 0.02 at 0.95, so the row sums to 1.12.
    const std::array<double, 6> spiced { 0.06 / 1.12, 0.20 / 1.12, 0.32 / 1.12, 0.70 / 1.12, 0.92 / 1.12, 1.0 };

    for (std::uint32_t seed = 1; seed <= 2000; ++seed)
    {
        for (const auto& [spice, cumulative] : { std::pair { 0.3f, plain }, std::pair { 0.55f, plain }, std::pair { 0.95f, spiced } })
        {
            EngineRandom rng (seed), replay (seed);
            const double u = drawUnitDouble (replay);
            // The degree is the index of the first cumulative weight not below u. A draw of 0.27
            // passes 0.26 and lands on 3 in the plain row; in the spiced row 0.32 / 1.12 is about
            // 0.286, so the same draw gives 2.
            const auto expected = std::find_if (cumulative.begin(), cumulative.end(), [u] (double c) { return c >= u; });

            ASSERT_EQ (ChordGenerator::nextDegree (0, 2, spice, rng), static_cast<int> (expected - cumulative.begin()));
            ASSERT_EQ (rng, replay) << "one unit double, two outputs";
        }
    }
}

TEST (NextDegree, NeverPicksAZeroWeight)
{
    struct Case
    {
        int mood;
        int unreachable;
    };

    // Column 1 is zero in the tables of moods 1, 9, 5 and 7; column 6 in those of moods 0, 11, 2, 4, 3, 6, 8.
    for (const auto& c : { Case { 1, 1 }, Case { 9, 1 }, Case { 5, 1 }, Case { 7, 1 }, Case { 0, 6 },
                           Case { 11, 6 }, Case { 2, 6 }, Case { 4, 6 }, Case { 3, 6 }, Case { 6, 6 }, Case { 8, 6 } })
    {
        EngineRandom rng (11u);
        std::set<int> seen;
        // i % 7 and i % 2 together run through all seven rows at both SPICE values. SPICE 1.0
        // shows that the extra weight does not lift a zero, and the count of six below proves that
        // the other degrees do turn up.
        for (int i = 0; i < 3000; ++i)
            seen.insert (ChordGenerator::nextDegree (i % 7, c.mood, i % 2 == 0 ? 0.2f : 1.0f, rng));

        EXPECT_EQ (seen.count (c.unreachable), 0u) << "mood " << c.mood;
        EXPECT_EQ (seen.size(), 6u) << "mood " << c.mood;
    }
}

TEST (NextDegree, ClampsThePreviousDegreeAndToleratesUnknownMoods)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed)
    {
        EngineRandom a (seed), b (seed), c (seed), d (seed);
        EXPECT_EQ (ChordGenerator::nextDegree (-3, 1, 0.5f, a), ChordGenerator::nextDegree (0, 1, 0.5f, b));
        EXPECT_EQ (ChordGenerator::nextDegree (9, 1, 0.5f, c), ChordGenerator::nextDegree (6, 1, 0.5f, d));

        // The value 12 shares the table of mood 10.
        EngineRandom e (seed), f (seed);
        EXPECT_EQ (ChordGenerator::nextDegree (seed % 7, 12, 0.7f, e), ChordGenerator::nextDegree (seed % 7, 10, 0.7f, f));
    }

    // The three moods tried here have no table and answer 0 wherever the random stream stands, so
    // they can share one generator.
    EngineRandom rng (5u);
    for (const int mood : { -1, 13, 100 })
        EXPECT_EQ (ChordGenerator::nextDegree (4, mood, 0.9f, rng), 0);
}

// ---- cadence and phrase-opening degrees ------------------------------------------------------------------

TEST (PhraseDegrees, HalfCadenceCandidatesByMode)
{
    struct Case
    {
        int mode;
        Scale scale;
        std::vector<int> candidates;
    };

    // The order is part of the expectation, because the draw indexes into it. With the two
    // candidates of Phrygian a raw draw of 5 gives 5 % 2 = 1, degree 6; the modulus shrinks with
    // the list.
    const Case cases[] {
        { scaleIonian, cMajor, { 4, 3, 1 } },
        { scaleAeolian, cMinor, { 4, 3, 6 } },
        { scaleDorian, cDorian, { 4, 3, 1 } },
        { scalePhrygian, cPhrygian, { 3, 6 } }, // G dim drops out
        { scaleLydian, cLydian, { 4, 1 } },     // F# dim drops out
        { scaleIonian, allDiminished, { 4, 3 } },
    };

    for (const auto& c : cases)
    {
        for (std::uint32_t seed = 1; seed <= 50; ++seed)
        {
            EngineRandom rng (seed), replay (seed);
            const auto expected = c.candidates[drawRaw (replay) % c.candidates.size()];
            EXPECT_EQ (ChordGenerator::pickHalfCadenceDegree (c.mode, c.scale, rng), expected) << "mode " << c.mode;
            EXPECT_EQ (rng, replay);
        }
    }
}

TEST (PhraseDegrees, SecondPhraseCandidatesByModeAndStart)
{
    struct Case
    {
        int mode;
        Scale scale;
        int start;
        std::vector<int> candidates;
    };

    // The start degree and diminished ones are already taken out. C Lydian from start 1 loses 3 (F
    // sharp) and 1, which leaves 5 alone; the test still expects one draw for it.
    const Case cases[] {
        { scaleIonian, cMajor, 0, { 3, 5, 1 } },
        { scaleIonian, cMajor, 3, { 5, 1 } },
        { scaleAeolian, cMinor, 3, { 5, 2, 6 } },
        { scaleDorian, cDorian, 0, { 3, 2, 6 } },   // A dim drops out
        { scalePhrygian, cPhrygian, 5, { 3, 1 } },
        { scaleLydian, cLydian, 1, { 5 } },
    };

    for (const auto& c : cases)
    {
        for (std::uint32_t seed = 1; seed <= 50; ++seed)
        {
            EngineRandom rng (seed), replay (seed);
            const auto expected = c.candidates[drawRaw (replay) % c.candidates.size()];
            EXPECT_EQ (ChordGenerator::pickSecondPhraseDegree (c.mode, c.scale, c.start, rng), expected) << "mode " << c.mode;
            EXPECT_EQ (rng, replay);
        }
    }

    // Nothing left: degree 3 without a draw.
    EngineRandom rng (1u);
    // A copy from before the call; comparing with it shows that the fallback leaves the random
    // stream where it was. In this scale 3 and 1 are diminished, and 5 is the start.
    const EngineRandom untouched = rng;
    EXPECT_EQ (ChordGenerator::pickSecondPhraseDegree (scaleIonian, allDiminished, 5, rng), 3);
    EXPECT_EQ (rng, untouched);
}

// ---- approach chords -------------------------------------------------------------------------------------

TEST (ApproachChord, DiatonicApproachLeadsByDegree)
{
    struct Case
    {
        int mood;
        int scale;
        float spice;
        int nextDegree;
        bool drawsFirst; // the minor-ish choice between 6 and 4 before the tonic
        int degree;      // when there is no draw
    };

    const Case cases[] {
        { 2, scaleIonian, 0.3f, 0, false, 4 },
        { 2, scaleIonian, 0.3f, 5, false, 3 },
        { 2, scaleIonian, 0.3f, -1, false, 3 },
        { 6, scaleIonian, 0.41f, 2, false, 3 },     // jazz moods stay diatonic below 0.42
        { 2, scaleIonian, 0.61f, 0, false, 4 },
        { 10, scalePhrygian, 0.3f, 0, false, 3 },   // G dim in Phrygian gives way to 3
        { 1, scaleAeolian, 0.3f, 2, false, 6 },
        { 3, scaleDorian, 0.3f, 4, false, 6 },
        { 1, scaleAeolian, 0.3f, 0, true, 0 },
    };

    for (const auto& c : cases)
    {
        const auto settings = makeSettings (c.mood, c.scale, c.spice, 4, 1u);
        const auto scale = buildScale (0, c.scale, c.mood);
        ChordSpec next;
        next.degree = c.nextDegree;

        for (std::uint32_t seed = 1; seed <= 100; ++seed)
        {
            EngineRandom rng (seed), replay (seed);
            // The choice is drawn before buildChord takes any draws of its own from the same
            // replay; swapping them would shift both. A draw of 0.4 gives degree 6 and 0.6 gives
            // 4.
            const int degree = c.drawsFirst ? (drawUnitFloat (replay) < 0.55f ? 6 : 4) : c.degree;
            auto expected = ChordGenerator::buildChord (degree, scale, resolveMode (c.scale, c.mood), c.mood, c.spice,
                                                        false, false, replay);
            // An approach inside the scale has to come back unmarked, whatever buildChord did with
            // the flag.
            expected.borrowed = false;

            ASSERT_EQ (ChordGenerator::approachChord (next, settings, rng), expected) << "mood " << c.mood;
            ASSERT_EQ (rng, replay);
        }
    }
}

TEST (ApproachChord, ChromaticApproachChoosesByOneDraw)
{
    struct Case
    {
        int mood;
        float spice;
        int nextRoot;
    };

    // Mood 3 at SPICE 0.7 before root 7, by its one draw: 0.3 gives root 8 with quality 16, 0.6
    // gives (7 + 7) % 12 = 2 with quality 18, and 0.8 gives root 6 with quality 11.
    for (const auto& c : { Case { 3, 0.7f, 7 }, Case { 6, 0.6f, 11 }, Case { 6, 0.42f, 0 }, Case { 8, 0.5f, 4 },
                           Case { 2, 0.62f, 9 }, Case { 1, 0.9f, 2 }, Case { 12, 0.8f, 5 } })
    {
        const auto settings = makeSettings (c.mood, 0, c.spice, 4, 1u);
        ChordSpec next;
        next.root = c.nextRoot;
        next.bass = c.nextRoot;
        next.degree = 4;

        std::set<int> roots;
        for (std::uint32_t seed = 1; seed <= 200; ++seed)
        {
            EngineRandom rng (seed), replay (seed);
            const float u = drawUnitFloat (replay);
            ChordSpec expected;
            expected.degree = -1;
            expected.borrowed = true;

            if ((c.mood == 3 || c.mood == 6) && c.spice > 0.5f && u < 0.45f)
            {
                expected.root = (c.nextRoot + 1) % 12;
                expected.quality = c.spice > 0.68f ? 16 : 9;
            }
            else if (c.mood == 8 || u > 0.72f)
            {
                expected.root = (c.nextRoot + 11) % 12;
                expected.quality = 11;
            }
            else
            {
                expected.root = (c.nextRoot + 7) % 12;
                expected.quality = c.spice > 0.55f ? 18 : 9;
            }
            expected.bass = expected.root;

            ASSERT_EQ (ChordGenerator::approachChord (next, settings, rng), expected) << "mood " << c.mood;
            ASSERT_EQ (rng, replay);
            roots.insert (expected.root);
        }

        // Counts the branches a case can reach, so one that is never taken fails too: one root for
        // mood 8, three where the semitone above is possible, otherwise two.
        EXPECT_EQ (roots.size(), c.mood == 8 ? 1u : (c.mood == 3 || (c.mood == 6 && c.spice > 0.5f)) ? 3u : 2u);
    }
}

// ---- generateHarmony -------------------------------------------------------------------------------------

TEST (GenerateHarmony, EmptyProgressionStaysEmpty)
{
    std::vector<Chord> chords;
    ChordGenerator::generateHarmony (chords, makeSettings (0, 0, 0.5f, 4, 0u));
    EXPECT_TRUE (chords.empty());
}

TEST (GenerateHarmony, FourBarsWorkedDrawForDraw)
{
    // Mood 2 starts on the tonic without a draw; below SPICE 0.1 every chord is its plain triad.
    for (std::uint32_t seed = 1; seed <= 100; ++seed)
    {
        auto chords = oneSlotPerBar (4);
        // A wrong index on purpose, to see that generating renumbers the slots.
        chords[2].index = 17;
        ChordGenerator::generateHarmony (chords, makeSettings (2, 0, 0.05f, 4, seed));

        // Only slots 1 and 2 need replaying: the opening has a single start degree, and the final
        // cadence at this SPICE is the tonic whatever is drawn.
        EngineRandom replay (seed);
        const int second = freeChoiceByHand (0, cMajor, 2, 0.05f, replay);
        const int third = freeChoiceByHand (second, cMajor, 2, 0.05f, replay);

        const std::array<int, 4> degrees { 0, second, third, 0 };
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (chords[i].spec, plainTriad (cMajor, degrees[i])) << "seed " << seed << " slot " << i;
            EXPECT_EQ (chords[i].index, static_cast<int> (i));
        }
    }
}

TEST (GenerateHarmony, StartDrawAndClosingApproachWorkedByHand)
{
    for (std::uint32_t seed = 1; seed <= 100; ++seed)
    {
        std::vector<Chord> chords { makeSlot (0, 4), makeSlot (4, 4), makeSlot (8, 4), makeSlot (12, 3), makeSlot (15, 1, true) };
        ChordGenerator::generateHarmony (chords, makeSettings (0, 0, 0.05f, 4, seed));

        EngineRandom replay (seed);
        const int start = std::array<int, 3> { 3, 0, 5 }[drawRaw (replay) % 3];
        const int second = freeChoiceByHand (start, cMajor, 0, 0.05f, replay);
        const int third = freeChoiceByHand (second, cMajor, 0, 0.05f, replay);

        EXPECT_EQ (chords[0].spec, plainTriad (cMajor, start));
        EXPECT_EQ (chords[1].spec, plainTriad (cMajor, second));
        EXPECT_EQ (chords[2].spec, plainTriad (cMajor, third));
        EXPECT_EQ (chords[3].spec, plainTriad (cMajor, 0)) << "the last non-approach slot is the final cadence";
        // The approach wraps round to the first slot: V before the tonic, IV before anything else.
        EXPECT_EQ (chords[4].spec, plainTriad (cMajor, start == 0 ? 4 : 3));
    }
}

TEST (GenerateHarmony, FreeChoiceRedrawsUpToSixTimes)
{
    struct Case
    {
        int mood;
        int scale;
    };

    // Two bars: the opening, then one free choice. Below SPICE 0.1 the chords draw nothing themselves.
    int choicesThatNeededEveryRedraw = 0;

    for (const auto& c : { Case { 0, scaleLydian }, Case { 3, 0 }, Case { 1, scaleIonian }, Case { 10, 0 } })
    {
        const auto scale = buildScale (0, c.scale, c.mood);

        // A choice that runs to seven draws is rare, hence 6000 seeds for each of the four cases.
        // Without the count checked at the end, the test could pass with the limit of the loop
        // never reached.
        for (std::uint32_t seed = 1; seed <= 6000; ++seed)
        {
            auto chords = oneSlotPerBar (2);
            ChordGenerator::generateHarmony (chords, makeSettings (c.mood, c.scale, 0.05f, 2, seed));

            EngineRandom replay (seed);
            const auto starts = startDegrees (c.mood);
            const int start = starts.size() == 1 ? starts[0] : starts[drawRaw (replay) % 3];
            int draws = 0;
            const int second = freeChoiceByHand (start, scale, c.mood, 0.05f, replay, draws);

            ASSERT_EQ (chords[0].spec.degree, start) << "mood " << c.mood << " seed " << seed;
            ASSERT_EQ (chords[1].spec.degree, second) << "mood " << c.mood << " seed " << seed;
            choicesThatNeededEveryRedraw += draws == 7 ? 1 : 0;
        }
    }

    EXPECT_GT (choicesThatNeededEveryRedraw, 3);
}

TEST (GenerateHarmony, LockedSlotsKeepTheirChordAndLeadTheNextChoice)
{
    for (std::uint32_t seed = 1; seed <= 100; ++seed)
    {
        // 5 is a degree the next choice must avoid; -1 marks a chord that has none. The root and
        // bass set below lie outside C major, so a regenerated chord would show.
        for (const int lockedDegree : { 5, -1 })
        {
            auto chords = oneSlotPerBar (4);
            chords[1].locked = true;
            chords[1].spec.root = 1;
            chords[1].spec.bass = 8;
            chords[1].spec.quality = 11;
            chords[1].spec.degree = lockedDegree;
            chords[1].spec.borrowed = true;
            chords[1].notes = { VoicedNote { 44, 90, 0.0, true } };
            const auto lockedSlot = chords[1];

            ChordGenerator::generateHarmony (chords, makeSettings (2, 0, 0.05f, 4, seed));

            EXPECT_EQ (chords[1], lockedSlot);

            // A locked degree of -1 leaves the previous degree at the tonic of slot 0.
            EngineRandom replay (seed);
            const int third = freeChoiceByHand (lockedDegree >= 0 ? lockedDegree : 0, cMajor, 2, 0.05f, replay);
            EXPECT_EQ (chords[2].spec, plainTriad (cMajor, third)) << "seed " << seed;
            EXPECT_EQ (chords[3].spec, plainTriad (cMajor, 0));
        }
    }
}

TEST (GenerateHarmony, FinalCadenceAboveSpiceSevenTenthsMayLandOffTheTonic)
{
    struct Case
    {
        int scale;
        float spice;
        std::set<int> expected;
    };

    for (const auto& c : { Case { scaleIonian, 0.9f, { 0, 3 } }, Case { scaleAeolian, 0.9f, { 0, 5 } },
                           Case { scaleIonian, 0.72f, { 0 } }, Case { scaleDorian, 0.8f, { 0, 3 } } })
    {
        std::set<int> seen;
        for (std::uint32_t seed = 1; seed <= 300; ++seed)
        {
            auto chords = oneSlotPerBar (4);
            ChordGenerator::generateHarmony (chords, makeSettings (0, c.scale, c.spice, 4, seed));
            seen.insert (chords[3].spec.degree);
        }
        // The sets are compared for equality: 300 seeds have to reach both degrees above 0.72,
        // while at exactly 0.72 only the tonic may appear.
        EXPECT_EQ (seen, c.expected) << "scale " << c.scale << " spice " << c.spice;
    }
}

TEST (GenerateHarmony, FinalCadenceDrawWorkedByHand)
{
    // A mood outside the tables draws nothing for its free choices (0 from the tonic falls back to 3, then 0)
    // and its chords draw nothing either, so the final cadence's x mod 100 is the only draw.
    for (const auto& [scale, away] : { std::pair { scaleIonian, 3 }, std::pair { scaleAeolian, 5 } })
    {
        for (std::uint32_t seed = 1; seed <= 300; ++seed)
        {
            auto chords = oneSlotPerBar (4);
            ChordGenerator::generateHarmony (chords, makeSettings (13, scale, 0.9f, 4, seed));

            EngineRandom replay (seed);
            // A raw draw of 129 leaves 29 and moves the cadence away; 130 leaves 30 and stays on
            // the tonic.
            const int last = drawRaw (replay) % 100 < 30 ? away : 0;
            const std::array<int, 4> degrees { 0, 3, 0, last };
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ (chords[i].spec.degree, degrees[i]) << "seed " << seed << " slot " << i;
        }
    }
}

TEST (GenerateHarmony, CadencesAtOneChordABar)
{
    // For each length: the slots that close with a half cadence, and whether the last is the final cadence.
    struct Case
    {
        int bars;
        std::vector<size_t> halfCadences;
        bool finalCadence;
    };

    // The lists follow from the groups of four bars. 5 bars have two groups, the second
    // incomplete, and are too short for a half cadence, so nothing closes. 13 bars have four
    // groups, so the first half cadence moves to group 4 / 2 - 1 = 1, slot 7, and group 2 adds
    // slot 11.
    const Case cases[] {
        { 1, {}, false }, { 2, {}, false }, { 3, {}, false }, { 4, {}, true },
        { 5, {}, false }, { 6, { 3 }, false }, { 7, { 3 }, false }, { 8, { 3 }, true },
        { 9, { 3 }, false }, { 10, { 3 }, false }, { 11, { 3 }, false }, { 12, { 3, 11 }, false },
        { 13, { 7, 11 }, false }, { 14, { 7, 11 }, false }, { 15, { 7, 11 }, false }, { 16, { 7, 11 }, true },
    };

    const std::set<int> halfCadence { 4, 3, 1 };

    for (const auto& c : cases)
    {
        // Group ends that close without a cadence; the free choices there reach other degrees too.
        std::vector<size_t> plainEnds;
        for (size_t end = 3; end < static_cast<size_t> (c.bars); end += 4)
            if (std::find (c.halfCadences.begin(), c.halfCadences.end(), end) == c.halfCadences.end()
                && ! (c.finalCadence && end + 1 == static_cast<size_t> (c.bars)))
                plainEnds.push_back (end);

        std::vector<std::set<int>> seen (static_cast<size_t> (c.bars));

        // Collecting over many seeds is what gives the negative checks below their force: a free
        // slot has to leave the cadence degrees at least once in 200 runs.
        for (std::uint32_t seed = 1; seed <= 200; ++seed)
        {
            auto chords = oneSlotPerBar (c.bars);
            ChordGenerator::generateHarmony (chords, makeSettings (0, 0, 0.3f, c.bars, seed));
            for (size_t i = 0; i < chords.size(); ++i)
                seen[i].insert (chords[i].spec.degree);
        }

        for (const auto slot : c.halfCadences)
            EXPECT_TRUE (std::includes (halfCadence.begin(), halfCadence.end(), seen[slot].begin(), seen[slot].end()))
                << c.bars << " bars, slot " << slot;

        for (const auto slot : plainEnds)
            EXPECT_FALSE (std::includes (halfCadence.begin(), halfCadence.end(), seen[slot].begin(), seen[slot].end()))
                << c.bars << " bars, slot " << slot << " should not be a half cadence";

        const auto& last = seen.back();
        if (c.finalCadence)
        {
            EXPECT_EQ (last, std::set<int> { 0 }) << c.bars << " bars";
        }
        else
        {
            EXPECT_NE (last, std::set<int> { 0 }) << c.bars << " bars: no final cadence";
        }
    }
}

TEST (GenerateHarmony, EightBarsAnswerTheOpening)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed)
    {
        auto chords = oneSlotPerBar (8);
        ChordGenerator::generateHarmony (chords, makeSettings (2, 0, 0.45f, 8, seed));

        // Slots 4 and 5 are the first two of group 1. They can be compared for every seed because
        // mood 2 gives no weight to degree 6, the diminished one of C major; a diminished source
        // would send the answer to the opening degree instead.
        EXPECT_EQ (chords[4].spec.degree, chords[0].spec.degree);
        EXPECT_EQ (chords[5].spec.degree, chords[1].spec.degree);
        EXPECT_NE (chords[3].spec.degree, 6);
        EXPECT_EQ (chords[7].spec.degree, 0);
    }
}

TEST (GenerateHarmony, DiminishedDegreesOnlyWhereTheMoodAllowsThem)
{
    // Degree 1 has a diminished fifth in Aeolian, degree 5 in Dorian.
    std::set<int> minorLoFi;
    int dorianSoulSpiced = 0, dorianSoulPlain = 0;

    for (std::uint32_t seed = 1; seed <= 400; ++seed)
    {
        auto a = oneSlotPerBar (16), b = a, c = a;
        ChordGenerator::generateHarmony (a, makeSettings (0, scaleAeolian, 0.5f, 16, seed));
        // b lies above the 0.55 limit and c below it, with the same mood and seeds, so the
        // difference between their counts comes from SPICE alone.
        ChordGenerator::generateHarmony (b, makeSettings (3, 0, 0.6f, 16, seed));
        ChordGenerator::generateHarmony (c, makeSettings (3, 0, 0.5f, 16, seed));

        for (size_t i = 0; i < 16; ++i)
        {
            minorLoFi.insert (a[i].spec.degree);
            dorianSoulSpiced += b[i].spec.degree == 5 ? 1 : 0;
            dorianSoulPlain += c[i].spec.degree == 5 ? 1 : 0;
        }
    }

    EXPECT_EQ (minorLoFi.count (1), 0u);
    EXPECT_GT (dorianSoulSpiced, 100);
    EXPECT_LT (dorianSoulPlain * 20, dorianSoulSpiced) << "at SPICE 0.5 only a seventh draw keeps degree 5";
}

TEST (GenerateHarmony, EveryLayoutFollowsThePhraseRules)
{
    // One value for each seed, falling between the limits: 0.05 for plain triads, 0.45 already
    // chromatic in moods that allow diminished chords, 0.62 with chromatic approaches in every
    // mood, and 0.9 where the final cadence may leave the tonic.
    const std::array<float, 4> spices { 0.05f, 0.45f, 0.62f, 0.9f };

    for (int mood = 0; mood < numMoods; ++mood)
        for (int phrasing = 0; phrasing < numPhrasings; ++phrasing)
            for (int scale = 0; scale < numScaleModes; ++scale)
                for (int bars = minLengthBars; bars <= maxLengthBars; ++bars)
                    for (std::uint32_t seed = 1; seed <= 4; ++seed)
                    {
                        auto settings = makeSettings (mood, scale, spices[seed - 1], bars, seed * 7919u + static_cast<std::uint32_t> (bars), phrasing);
                        settings.key = (mood + bars) % 12;

                        const auto laidOut = PhraseGenerator::layoutPhrase ({}, settings);
                        auto chords = laidOut;
                        ChordGenerator::generateHarmony (chords, settings);

                        SCOPED_TRACE (testing::Message() << "mood " << mood << " phrasing " << phrasing << " scale "
                                                         << scale << " bars " << bars << " seed " << seed);
                        expectPhraseRules (laidOut, chords, settings);
                        // A fatal assertion leaves only expectPhraseRules, so the loops have to be
                        // stopped here; otherwise one broken rule could be reported again for
                        // every later layout.
                        if (HasFatalFailure())
                            return;
                    }
}

TEST (GenerateHarmony, LockedSlotsSurviveAroundAFreshLayout)
{
    for (int mood = 0; mood < numMoods; ++mood)
        for (int phrasing = 0; phrasing < numPhrasings; ++phrasing)
            for (int bars = minLengthBars; bars <= maxLengthBars; ++bars)
                for (std::uint32_t seed = 1; seed <= 3; ++seed)
                {
                    auto settings = makeSettings (mood, 0, 0.3f * static_cast<float> (seed), bars, seed + 100u * static_cast<std::uint32_t> (bars), phrasing);
                    auto first = PhraseGenerator::layoutPhrase ({}, settings);
                    ChordGenerator::generateHarmony (first, settings);

                    // Lock about a third of the slots; some of them carry a chord chosen by hand.
                    for (size_t i = 0; i < first.size(); ++i)
                    {
                        // Seed 1 locks slots 1, 4, 7 and so on, seed 2 starts at slot 2 and seed 3
                        // at slot 0. Seed 3 thus locks the opening, the case in which no start
                        // degree is known.
                        if ((i * 5 + seed) % 3 != 0)
                            continue;
                        first[i].locked = true;
                        if (i % 2 == 1)
                            first[i].spec = ChordSpec { static_cast<std::int32_t> (i % 12), 3, 11, -1, true };
                    }

                    // With another seed the free chords are drawn afresh, so a locked slot cannot
                    // match merely because the same draws came round again.
                    settings.seed += 1u;
                    // The comparison starts from this second layout, which was given the locked
                    // slots, so the test covers what the harmony does to them and not how the
                    // layout places them.
                    const auto laidOut = PhraseGenerator::layoutPhrase (first, settings);
                    auto chords = laidOut;
                    ChordGenerator::generateHarmony (chords, settings);

                    SCOPED_TRACE (testing::Message() << "mood " << mood << " phrasing " << phrasing << " bars " << bars
                                                     << " seed " << seed);
                    expectPhraseRules (laidOut, chords, settings);
                    if (HasFatalFailure())
                        return;
                }
}

TEST (GenerateHarmony, SameSeedSameHarmonyAndSeedZeroDrawsItsOwn)
{
    for (int phrasing = 0; phrasing < numPhrasings; ++phrasing)
    {
        auto settings = makeSettings (6, 0, 0.8f, 16, 4242u, phrasing);
        const auto layout = PhraseGenerator::layoutPhrase ({}, settings);

        auto a = layout, b = layout;
        ChordGenerator::generateHarmony (a, settings);
        ChordGenerator::generateHarmony (b, settings);
        EXPECT_EQ (a, b);

        settings.seed = 0;
        auto c = layout, d = layout;
        ChordGenerator::generateHarmony (c, settings);
        ChordGenerator::generateHarmony (d, settings);
        // Two seeds drawn separately could in principle give the same harmony; 16 bars at SPICE
        // 0.8 make that very unlikely.
        EXPECT_NE (c, d);
    }
}

TEST (GenerateHarmony, OutOfRangeSettingsAreTolerated)
{
    for (std::uint32_t seed = 1; seed <= 50; ++seed)
    {
        // Length clamps to 16 bars; an unknown mood makes every free choice fall back; an unknown mode plays Ionian.
        auto chords = oneSlotPerBar (16);
        auto settings = makeSettings (-5, 9, 0.5f, 40, seed);
        ChordGenerator::generateHarmony (chords, settings);

        for (const auto& chord : chords)
        {
            EXPECT_GE (chord.spec.degree, 0);
            // Only the root is compared, because at SPICE 0.5 the quality need not be that of the
            // plain triad.
            EXPECT_EQ (chord.spec.root, plainTriad (cMajor, chord.spec.degree).root);
        }
        EXPECT_EQ (chords[15].spec.degree, 0) << "the clamped length still ends on the final cadence";
        EXPECT_EQ (chords[1].spec.degree, 3) << "from the tonic, the fallback";
        EXPECT_EQ (chords[2].spec.degree, 0) << "from anywhere else, the tonic";
    }
}
