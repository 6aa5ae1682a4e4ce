/*
 * Alters existing harmony and lists chords for a menu. mutateHarmony shuffles the unlocked slots
 * with the settings' seed, then moves a few by a third or passes them to rerollChord. Since
 * rerollChord seeds itself afresh, a repeated seed fixes which slots are chosen but not the chords
 * that a reroll gives them. Both judge success by sound, so a new degree that produces the same
 * root, bass and quality does not count as a change.
 */
#include "ChordGenerator.h"

#include "ChordVocabulary.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Vorn
{

namespace
{
    // A constant seed keeps the menu the same from call to call.
    constexpr std::uint32_t chordMenuSeed = 12345u;

    // Root, bass and quality: what the listener hears, whatever degree or flag a chord carries.
    bool soundsTheSame (const ChordSpec& a, const ChordSpec& b)
    {
        return a.root == b.root && a.bass == b.bass && a.quality == b.quality;
    }

    // A uniform draw from 0..bound-1 by multiplication, redrawing the few outputs that would bias it.
    std::uint32_t drawUniformBelow (EngineRandom& rng, std::uint32_t bound)
    {
        const std::uint64_t range = bound;
        // This is 2^32 modulo the bound, the number of low words to reject. For a bound of 3 it is
        // 1, so only a low word of 0 is redrawn; for powers of two it is 0. The bound must not be
        // zero.
        const auto threshold = static_cast<std::uint32_t> ((std::uint64_t { 1 } << 32) % range);
        std::uint64_t product = drawRaw (rng) * range;

        while (static_cast<std::uint32_t> (product) < threshold)
            product = drawRaw (rng) * range;

        return static_cast<std::uint32_t> (product >> 32);
    }

    struct BorrowedCandidate
    {
        int semitonesAboveTonic;
        // These numbers are the values of the Quality enum used by buildChord, and the two must
        // stay in step.
        std::int32_t quality;
        std::int32_t degree;
    };

    constexpr std::array<BorrowedCandidate, 6> borrowedCandidates {{
        { 5, 15, 3 },  // minor iv, m9
        { 8, 7, 5 },   // bVI maj7
        { 10, 16, 6 }, // bVII dominant 9th
        { 1, 7, 1 },   // bII maj7
        { 4, 9, 2 },   // III dominant 7th
        { 2, 16, 1 },  // II dominant 9th
    }};
} // namespace

// Works on locked slots too and leaves the notes alone; mutateHarmony filters and clears for
// itself.
void ChordGenerator::rerollChord (std::vector<Chord>& chords, int index, const GenerationSettings& settings)
{
    if (index < 0 || index >= static_cast<int> (chords.size()))
        return;

    EngineRandom rng (drawNondeterministicSeed());

    const auto position = static_cast<size_t> (index);
    auto& slot = chords[position];
    // A copy is needed because each attempt overwrites the slot.
    const ChordSpec old = slot.spec;
    const int oldDegree = old.degree;
    const int mood = settings.mood;
    const int mode = resolveMode (settings.scale, mood);
    const auto scale = buildScale (settings.key, settings.scale, mood);
    // The first slot, and one after a chord of degree -1, are treated as following the tonic.
    const int previous = index >= 1 ? std::max (chords[position - 1].spec.degree, 0) : 0;
    // A lone approach slot would be its own target, so it is rerolled as a normal chord.
    const bool asApproach = slot.approach && chords.size() >= 2;

    // If all ten attempts sound like the old chord, the last one stays.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (asApproach)
        {
            slot.spec = approachChord (chords[(position + 1) % chords.size()].spec, settings, rng);
        }
        else
        {
            int degree = nextDegree (previous, mood, std::max (settings.spice, 0.25f), rng);

            if (degree == oldDegree || (hasDiminishedFifth (degree, scale) && ! allowsDiminished (mood)))
            {
                // Climbs from the old degree to the nearest one without a diminished fifth. In C
                // major, old degree 5 skips 6, B diminished, and lands on 0. An old degree of -1
                // starts the search at 0.
                for (int step = 1; step <= 6; ++step)
                {
                    const int candidate = (oldDegree + step) % 7;

                    if (candidate != oldDegree && ! hasDiminishedFifth (candidate, scale))
                    {
                        degree = candidate;
                        break;
                    }
                }
            }

            slot.spec = buildChord (degree, scale, mode, mood, settings.spice, false, false, rng);
        }

        if (! soundsTheSame (slot.spec, old))
            return;
    }
}

void ChordGenerator::mutateHarmony (std::vector<Chord>& chords, const GenerationSettings& settings)
{
    std::vector<size_t> positions;

    for (size_t i = 0; i < chords.size(); ++i)
        if (! chords[i].locked)
            positions.push_back (i);

    if (positions.empty())
        return;

    EngineRandom rng (seedOrDrawn (settings.seed));

    // A forward shuffle: each position swaps with itself or an earlier one, drawn from 0 to k,
    // which gives every order the same chance.
    for (size_t k = 1; k < positions.size(); ++k)
    {
        const size_t j = drawUniformBelow (rng, static_cast<std::uint32_t> (k + 1));

        if (j != k)
            std::swap (positions[k], positions[j]);
    }

    const int mood = settings.mood;
    const int mode = resolveMode (settings.scale, mood);
    const auto scale = buildScale (settings.key, settings.scale, mood);
    const float raisedSpice = std::min (settings.spice + 0.12f, 1.0f);
    // Three unlocked slots give one change, four give two, and eight or more give three.
    const size_t count = std::min<size_t> (3, positions.size() / 4 + 1);

    const auto reroll = [&] (size_t position)
    {
        rerollChord (chords, static_cast<int> (position), settings);
        // The notes belonged to the old chord and have to be rendered again.
        chords[position].notes.clear();
    };

    for (size_t k = 0; k < count; ++k)
    {
        const size_t position = positions[k];
        auto& slot = chords[position];
        const ChordSpec old = slot.spec;
        const int degree = old.degree;

        // Half the slots are rerolled outright, as are chords without a scale degree, which have
        // no third to move by.
        if ((drawRaw (rng) & 1u) != 0 || degree < 0)
        {
            reroll (position);
            continue;
        }

        // A third up or a third down.
        const int substitute = normaliseDegree ((drawRaw (rng) & 1u) != 0 ? degree + 2 : degree + 5);

        // The + 5 above is two steps down modulo 7, so degree 0 moves to 2 or 5.
        if (hasDiminishedFifth (substitute, scale))
        {
            reroll (position);
            continue;
        }

        slot.spec = buildChord (substitute, scale, mode, mood, raisedSpice, false, false, rng);
        slot.notes.clear();

        if (soundsTheSame (slot.spec, old))
            reroll (position);
    }
}

std::vector<ChordSpec> ChordGenerator::chordMenuCandidates (const GenerationSettings& settings)
{
    EngineRandom rng (chordMenuSeed);

    const int mood = settings.mood;
    const int mode = resolveMode (settings.scale, mood);
    const auto scale = buildScale (settings.key, settings.scale, mood);
    const float spice = std::max (settings.spice, 0.25f);

    std::vector<ChordSpec> candidates;
    candidates.reserve (7 + borrowedCandidates.size());

    // The seven chords share one generator, so their order affects their colours.
    for (int degree = 0; degree < 7; ++degree)
    {
        auto spec = buildChord (degree, scale, mode, mood, spice, false, false, rng);
        // Undoes any inversion or tonic bass that the mood's rules chose.
        spec.bass = spec.root;
        candidates.push_back (spec);
    }

    for (const auto& borrowed : borrowedCandidates)
    {
        ChordSpec spec;
        // The offset counts from the tonic: in C, 8 gives A flat.
        spec.root = normalisePitchClass (scale[0] + borrowed.semitonesAboveTonic);
        spec.bass = spec.root;
        spec.quality = borrowed.quality;
        spec.degree = borrowed.degree;
        spec.borrowed = true;
        candidates.push_back (spec);
    }

    return candidates;
}

} // namespace Vorn
