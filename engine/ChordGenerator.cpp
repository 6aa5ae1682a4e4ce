/*
 * Builds a progression by walking a mood's table of weighted degree changes and bending that walk
 * into four-bar phrases. Degrees come first, from the table, a cadence rule or an echo of the
 * opening phrase, and buildChord then turns each regular slot's degree into root, bass and
 * quality. Approach slots wait for a second pass, because their chord is derived from the one that
 * follows. A single generator runs through the whole of generateHarmony, so with a fixed seed,
 * adding, removing or reordering one draw changes the choices after it.
 */
#include "ChordGenerator.h"

#include "ChordVocabulary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace Vorn
{

namespace
{
    // Rows are the previous degree, columns the next; every row sums to 1.
    using TransitionTable = std::array<std::array<float, 7>, 7>;

    // From degree 0 a draw of 0.5 passes the running sums 0.04, 0.22 and 0.36 and stops at 0.72,
    // which gives degree 3. The last column is zero throughout, so this table gives degree 6 no
    // weight.
    constexpr TransitionTable warmTransitions {{ // moods 0, 11
        {{ 0.04f, 0.18f, 0.14f, 0.36f, 0.08f, 0.20f, 0.0f }},
        {{ 0.30f, 0.04f, 0.10f, 0.10f, 0.36f, 0.10f, 0.0f }},
        {{ 0.10f, 0.45f, 0.04f, 0.19f, 0.05f, 0.17f, 0.0f }},
        {{ 0.20f, 0.22f, 0.34f, 0.04f, 0.14f, 0.06f, 0.0f }},
        {{ 0.44f, 0.10f, 0.08f, 0.20f, 0.02f, 0.16f, 0.0f }},
        {{ 0.10f, 0.40f, 0.12f, 0.28f, 0.10f, 0.0f,  0.0f }},
        {{ 0.55f, 0.10f, 0.15f, 0.10f, 0.0f,  0.10f, 0.0f }},
    }};

    // Column 1 is zero in every row, which keeps the walk off the second degree, a diminished
    // triad in natural minor.
    constexpr TransitionTable darkTransitions {{ // moods 1, 9
        {{ 0.04f, 0.0f, 0.18f, 0.26f, 0.10f, 0.28f, 0.14f }},
        {{ 0.40f, 0.0f, 0.15f, 0.15f, 0.20f, 0.10f, 0.0f  }},
        {{ 0.14f, 0.0f, 0.0f,  0.26f, 0.12f, 0.22f, 0.26f }},
        {{ 0.22f, 0.0f, 0.14f, 0.04f, 0.22f, 0.24f, 0.14f }},
        {{ 0.48f, 0.0f, 0.08f, 0.16f, 0.0f,  0.22f, 0.06f }},
        {{ 0.16f, 0.0f, 0.24f, 0.18f, 0.14f, 0.0f,  0.28f }},
        {{ 0.36f, 0.0f, 0.16f, 0.16f, 0.10f, 0.22f, 0.0f  }},
    }};

    constexpr TransitionTable brightTransitions {{ // moods 2, 4
        {{ 0.04f, 0.12f, 0.10f, 0.36f, 0.20f, 0.18f, 0.0f }},
        {{ 0.20f, 0.0f,  0.12f, 0.32f, 0.24f, 0.12f, 0.0f }},
        {{ 0.10f, 0.15f, 0.0f,  0.45f, 0.10f, 0.20f, 0.0f }},
        {{ 0.24f, 0.10f, 0.06f, 0.03f, 0.35f, 0.22f, 0.0f }},
        {{ 0.32f, 0.08f, 0.05f, 0.20f, 0.03f, 0.32f, 0.0f }},
        {{ 0.18f, 0.12f, 0.08f, 0.40f, 0.22f, 0.0f,  0.0f }},
        {{ 0.60f, 0.0f,  0.10f, 0.15f, 0.0f,  0.15f, 0.0f }},
    }};

    constexpr TransitionTable jazzTransitions {{ // moods 3, 6, 8
        {{ 0.03f, 0.30f, 0.18f, 0.25f, 0.06f, 0.18f, 0.0f }},
        {{ 0.18f, 0.03f, 0.12f, 0.12f, 0.45f, 0.10f, 0.0f }},
        {{ 0.06f, 0.24f, 0.03f, 0.19f, 0.08f, 0.40f, 0.0f }},
        {{ 0.24f, 0.24f, 0.18f, 0.03f, 0.20f, 0.11f, 0.0f }},
        {{ 0.45f, 0.10f, 0.12f, 0.15f, 0.03f, 0.15f, 0.0f }},
        {{ 0.10f, 0.45f, 0.11f, 0.22f, 0.10f, 0.02f, 0.0f }},
        {{ 0.35f, 0.15f, 0.30f, 0.10f, 0.0f,  0.10f, 0.0f }},
    }};

    constexpr TransitionTable ambientTransitions {{ // moods 5, 7
        {{ 0.04f, 0.0f, 0.20f, 0.28f, 0.10f, 0.20f, 0.18f }},
        {{ 0.32f, 0.0f, 0.18f, 0.22f, 0.14f, 0.0f,  0.14f }},
        {{ 0.18f, 0.0f, 0.0f,  0.28f, 0.10f, 0.22f, 0.22f }},
        {{ 0.28f, 0.0f, 0.16f, 0.04f, 0.16f, 0.16f, 0.20f }},
        {{ 0.42f, 0.0f, 0.12f, 0.20f, 0.0f,  0.16f, 0.10f }},
        {{ 0.20f, 0.0f, 0.20f, 0.24f, 0.12f, 0.0f,  0.24f }},
        {{ 0.36f, 0.0f, 0.20f, 0.20f, 0.08f, 0.16f, 0.0f  }},
    }};

    // The one table that gives weight to both degree 1 and degree 6. Moods 10 and 12 share it for
    // their degrees only: buildChord colours 10 with the dark rules and 12 with the jazz rules.
    constexpr TransitionTable tenseTransitions {{ // mood 10 and the value 12
        {{ 0.04f, 0.34f, 0.08f, 0.22f, 0.08f, 0.14f, 0.10f }},
        {{ 0.44f, 0.0f,  0.08f, 0.16f, 0.12f, 0.10f, 0.10f }},
        {{ 0.22f, 0.24f, 0.0f,  0.20f, 0.10f, 0.14f, 0.10f }},
        {{ 0.24f, 0.28f, 0.08f, 0.04f, 0.16f, 0.12f, 0.08f }},
        {{ 0.50f, 0.18f, 0.06f, 0.12f, 0.0f,  0.08f, 0.06f }},
        {{ 0.22f, 0.26f, 0.10f, 0.18f, 0.10f, 0.0f,  0.14f }},
        {{ 0.42f, 0.24f, 0.08f, 0.12f, 0.06f, 0.08f, 0.0f  }},
    }};

    // An unknown mood yields null, which nextDegree answers with degree 0 and no draw.
    const TransitionTable* transitionsFor (int mood)
    {
        switch (mood)
        {
            case 0: case 11:        return &warmTransitions;
            case 1: case 9:         return &darkTransitions;
            case 2: case 4:         return &brightTransitions;
            case 3: case 6: case 8: return &jazzTransitions;
            case 5: case 7:         return &ambientTransitions;
            case 10: case 12:       return &tenseTransitions;
            default:                return nullptr;
        }
    }

    // This sizes the groups array in generateHarmony, which is indexed up to groupCount - 1. The
    // limit holds for lengths up to 16 bars; 17 bars would make five groups.
    constexpr int maxPhraseGroups = 4;
    constexpr double beatsPerPhraseGroup = 16.0;

    // A few candidate degrees, one of which a single raw draw picks.
    struct DegreeCandidates
    {
        std::array<int, 4> degrees {};
        std::uint32_t count = 0;

        // There is no bounds check: a caller may offer four degrees at most, and must not call
        // pick while count is zero.
        void add (int degree) { degrees[count++] = degree; }
        int pick (EngineRandom& rng) const { return degrees[drawChoice (rng, count)]; }
    };

    // Moods without a list of their own start on the tonic and consume no draw.
    int drawStartDegree (int mood, EngineRandom& rng)
    {
        static constexpr std::array<int, 3> loFiAndDreamyStarts { 3, 0, 5 };
        static constexpr std::array<int, 3> soulAndJazzStarts { 1, 0, 3 };

        if (mood == 0 || mood == 4)
            return loFiAndDreamyStarts[drawChoice (rng, 3)];

        if (mood == 3 || mood == 6)
            return soulAndJazzStarts[drawChoice (rng, 3)];

        return 0;
    }

    // Never the previous degree. A degree with a diminished fifth is drawn again unless the mood allows it at
    // this SPICE, and gives way to the fallback in moods that never allow it.
    int chooseFreeDegree (int previous, const Scale& scale, int mood, float spice, EngineRandom& rng)
    {
        const bool diminishedAllowed = allowsDiminished (mood);
        const auto acceptable = [&] (int degree)
        {
            return degree != previous
                && (! hasDiminishedFifth (degree, scale) || (diminishedAllowed && spice > 0.55f));
        };

        // One draw plus up to six redraws. In a mood that allows diminished chords, a diminished
        // degree that survives them at low SPICE is still returned, and buildChord decides how it
        // sounds.
        int degree = ChordGenerator::nextDegree (previous, mood, spice, rng);

        for (int redraw = 0; redraw < 6 && ! acceptable (degree); ++redraw)
            degree = ChordGenerator::nextDegree (previous, mood, spice, rng);

        // The fallback must differ from previous, so it is 3 after the tonic and 0 otherwise. With
        // an unknown mood, where nextDegree keeps returning 0, the free degrees therefore
        // alternate between 0 and 3.
        const int fallback = previous == 0 ? 3 : 0;

        if (degree == previous)
            return fallback;

        if (hasDiminishedFifth (degree, scale) && ! diminishedAllowed)
            return fallback;

        return degree;
    }

    // Above SPICE 0.72, 30 of 100 choices avoid the tonic and end on degree 5 in Aeolian or 3
    // elsewhere. At or below 0.72 the test stops early and no number is drawn.
    int chooseFinalCadenceDegree (int mode, float spice, EngineRandom& rng)
    {
        if (spice > 0.72f && drawChoice (rng, 100) < 30)
            return mode == scaleAeolian ? 5 : 3;

        return 0;
    }
} // namespace

int ChordGenerator::nextDegree (int previousDegree, int mood, float spice, EngineRandom& rng)
{
    const auto* table = transitionsFor (mood);

    if (table == nullptr)
        return 0;

    // The clamp lets the -1 of a chord without a scale degree read row 0 as if it followed the
    // tonic. The row is copied so that the weights can be changed below.
    auto weights = (*table)[static_cast<size_t> (std::clamp (previousDegree, 0, 6))];

    // High SPICE flattens the row by adding the same amount to each weight in use: at 1.0 that is
    // 0.0225, so 0.04 becomes 0.0625 while 0.36 becomes 0.3825. Zero weights are skipped, or
    // excluded degrees would come back.
    if (spice > 0.55f)
        for (auto& weight : weights)
            if (weight > 0.001f)
                weight += (spice - 0.55f) * 0.05f;

    // The lifted weights sum to more than 1, so the loop below divides by the real total.
    double total = 0.0;
    for (const auto weight : weights)
        total += static_cast<double> (weight);

    if (total <= 0.0)
        return 0;

    const double u = drawUnitDouble (rng);
    double cumulative = 0.0;

    // Degree 6 needs no test, since it takes whatever the first six leave.
    for (size_t k = 0; k < 6; ++k)
    {
        cumulative += static_cast<double> (weights[k]) / total;

        if (cumulative >= u)
            return static_cast<int> (k);
    }

    return 6;
}

// Phrygian shows the filter at work: its degree 4 has a diminished fifth and drops out, leaving 3
// and 6 to choose from.
int ChordGenerator::pickHalfCadenceDegree (int mode, const Scale& scale, EngineRandom& rng)
{
    const bool minorLike = mode == scaleAeolian || mode == scalePhrygian;
    DegreeCandidates candidates;

    for (const int degree : { 4, 3, minorLike ? 6 : 1 })
        if (! hasDiminishedFifth (degree, scale))
            candidates.add (degree);

    if (candidates.count == 0)
    {
        candidates.add (4);
        candidates.add (3);
    }

    return candidates.pick (rng);
}

// The modes are grouped differently from pickHalfCadenceDegree: here Dorian joins Aeolian, and
// Phrygian uses the major-like list. Leaving out startDegree makes the third phrase open on a new
// chord.
int ChordGenerator::pickSecondPhraseDegree (int mode, const Scale& scale, int startDegree, EngineRandom& rng)
{
    static constexpr std::array<int, 4> minorLikeDegrees { 5, 3, 2, 6 };
    static constexpr std::array<int, 3> majorLikeDegrees { 3, 5, 1 };

    DegreeCandidates candidates;
    const auto consider = [&] (int degree)
    {
        if (degree != startDegree && ! hasDiminishedFifth (degree, scale))
            candidates.add (degree);
    };

    if (mode == scaleAeolian || mode == scaleDorian)
        for (const int degree : minorLikeDegrees)
            consider (degree);
    else
        for (const int degree : majorLikeDegrees)
            consider (degree);

    // This return consumes no draw, unlike the normal path.
    if (candidates.count == 0)
        return 3;

    return candidates.pick (rng);
}

ChordSpec ChordGenerator::approachChord (const ChordSpec& nextSpec, const GenerationSettings& settings, EngineRandom& rng)
{
    const int mood = settings.mood;
    const float s = settings.spice;
    const int mode = resolveMode (settings.scale, mood);
    const auto scale = buildScale (settings.key, settings.scale, mood);

    // Below SPICE 0.62 the approach stays within the scale. Moods that allow diminished chords
    // cross over to the chromatic approaches earlier, at 0.42.
    if (s < 0.62f && ! (allowsDiminished (mood) && s >= 0.42f))
    {
        const bool minorish = mode == scaleAeolian || mode == scaleDorian;
        int degree = 0;

        // A next chord of degree -1 also counts as not being the tonic. In the minor-like case
        // only a tonic target costs a draw here.
        if (nextSpec.degree != 0)
            degree = minorish ? 6 : 3;
        else if (minorish)
            degree = drawUnitFloat (rng) < 0.55f ? 6 : 4;
        else
            degree = 4;

        // Phrygian approaching its tonic picks 4, which is diminished there, and so ends up on 3.
        if (hasDiminishedFifth (degree, scale))
            degree = 3;

        auto spec = buildChord (degree, scale, mode, mood, s, false, false, rng);
        spec.borrowed = false;
        return spec;
    }

    // Degree -1 marks a root chosen by its distance from the next chord instead of from the scale.
    // Code that uses a degree as an index or as the previous degree has to handle it.
    ChordSpec spec;
    spec.degree = -1;
    spec.borrowed = true;

    const int r = nextSpec.root;
    // One draw decides among all three approaches. For moods 3 and 6 above SPICE 0.5, values below
    // 0.45 give the semitone above, values up to 0.72 the dominant and the rest the diminished
    // chord. Leading to C, those roots are D flat, G and B.
    const float u = drawUnitFloat (rng);

    if ((mood == 3 || mood == 6) && s > 0.5f && u < 0.45f)
    {
        spec.root = normalisePitchClass (r + 1);
        spec.quality = s > 0.68f ? 16 : 9; // dominant 9th or 7th a semitone above
    }
    else if (mood == 8 || u > 0.72f)
    {
        spec.root = normalisePitchClass (r + 11);
        spec.quality = 11; // diminished 7th a semitone below
    }
    else
    {
        spec.root = normalisePitchClass (r + 7);
        spec.quality = s > 0.55f ? 18 : 9; // the dominant, 7sus4 or 7th
    }

    spec.bass = spec.root;
    return spec;
}

void ChordGenerator::generateHarmony (std::vector<Chord>& chords, const GenerationSettings& settings)
{
    if (chords.empty())
        return;

    EngineRandom rng (seedOrDrawn (settings.seed));
    const int mood = settings.mood;
    const float spice = settings.spice;
    const int mode = resolveMode (settings.scale, mood);
    const auto scale = buildScale (settings.key, settings.scale, mood);

    const int lengthBars = std::clamp (settings.lengthBars, minLengthBars, maxLengthBars);
    // Rounds up, so 6 bars make two groups, the second of them partial.
    const int groupCount = std::max (1, (lengthBars + 3) / 4);
    // Eight bars give 0 and sixteen give 1. A single group gives -1, which matches no group.
    const int halfCadenceGroup = groupCount / 2 - 1;
    const int lastGroup = groupCount - 1;

    // Four-bar phrase groups of the non-approach slots, as positions in the vector.
    std::array<std::vector<size_t>, maxPhraseGroups> groups;

    for (size_t i = 0; i < chords.size(); ++i)
    {
        chords[i].index = static_cast<std::int32_t> (i);

        // Approach slots stay out of the groups, so they neither count towards a phrase's size nor
        // take its cadence.
        if (chords[i].approach)
            continue;

        // The half beat lets a chord that starts slightly early join the phrase it leads: beat
        // 15.5 falls in group 1, beat 15.4 in group 0. Clamping before the cast keeps starts
        // outside the loop within the valid groups.
        const double group = std::floor ((chords[i].startBeat + 0.5) / beatsPerPhraseGroup);
        groups[static_cast<size_t> (std::clamp (group, 0.0, static_cast<double> (lastGroup)))].push_back (i);
    }

    // A cadence needs a full four bars inside the length and at least two slots. With 6 bars,
    // group 1 would end at bar 8 and is not complete.
    const auto isComplete = [&] (int g)
    {
        return 4 * (g + 1) <= lengthBars && groups[static_cast<size_t> (g)].size() >= 2;
    };

    const auto& opening = groups[0];
    // Drawn even when the first slot is locked, because later phrases also use startDegree.
    const int startDegree = drawStartDegree (mood, rng);
    int previous = startDegree;

    for (int g = 0; g < groupCount; ++g)
    {
        const auto& members = groups[static_cast<size_t> (g)];
        const size_t n = members.size();
        const bool complete = isComplete (g);

        for (size_t i = 0; i < n; ++i)
        {
            auto& chord = chords[members[i]];

            // A locked chord keeps its spec and costs no draw, but it still steers the walk when
            // it has a scale degree.
            if (chord.locked)
            {
                if (chord.spec.degree >= 0)
                    previous = chord.spec.degree;
                continue;
            }

            const bool last = i + 1 == n;
            // The second and fourth phrases repeat the degrees of the opening's first two slots.
            // Two slots are exempt: the closing one of a complete last phrase, and the one before
            // the end when there are three or more. With four slots, 0 and 1 echo, 2 is free and 3
            // can cadence.
            const bool answersOpening = (g == 1 || g == 3) && i < 2 && opening.size() > i
                                     && ! (g == lastGroup && last && complete)
                                     && ! (n >= 3 && i == n - 2);
            bool halfCadence = false;
            bool finalCadence = false;
            int degree = 0;

            if (g == 0 && i == 0)
            {
                degree = startDegree;
            }
            else if (g == 2 && i == 0)
            {
                degree = pickSecondPhraseDegree (mode, scale, startDegree, rng);
            }
            else if (answersOpening)
            {
                // Group 0 was filled in an earlier pass of this loop, so its degrees are final. A
                // locked opening chord may still hold -1, hence the check.
                degree = chords[opening[i]].spec.degree;

                if (degree < 0 || hasDiminishedFifth (degree, scale))
                    degree = startDegree;
            }
            else if (last && complete && ((lengthBars >= 6 && g == halfCadenceGroup) || g == 2))
            {
                // Sixteen bars can pause here at the end of groups 1 and 2, eight bars at the end
                // of group 0. The echo test comes first, so in a two-slot group 1 of a longer form
                // the echo wins.
                degree = pickHalfCadenceDegree (mode, scale, rng);
                halfCadence = true;
            }
            else if (last && complete && g == lastGroup && lengthBars >= 4)
            {
                degree = chooseFinalCadenceDegree (mode, spice, rng);
                finalCadence = true;
            }
            else
            {
                degree = chooseFreeDegree (previous, scale, mood, spice, rng);
            }

            chord.spec = buildChord (degree, scale, mode, mood, spice, halfCadence, finalCadence, rng);
            previous = degree;
        }
    }

    // Runs after the main loop so that approaches see the new chords. The modulo makes an approach
    // in the last slot lead back to the first chord of the loop.
    for (size_t i = 0; i < chords.size(); ++i)
        if (chords[i].approach && ! chords[i].locked)
            chords[i].spec = approachChord (chords[(i + 1) % chords.size()].spec, settings, rng);
}

} // namespace Vorn
