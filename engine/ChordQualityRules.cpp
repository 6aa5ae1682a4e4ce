/*
 * Decides how a scale degree sounds. buildChord measures the intervals above the degree, starts
 * from the plain triad and leaves early for very low SPICE or a diminished fifth. Otherwise one
 * rule function for the mood edits the spec in place, where later rules override earlier ones and
 * the triad stands if none applies. Many draws sit inside conditions, so reordering tests changes
 * how many numbers are consumed and with them the chords that follow.
 */
#include "ChordGenerator.h"

#include "ChordVocabulary.h"

namespace Vorn
{

namespace
{
    // The values are stored in ChordSpec and also written as bare numbers by approachChord and the
    // borrowed menu chords, so they must not be renumbered. approachChord also uses 11, which no
    // rule here assigns.
    enum Quality : std::int32_t
    {
        majorTriad = 0,
        minorTriad = 1,
        diminishedTriad = 2,
        sus2 = 4,
        sus4 = 5,
        power = 6,
        maj7 = 7,
        m7 = 8,
        dom7 = 9,
        m7b5 = 10,
        add9 = 12,
        mAdd9 = 13,
        maj9 = 14,
        m9 = 15,
        dom9 = 16,
        m11 = 17,
        dom7sus4 = 18,
        maj7Sharp11 = 19
    };

    // What the scale says about the triad on one degree, plus the call's musical context.
    struct ChordContext
    {
        int degree;
        int root;
        int tonic;
        // False means any other third, which the rules treat as major.
        bool minorThird;
        bool diminishedFifth;
        bool majorSeventh;
        // Tells whether the note a whole tone above the root is in the scale. On E in C major it
        // would be F sharp, so this is false and the minor ninth is ruled out.
        bool has9;
        bool has11;
        bool hasSharp11;
        int mode;
        int mood;
        float spice;
        bool halfCadence;
        bool finalCadence;
    };

    int intervalAbove (const Scale& scale, int degree, int steps)
    {
        // Normalising handles the wrap past the octave: in C major, degree 5 with 2 steps gives 0
        // - 9, which becomes 3, a minor third.
        return normalisePitchClass (scale[static_cast<size_t> ((degree + steps) % 7)] - scale[static_cast<size_t> (degree)]);
    }

    bool isOneOf (int value, int a, int b, int c) { return value == a || value == b || value == c; }

    void applyLoFiRules (ChordSpec& spec, const ChordContext& c, EngineRandom& rng)
    {
        const float s = c.spice;

        if (s >= 0.18f)
        {
            if (c.minorThird)
            {
                spec.quality = (s > 0.48f && c.has9 && drawUnitFloat (rng) < 0.55f) ? m9 : m7;
            }
            else
            {
                bool chosen = false;

                // A failed major ninth still gets the add9 draw. With a major seventh and SPICE
                // above 0.5, that makes about 58% maj9, 15% add9 and 27% maj7.
                if (c.has9)
                {
                    if (s > 0.5f && c.majorSeventh && drawUnitFloat (rng) < 0.58f)
                    {
                        spec.quality = maj9;
                        chosen = true;
                    }
                    else if (drawUnitFloat (rng) < 0.35f)
                    {
                        spec.quality = add9;
                        chosen = true;
                    }
                }

                if (! chosen)
                    spec.quality = c.majorSeventh ? maj7 : ((s > 0.5f && c.has9) ? dom9 : dom7);
            }
        }

        // The borrowed minor iv.
        if (c.degree == 3 && c.mode == scaleIonian && s >= 0.62f)
        {
            // Replaces the quality chosen above. At SPICE 0.8 the chance is 0.2 * 0.45 + 0.25 =
            // 0.34, but a half cadence from 0.72 up always takes it.
            if ((s - 0.6f) * 0.45f + 0.25f > drawUnitFloat (rng) || (c.halfCadence && s >= 0.72f))
            {
                spec.quality = s > 0.78f ? m9 : m7;
                spec.borrowed = true;
            }
        }
    }

    void applyDarkRules (ChordSpec& spec, const ChordContext& c, EngineRandom& rng)
    {
        const float s = c.spice;
        const int d = c.degree;

        if (s >= 0.15f)
        {
            // One draw serves both the suspended and the power chord tests, so for mood 9 on the
            // tonic only values from 0.32 to 0.45 reach the power chord unless a final cadence
            // blocks the suspension.
            const float u = drawUnitFloat (rng);

            if (isOneOf (d, 0, 3, 4) && u < 0.32f && ! c.finalCadence)
            {
                // Values below 0.18 give sus2 and the rest sus4. Without a ninth in the scale the
                // low values fall through to sus4, and without either the triad remains.
                if (u < 0.18f && c.has9)
                    spec.quality = sus2;
                else if (c.has11)
                    spec.quality = sus4;
            }
            else if (c.mood == 9 && s < 0.45f && isOneOf (d, 0, 5, 6) && u < 0.45f)
            {
                spec.quality = power;
            }
            else if (s > 0.35f)
            {
                if (c.minorThird)
                    spec.quality = (c.has9 && drawUnitFloat (rng) < 0.55f) ? mAdd9 : m7;
                else if (c.mood == 10 && c.hasSharp11 && c.majorSeventh && drawUnitFloat (rng) < 0.45f)
                    spec.quality = maj7Sharp11;
                else if (c.has9 && drawUnitFloat (rng) < 0.5f)
                    spec.quality = add9;
                else if (c.majorSeventh)
                    spec.quality = maj7;
            }
        }

        // These substitutions come last so that they override the colours above. Degree 1 gets
        // here only with a fifth that is not diminished, because buildChord returns earlier
        // otherwise.
        if (s > 0.68f)
        {
            if (d == 4 && c.minorThird && c.halfCadence)
            {
                // The major dominant of a minor key.
                spec.quality = dom7;
                spec.borrowed = true;
            }
            else if (d == 1 && c.mode != scalePhrygian && drawUnitFloat (rng) < 0.4f)
            {
                // The Neapolitan.
                spec.root = normalisePitchClass (c.tonic + 1);
                spec.bass = spec.root;
                spec.quality = maj7;
                spec.borrowed = true;
            }
        }

        // Puts the tonic under the chord as a pedal, such as G over A in A minor, whatever quality
        // was chosen.
        if (s >= 0.35f && isOneOf (d, 3, 5, 6) && drawUnitFloat (rng) < 0.28f)
            spec.bass = c.tonic;
    }

    void applyBrightRules (ChordSpec& spec, const ChordContext& c, EngineRandom& rng)
    {
        const float s = c.spice;
        const int d = c.degree;

        // Thin harmony at low SPICE: a power chord on the main degrees in 22% of cases, otherwise
        // the plain triad.
        if (s < 0.25f)
        {
            if (isOneOf (d, 0, 3, 4) && drawUnitFloat (rng) < 0.22f)
                spec.quality = power;
        }
        else if (c.minorThird)
        {
            spec.quality = (s > 0.55f && c.has9 && drawUnitFloat (rng) < 0.45f) ? m9 : m7;
        }
        else
        {
            // The thresholds cut up one draw. In mood 2, with both ninth and major seventh
            // available, add9 takes 48%, the major seventh family 30% and sus2 22%. A final
            // cadence keeps the triad in place of sus2.
            const float u = drawUnitFloat (rng);

            if (c.mood == 4 && s > 0.5f && c.hasSharp11 && c.majorSeventh && u < 0.38f)
                spec.quality = maj7Sharp11;
            else if (c.has9 && u < 0.48f)
                spec.quality = add9;
            else if (c.majorSeventh && u < 0.78f)
                spec.quality = (s > 0.55f && c.has9) ? maj9 : maj7;
            else if (c.has9 && ! c.finalCadence)
                spec.quality = sus2;
        }

        // First inversion: the third of the degree's triad, whatever the quality became.
        if (s >= 0.3f && (d == 0 || d == 3) && ! c.finalCadence && drawUnitFloat (rng) < 0.28f)
            spec.bass = normalisePitchClass (c.root + (c.minorThird ? 3 : 4));
    }

    void applyAmbientRules (ChordSpec& spec, const ChordContext& c, EngineRandom& rng)
    {
        const float s = c.spice;

        if (s < 0.18f)
            return;

        // Mood 7 follows its own ladder and returns, so nothing below applies to it.
        if (c.mood == 7)
        {
            if (c.minorThird)
            {
                if (s > 0.55f && c.has9 && c.has11 && drawUnitFloat (rng) < 0.4f)
                    spec.quality = m11;
                else
                    spec.quality = (s > 0.38f && c.has9) ? m9 : m7;
            }
            else if (c.majorSeventh)
            {
                spec.quality = (s > 0.45f && c.has9) ? maj9 : maj7;
            }
            else
            {
                // A major chord whose seventh is not major gets no seventh at all, which avoids a
                // dominant sound.
                spec.quality = (s > 0.45f && c.has9) ? add9 : majorTriad;
            }
            return;
        }

        if (c.minorThird)
        {
            // Between SPICE 0.25 and 0.55 this is always mAdd9, without a draw.
            if (c.has9 && s >= 0.25f)
                spec.quality = (s > 0.55f && drawUnitFloat (rng) < 0.5f) ? m9 : mAdd9;
            else
                spec.quality = m7;
            return;
        }

        if (c.has9)
        {
            // Outside a final cadence, sus2 gets 40% and add9 55% of the remainder, 33%. The last
            // 27% go on to the major seventh test or keep the triad.
            if (! c.finalCadence && drawUnitFloat (rng) < 0.4f)
            {
                spec.quality = sus2;
                return;
            }

            if (drawUnitFloat (rng) < 0.55f)
            {
                spec.quality = add9;
                return;
            }
        }

        if (c.majorSeventh && s >= 0.35f)
            spec.quality = maj7;
    }

    void applyJazzRules (ChordSpec& spec, const ChordContext& c, EngineRandom& rng)
    {
        const float s = c.spice;
        const int d = c.degree;

        if (s >= 0.16f)
        {
            if (c.minorThird)
            {
                // The eleventh needs both extensions in the scale. A failed draw falls back to m9,
                // since SPICE is then already above 0.3.
                if (s > 0.55f && c.has9 && c.has11 && drawUnitFloat (rng) < 0.42f)
                    spec.quality = m11;
                else
                    spec.quality = (s > 0.3f && c.has9) ? m9 : m7;
            }
            else if (d == 4 && ! c.majorSeventh)
            {
                // The true dominant comes before the sharp eleventh and general cases, so that it
                // alone can get the suspended form here.
                if (c.has11 && drawUnitFloat (rng) < 0.48f)
                    spec.quality = dom7sus4;
                else
                    spec.quality = (c.has9 && s > 0.35f) ? dom9 : dom7;
            }
            else if (s > 0.65f && c.hasSharp11)
            {
                // F in C major reaches this branch above SPICE 0.65, because B lies six semitones
                // above it. It becomes maj7Sharp11 in 38% of cases and otherwise maj9.
                if (! c.majorSeventh)
                    spec.quality = (s > 0.4f && c.has9) ? dom9 : dom7;
                else if (drawUnitFloat (rng) < 0.38f)
                    spec.quality = maj7Sharp11;
                else
                    spec.quality = (s > 0.3f && c.has9) ? maj9 : maj7;
            }
            else if (c.majorSeventh)
            {
                spec.quality = (s > 0.3f && c.has9) ? maj9 : maj7;
            }
            else
            {
                spec.quality = (s > 0.4f && c.has9) ? dom9 : dom7;
            }
        }

        // A secondary dominant: the root stays, so the chord points a fifth below.
        if (s > 0.72f && isOneOf (d, 1, 2, 5) && (s - 0.5f) * 0.35f > drawUnitFloat (rng))
        {
            // The chance is small, 0.105 at SPICE 0.8 and 0.175 at 1. In C major, D minor turns
            // into D9, which leads to G.
            spec.quality = (c.mood == 8 && drawUnitFloat (rng) < 0.4f) ? dom7sus4 : dom9;
            spec.borrowed = true;
        }
    }

    // Unknown moods keep the triad, though buildChord can still add a seventh at a half cadence.
    void applyMoodRules (ChordSpec& spec, const ChordContext& c, EngineRandom& rng)
    {
        switch (c.mood)
        {
            case 0: case 11:                applyLoFiRules (spec, c, rng); break;
            case 1: case 9: case 10:        applyDarkRules (spec, c, rng); break;
            case 2: case 4:                 applyBrightRules (spec, c, rng); break;
            case 5: case 7:                 applyAmbientRules (spec, c, rng); break;
            case 3: case 6: case 8: case 12: applyJazzRules (spec, c, rng); break;
            default:                        break;
        }
    }

    // The triad a third above, over the original root: in C major B dim becomes Dm over B.
    ChordSpec replaceDiminishedTriad (ChordSpec spec, const Scale& scale, int degree)
    {
        spec.root = scale[static_cast<size_t> ((degree + 2) % 7)];
        // For B diminished in C major the new root is D and the note two degrees higher is F. The
        // distance of 3 makes it minor. Bass and degree keep their old values.
        spec.quality = normalisePitchClass (scale[static_cast<size_t> ((degree + 4) % 7)] - spec.root) == 3 ? minorTriad : majorTriad;
        return spec;
    }
} // namespace

ChordSpec ChordGenerator::buildChord (int degree, const Scale& scale, int mode, int mood, float spice,
                                      bool halfCadence, bool finalCadence, EngineRandom& rng)
{
    // Wraps the degree first, because it indexes the scale directly.
    const int d = normaliseDegree (degree);
    const int root = scale[static_cast<size_t> (d)];

    ChordContext c {};
    c.degree = d;
    c.root = root;
    c.tonic = scale[0];
    c.minorThird = intervalAbove (scale, d, 2) == 3;
    c.diminishedFifth = intervalAbove (scale, d, 4) == 6;
    c.majorSeventh = intervalAbove (scale, d, 6) == 11;
    c.has9 = isInScale (root + 2, scale);
    c.has11 = isInScale (root + 5, scale);
    c.hasSharp11 = isInScale (root + 6, scale);
    c.mode = mode;
    c.mood = mood;
    c.spice = spice;
    c.halfCadence = halfCadence;
    c.finalCadence = finalCadence;

    ChordSpec spec;
    spec.root = root;
    spec.bass = root;
    spec.degree = d;
    spec.borrowed = false;
    spec.quality = c.diminishedFifth ? diminishedTriad : (c.minorThird ? minorTriad : majorTriad);

    // No draw is made on this path, nor for a diminished fifth below.
    if (spice < 0.1f)
        return c.diminishedFifth ? replaceDiminishedTriad (spec, scale, d) : spec;

    if (c.diminishedFifth)
    {
        // At SPICE 0.3 and up, suitable moods keep the diminished colour as a half-diminished
        // seventh. All others get the substitute triad.
        if (spice >= 0.3f && allowsDiminished (mood))
        {
            spec.quality = m7b5;
            return spec;
        }
        return replaceDiminishedTriad (spec, scale, d);
    }

    applyMoodRules (spec, c, rng);

    // Runs after the mood's rules so that a half cadence on the dominant has a seventh, whatever
    // they chose. A minor third or major seventh means it is no dominant, so it is left alone. In
    // C major above SPICE 0.6, G becomes 7sus4.
    if (halfCadence && d == 4 && spice >= 0.35f && ! c.minorThird && ! c.majorSeventh)
        spec.quality = (c.has11 && (allowsDiminished (mood) || spice > 0.6f)) ? dom7sus4 : dom7;

    return spec;
}

} // namespace Vorn
