/*
 * Tests ChordGenerator::buildChord against quality rules worked out by hand, down to the number of
 * random draws it spends. Calls with one fixed result also compare the generator with a copy taken
 * beforehand, so a hidden draw fails even when the chord is right. Where draws decide, a lambda
 * replays the rule on a second generator with the same seed, and both the chord and the final
 * generator state must agree. The order and count of draws are therefore tested behaviour: moving
 * one in the generator needs the same move in the lambdas.
 */
#include "ChordGenerator.h"
#include "ChordSpecPrinting.h"
#include "ChordVocabulary.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace Vorn;

namespace
{
    const Scale cMajor = buildScale (0, scaleIonian, 0);
    const Scale cMinor = buildScale (0, scaleAeolian, 0);
    const Scale aMinor = buildScale (9, scaleAeolian, 0);
    const Scale cPhrygian = buildScale (0, scalePhrygian, 0);
    const Scale cLydian = buildScale (0, scaleLydian, 0);

    // Root and bass come before quality: chord (2, 11, 1, 6) is a minor triad on D with B in the
    // bass, built on degree 6. Pitch classes count from C = 0.
    ChordSpec chord (int root, int bass, int quality, int degree, bool borrowed = false)
    {
        ChordSpec spec;
        spec.root = root;
        spec.bass = bass;
        spec.quality = quality;
        spec.degree = degree;
        spec.borrowed = borrowed;
        return spec;
    }

    float draw (EngineRandom& rng) { return drawUnitFloat (rng); }

    // An aggregate, so a table row can leave off the cadence flags: a single trailing true means a
    // half cadence, and a final cadence takes false, true.
    struct Call
    {
        Scale scale;
        int mode;
        int mood;
        float spice;
        int degree;
        bool halfCadence = false;
        bool finalCadence = false;
    };

    ChordSpec build (const Call& call, EngineRandom& rng)
    {
        return ChordGenerator::buildChord (call.degree, call.scale, call.mode, call.mood, call.spice,
                                           call.halfCadence, call.finalCadence, rng);
    }

    // One case of the quality rules: the call, and the rules worked by hand on the same stream of draws.
    struct ReplayCase
    {
        std::string name;
        Call call;
        // Has to make as many draws as buildChord on the same path, not just return the same
        // chord, because the two generators are compared afterwards.
        std::function<ChordSpec (EngineRandom&)> expected;
        size_t distinctOutcomes; // how many different chords the seeds must reach
    };
} // namespace

TEST (ChordQualityRules, DiminishedTriadsAreReplacedOrBecomeHalfDiminishedWithoutDrawing)
{
    struct Case
    {
        Call call;
        ChordSpec expected;
    };

    // The replacement moves the root up a scale third and leaves the bass on the diminished
    // degree: B in C major becomes D minor, root 2 over bass 11. The stored degree is the wrapped
    // one, so 13 gives 13 mod 7 = 6. Moods 6 and 8 can keep the root and take quality 10 instead;
    // for mood 6 a spice of 0.3 is enough and 0.29 is not.
    const Case cases[] {
        { { cMajor, scaleIonian, 0, 0.05f, 6 }, chord (2, 11, 1, 6) },   // Dm over B
        { { cMajor, scaleIonian, 6, 0.3f, 6 }, chord (11, 11, 10, 6) },  // B m7b5
        { { cMajor, scaleIonian, 0, 0.5f, 6 }, chord (2, 11, 1, 6) },    // mood 0 never keeps a diminished chord
        { { cMajor, scaleIonian, 6, 0.05f, 6 }, chord (2, 11, 1, 6) },   // below 0.1 even the jazz moods replace it
        { { cMajor, scaleIonian, 6, 0.29f, 6 }, chord (2, 11, 1, 6) },
        { { cMajor, scaleIonian, 0, 0.5f, -1 }, chord (2, 11, 1, 6) },   // -1 is degree 6
        { { cMajor, scaleIonian, 0, 0.5f, 13 }, chord (2, 11, 1, 6) },
        { { cMinor, scaleAeolian, 1, 0.5f, 1 }, chord (5, 2, 1, 1) },    // D dim in C minor: Fm over D
        { { cMinor, scaleAeolian, 8, 0.5f, 1 }, chord (2, 2, 10, 1) },   // D m7b5
        { { cLydian, scaleLydian, 4, 0.5f, 3 }, chord (9, 6, 1, 3) },    // F# dim in C Lydian: Am over F#
    };

    for (const auto& c : cases)
    {
        EngineRandom rng (99u);
        // Copied before the call, so equality afterwards shows that nothing was drawn, whatever
        // the seed.
        const EngineRandom untouched = rng;
        EXPECT_EQ (build (c.call, rng), c.expected) << "mood " << c.call.mood << " degree " << c.call.degree;
        EXPECT_EQ (rng, untouched);
    }
}

TEST (ChordQualityRules, BelowSpiceOneTenthEveryOtherDegreeIsItsPlainTriad)
{
    for (int mode = scaleIonian; mode <= scaleLydian; ++mode)
    {
        const auto scale = buildScale (4, mode, 0);

        for (int mood = -1; mood <= 13; ++mood)
        {
            for (int degree = 0; degree < 7; ++degree)
            {
                // At this spice a diminished degree gets a root different from its bass, as the
                // test above checks, so it can't match the plain triad.
                if (hasDiminishedFifth (degree, scale))
                    continue;

                EngineRandom rng (7u);
                const EngineRandom untouched = rng;
                // The spice lies just under the 0.1 limit, and the half-cadence flag is on to show
                // that even degree 4 gets no dominant seventh here.
                const auto spec = ChordGenerator::buildChord (degree, scale, mode, mood, 0.09f, true, false, rng);
                // The third wraps to the start of the scale for degrees 5 and 6, so the difference
                // can be negative: A to C in C major is 0 - 9 = -9, which is 3 modulo 12 and so a
                // minor third.
                const bool minorThird = normalisePitchClass (scale[static_cast<size_t> ((degree + 2) % 7)] - scale[static_cast<size_t> (degree)]) == 3;

                EXPECT_EQ (spec, chord (scale[static_cast<size_t> (degree)], scale[static_cast<size_t> (degree)], minorThird ? 1 : 0, degree));
                EXPECT_EQ (rng, untouched);
            }
        }
    }
}

TEST (ChordQualityRules, RulesWithoutDrawsGiveFixedChords)
{
    struct Case
    {
        Call call;
        ChordSpec expected;
    };

    // The scale limits the colours. The ninth above E would be F#, absent from C major, so Em
    // stops at the seventh where Dm gets its ninth E. Over G, C major has F, ten semitones up,
    // which rules out maj9, while C Lydian has F#, eleven up, and gives Gmaj9. Moods -1 and 13
    // show the half cadence working without a rule set: quality 9 at spice 0.5, 18 at 0.7.
    const Case cases[] {
        { { cMajor, scaleIonian, 0, 0.1f, 0 }, chord (0, 0, 0, 0) },          // lo-fi starts colouring at 0.18
        { { cMajor, scaleIonian, 0, 0.6f, 2 }, chord (4, 4, 8, 2) },          // Em7: F# is not in C major
        { { cMajor, scaleIonian, 7, 0.4f, 1 }, chord (2, 2, 15, 1) },         // Dm9
        { { cMajor, scaleIonian, 7, 0.3f, 1 }, chord (2, 2, 8, 1) },          // Dm7
        { { cMajor, scaleIonian, 7, 0.5f, 0 }, chord (0, 0, 14, 0) },         // Cmaj9
        { { cMajor, scaleIonian, 7, 0.5f, 4 }, chord (7, 7, 12, 4) },         // Gadd9
        { { cMajor, scaleIonian, 7, 0.4f, 4 }, chord (7, 7, 0, 4) },          // G
        { { cMajor, scaleIonian, 7, 0.17f, 1 }, chord (2, 2, 1, 1) },         // ambient starts at 0.18
        { { cMajor, scaleIonian, 5, 0.3f, 5 }, chord (9, 9, 13, 5) },         // Am(add9)
        { { cMajor, scaleIonian, 5, 0.5f, 2 }, chord (4, 4, 8, 2) },          // Em7
        { { cMajor, scaleIonian, 3, 0.5f, 1 }, chord (2, 2, 15, 1) },         // Dm9
        { { cLydian, scaleLydian, 3, 0.5f, 4 }, chord (7, 7, 14, 4) },        // Gmaj9: F# makes G's seventh major
        { { cMajor, scaleIonian, 12, 0.4f, 0 }, chord (0, 0, 14, 0) },        // the value 12 plays by the jazz rules
        { { cMajor, scaleIonian, 13, 0.9f, 0 }, chord (0, 0, 0, 0) },         // no rule set
        { { cMajor, scaleIonian, -1, 0.5f, 4, true }, chord (7, 7, 9, 4) },   // the half-cadence dominant still applies
        { { cMajor, scaleIonian, 13, 0.7f, 4, true }, chord (7, 7, 18, 4) },
        { { cMinor, scaleAeolian, 2, 0.4f, 1 }, chord (5, 2, 1, 1) },         // diminished in the bright moods too
    };

    for (const auto& c : cases)
    {
        EngineRandom rng (3u);
        const EngineRandom untouched = rng;
        EXPECT_EQ (build (c.call, rng), c.expected) << "mood " << c.call.mood << " degree " << c.call.degree
                                                     << " spice " << c.call.spice;
        EXPECT_EQ (rng, untouched);
    }
}

TEST (ChordQualityRules, DrawnColoursFollowTheRulesDrawForDraw)
{
    const std::vector<ReplayCase> cases {
        { "lo-fi tonic at 0.6: maj9, add9 or maj7", { cMajor, scaleIonian, 0, 0.6f, 0 },
          [] (EngineRandom& r)
          {
              // Ends the rule after one draw; the choice between add9 and maj7 costs a second draw
              // only when this one fails.
              if (draw (r) < 0.58f)
                  return chord (0, 0, 14, 0);
              return chord (0, 0, draw (r) < 0.35f ? 12 : 7, 0);
          }, 3 },
        { "lo-fi tonic at 0.18: no maj9 yet", { cMajor, scaleIonian, 0, 0.18f, 0 },
          [] (EngineRandom& r) { return chord (0, 0, draw (r) < 0.35f ? 12 : 7, 0); }, 2 },
        { "lo-fi minor with a ninth", { cMajor, scaleIonian, 0, 0.6f, 5 },
          [] (EngineRandom& r) { return chord (9, 9, draw (r) < 0.55f ? 15 : 8, 5); }, 2 },
        { "lo-fi dominant: add9 or dominant 9th", { cMajor, scaleIonian, 11, 0.6f, 4 },
          [] (EngineRandom& r) { return chord (7, 7, draw (r) < 0.35f ? 12 : 16, 4); }, 2 },
        { "lo-fi dominant at 0.3: add9 or dominant 7th", { cMajor, scaleIonian, 0, 0.3f, 4 },
          [] (EngineRandom& r) { return chord (7, 7, draw (r) < 0.35f ? 12 : 9, 4); }, 2 },
        { "lo-fi borrowed minor iv at 0.8", { cMajor, scaleIonian, 0, 0.8f, 3 },
          [] (EngineRandom& r)
          {
              // The colour is settled first, with one draw or two, and the borrow draw follows
              // either way. A borrowed chord discards the colour, but the draws stay spent.
              int quality = 14;
              if (draw (r) >= 0.58f)
                  quality = draw (r) < 0.35f ? 12 : 7;
              if (0.34f > draw (r))
                  return chord (5, 5, 15, 3, true);
              return chord (5, 5, quality, 3);
          }, 4 },
        { "lo-fi minor iv is certain at a half cadence", { cMajor, scaleIonian, 0, 0.8f, 3, true },
          [] (EngineRandom& r)
          {
              // The colour is replayed only to keep the stream in step. The draw after it is the
              // borrow draw, made even though the half cadence has already decided.
              if (draw (r) >= 0.58f)
                  draw (r);
              draw (r);
              return chord (5, 5, 15, 3, true);
          }, 1 },
        { "lo-fi minor iv at 0.75 is a m7", { cMajor, scaleIonian, 11, 0.75f, 3, true },
          [] (EngineRandom& r)
          {
              if (draw (r) >= 0.58f)
                  draw (r);
              draw (r);
              return chord (5, 5, 8, 3, true);
          }, 1 },
        { "no minor iv outside Ionian", { cMinor, scaleAeolian, 0, 0.8f, 3, true },
          [] (EngineRandom& r) { return chord (5, 5, draw (r) < 0.55f ? 15 : 8, 3); }, 2 },
        { "dark tonic: sus2, sus4 or minor colours", { aMinor, scaleAeolian, 1, 0.5f, 0 },
          [] (EngineRandom& r)
          {
              const float u = draw (r);
              // One number serves two choices: u = 0.1 gives sus2 and u = 0.25 gives sus4, each
              // after a single draw, while u = 0.5 goes on to a second draw for the minor colour.
              if (u < 0.32f)
                  return chord (9, 9, u < 0.18f ? 4 : 5, 0);
              return chord (9, 9, draw (r) < 0.55f ? 13 : 8, 0);
          }, 4 },
        { "dark final cadence is never suspended", { aMinor, scaleAeolian, 1, 0.5f, 0, false, true },
          [] (EngineRandom& r)
          {
              // The suspension draw is still made at a final cadence and its value ignored;
              // without it the colour would be read from the wrong number.
              draw (r);
              return chord (9, 9, draw (r) < 0.55f ? 13 : 8, 0);
          }, 2 },
        { "dark submediant with tonic pedal", { aMinor, scaleAeolian, 1, 0.5f, 5 },
          [] (EngineRandom& r)
          {
              draw (r);
              // Drawn in its own statement because C++ leaves the evaluation order of function
              // arguments open, and the colour must take its draw before the bass does. Two
              // colours times two basses, F or the tonic A, make the 4 outcomes.
              const int quality = draw (r) < 0.5f ? 12 : 7;
              return chord (5, draw (r) < 0.28f ? 9 : 5, quality, 5);
          }, 4 },
        { "dark Neapolitan", { cMajor, scaleIonian, 1, 0.9f, 1 },
          [] (EngineRandom& r)
          {
              draw (r);
              const int quality = draw (r) < 0.55f ? 13 : 8;
              // The third draw, after the unused opening one and the colour. Below 0.4 the root
              // becomes 1, a semitone above the tonic, and the chord counts as borrowed because C
              // major lacks that note.
              if (draw (r) < 0.4f)
                  return chord (1, 1, 7, 1, true);
              return chord (2, 2, quality, 1);
          }, 3 },
        { "no Neapolitan in Phrygian; cyberpunk maj7#11", { cPhrygian, scalePhrygian, 10, 0.9f, 1 },
          [] (EngineRandom& r)
          {
              draw (r);
              // The second degree of C Phrygian already is 1, so nothing is borrowed and no draw
              // is made for it; one or two colour draws follow the opening one.
              if (draw (r) < 0.45f)
                  return chord (1, 1, 19, 1);
              return chord (1, 1, draw (r) < 0.5f ? 12 : 7, 1);
          }, 3 },
        { "dark major dominant at a minor half cadence", { aMinor, scaleAeolian, 1, 0.7f, 4, true },
          [] (EngineRandom& r)
          {
              draw (r);
              // E7 contains G#, which A natural minor lacks, hence the borrowed flag. The G7 of
              // the C major half cadences below lies within its scale and goes without.
              return chord (4, 4, 9, 4, true);
          }, 1 },
        { "epic power chord", { aMinor, scaleAeolian, 9, 0.4f, 0 },
          [] (EngineRandom& r)
          {
              const float u = draw (r);
              if (u < 0.32f)
                  return chord (9, 9, u < 0.18f ? 4 : 5, 0);
              // Reuses the suspension number: u = 0.4 gives the power chord without another draw,
              // and from 0.45 up the colour takes a second one.
              if (u < 0.45f)
                  return chord (9, 9, 6, 0);
              return chord (9, 9, draw (r) < 0.55f ? 13 : 8, 0);
          }, 5 },
        { "bright power chord below 0.25", { cMajor, scaleIonian, 2, 0.2f, 0 },
          [] (EngineRandom& r) { return chord (0, 0, draw (r) < 0.22f ? 6 : 0, 0); }, 2 },
        { "bright minor ninth", { cMajor, scaleIonian, 2, 0.6f, 5 },
          [] (EngineRandom& r) { return chord (9, 9, draw (r) < 0.45f ? 15 : 8, 5); }, 2 },
        { "bright minor tonic inverts onto its minor third", { cMinor, scaleAeolian, 2, 0.4f, 0 },
          [] (EngineRandom& r) { return chord (0, draw (r) < 0.28f ? 3 : 0, 8, 0); }, 2 },
        { "dreamy Lydian tonic", { cLydian, scaleLydian, 4, 0.6f, 0 },
          [] (EngineRandom& r)
          {
              const float u = draw (r);
              // One number picks among four bands, 0.38, 0.10, 0.30 and 0.22 wide. The bass draw
              // follows in each of them, so there are 4 x 2 = 8 outcomes.
              const int quality = u < 0.38f ? 19 : u < 0.48f ? 12 : u < 0.78f ? 14 : 4;
              return chord (0, draw (r) < 0.28f ? 4 : 0, quality, 0);
          }, 8 },
        { "bright final cadence: no sus2, no inversion", { cLydian, scaleLydian, 4, 0.6f, 0, false, true },
          [] (EngineRandom& r)
          {
              const float u = draw (r);
              // The sus2 band from 0.78 up turns into the plain triad. The inversion draw is not
              // made at all, unlike the suspension draw at the dark final cadence.
              return chord (0, 0, u < 0.38f ? 19 : u < 0.48f ? 12 : u < 0.78f ? 14 : 0, 0);
          }, 4 },
        { "bright dominant below the half-cadence threshold", { cMajor, scaleIonian, 2, 0.3f, 4, true },
          [] (EngineRandom& r) { return chord (7, 7, draw (r) < 0.48f ? 12 : 4, 4); }, 2 },
        { "bright half cadence becomes G7", { cMajor, scaleIonian, 2, 0.4f, 4, true },
          [] (EngineRandom& r)
          {
              draw (r);
              return chord (7, 7, 9, 4);
          }, 1 },
        { "bright half cadence above 0.6 becomes G7sus4", { cMajor, scaleIonian, 2, 0.65f, 4, true },
          [] (EngineRandom& r)
          {
              draw (r);
              return chord (7, 7, 18, 4);
          }, 1 },
        { "ambient house minor eleventh", { cMajor, scaleIonian, 7, 0.6f, 1 },
          [] (EngineRandom& r) { return chord (2, 2, draw (r) < 0.4f ? 17 : 15, 1); }, 2 },
        { "melancholic major: sus2, add9 or maj7", { cMajor, scaleIonian, 5, 0.5f, 0 },
          [] (EngineRandom& r)
          {
              if (draw (r) < 0.4f)
                  return chord (0, 0, 4, 0);
              return chord (0, 0, draw (r) < 0.55f ? 12 : 7, 0);
          }, 3 },
        { "melancholic final cadence skips the sus2 draw", { cMajor, scaleIonian, 5, 0.5f, 0, false, true },
          [] (EngineRandom& r) { return chord (0, 0, draw (r) < 0.55f ? 12 : 7, 0); }, 2 },
        { "melancholic major below 0.35 keeps the triad", { cMajor, scaleIonian, 5, 0.3f, 0 },
          [] (EngineRandom& r)
          {
              if (draw (r) < 0.4f)
                  return chord (0, 0, 4, 0);
              return chord (0, 0, draw (r) < 0.55f ? 12 : 0, 0);
          }, 3 },
        { "melancholic minor ninth", { cMajor, scaleIonian, 5, 0.6f, 5 },
          [] (EngineRandom& r) { return chord (9, 9, draw (r) < 0.5f ? 15 : 13, 5); }, 2 },
        { "gospel secondary dominant", { cMajor, scaleIonian, 8, 0.8f, 5 },
          [] (EngineRandom& r)
          {
              const int quality = draw (r) < 0.42f ? 17 : 15;
              // Tested after the minor colour has been drawn, so a dominant costs three draws in
              // all and an ordinary minor chord two.
              if (0.105f > draw (r))
                  return chord (9, 9, draw (r) < 0.4f ? 18 : 16, 5, true);
              return chord (9, 9, quality, 5);
          }, 4 },
        { "jazz secondary dominant is always the dominant 9th", { cMajor, scaleIonian, 6, 0.8f, 2 },
          [] (EngineRandom& r)
          {
              // Em has no ninth in C major, so its colour draws nothing.
              if (0.105f > draw (r))
                  return chord (4, 4, 16, 2, true);
              return chord (4, 4, 8, 2);
          }, 2 },
        { "jazz dominant", { cMajor, scaleIonian, 6, 0.5f, 4 },
          [] (EngineRandom& r) { return chord (7, 7, draw (r) < 0.48f ? 18 : 16, 4); }, 2 },
        { "jazz half cadence is 7sus4", { cMajor, scaleIonian, 6, 0.5f, 4, true },
          [] (EngineRandom& r)
          {
              draw (r);
              return chord (7, 7, 18, 4);
          }, 1 },
        { "neo-soul Lydian tonic", { cLydian, scaleLydian, 3, 0.7f, 0 },
          [] (EngineRandom& r) { return chord (0, 0, draw (r) < 0.38f ? 19 : 14, 0); }, 2 },
    };

    for (const auto& c : cases)
    {
        std::set<std::tuple<int, int, int, bool>> outcomes;

        // Enough seeds for rare results to turn up: add9 over its third in the dreamy Lydian case
        // has a chance of 0.10 x 0.28 = 0.028, about 11 in 400.
        for (std::uint32_t seed = 1; seed <= 400; ++seed)
        {
            EngineRandom rng (seed), replay (seed);
            const auto actual = build (c.call, rng);
            const auto expected = c.expected (replay);

            ASSERT_EQ (actual, expected) << c.name << ", seed " << seed;
            // Catches a surplus or missing draw that left this chord right but would change the
            // next one taken from the same generator.
            ASSERT_EQ (rng, replay) << c.name << ": a different number of draws, seed " << seed;
            outcomes.insert ({ actual.root, actual.bass, actual.quality, actual.borrowed });
        }

        // A count that is too low means some branch was not reached by these seeds, so the
        // comparisons above never tested it.
        EXPECT_EQ (outcomes.size(), c.distinctOutcomes) << c.name;
    }
}

TEST (ChordQualityRules, BrightFinalCadenceIsNeverSuspendedOrInverted)
{
    for (const int mood : { 2, 4 })
    {
        for (const int degree : { 0, 3 })
        {
            bool sawSus2 = false, sawInversion = false;

            for (std::uint32_t seed = 1; seed <= 300; ++seed)
            {
                // Cycles through ten spices, from 0.3 for seeds divisible by 10 to 0.93 for those
                // ending in 9.
                const float spice = 0.3f + 0.7f * static_cast<float> (seed % 10) / 10.0f;
                EngineRandom a (seed), b (seed);
                const auto final = ChordGenerator::buildChord (degree, cMajor, scaleIonian, mood, spice, false, true, a);
                // The control run, with the same seed and spice. Unless it shows a sus2 and an
                // inversion somewhere, their absence from the final chord would prove nothing.
                const auto plain = ChordGenerator::buildChord (degree, cMajor, scaleIonian, mood, spice, false, false, b);

                EXPECT_NE (final.quality, 4);
                EXPECT_EQ (final.bass, final.root);
                sawSus2 = sawSus2 || plain.quality == 4;
                sawInversion = sawInversion || plain.bass != plain.root;
            }

            EXPECT_TRUE (sawSus2);
            EXPECT_TRUE (sawInversion);
        }
    }
}
