/*
 * Gives chords their pitches by listing possible upper voicings, scoring them and keeping the
 * cheapest. voiceChords goes from left to right: the spec of a chord to be voiced becomes three or
 * four pitch classes, chooseUpperVoicing places them against the chord before and a locked chord
 * after, and chooseBassPitch then fits the bass under the result. The upper voices just chosen
 * become the reference for the next chord, so a change to one chord can carry on through those
 * that follow, up to the next locked one with notes. Locked chords that have notes keep them.
 */
#include "VoicingEngine.h"

#include "ChordVocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Vorn
{

namespace
{
    constexpr int bassVelocity = 92;
    constexpr int upperVelocity = 80;

    constexpr int lowestCandidateBase = 53;
    constexpr int highestCandidateBase = 67;
    constexpr int lowestUpperPitch = 52;
    constexpr int highestUpperPitch = 83;

    // Room for 15 bases x 4 rotations x 5 forms, so the list never grows while a chord is voiced.
    constexpr std::size_t candidateCapacity = 512;

    using PitchClasses = std::array<int, VoicingCandidate::maxVoices>;

    // Semitones up from pitch class a to pitch class b, 0..11.
    int upwards (int a, int b) { return b >= a ? b - a : b - a + 12; }

    // From lowest, each following tone at the nearest pitch above the one before.
    VoicingCandidate closeVoicing (const PitchClasses& tones, std::size_t count, std::size_t rotation, int lowest)
    {
        VoicingCandidate voicing;
        voicing.size = count;
        voicing.pitches[0] = lowest;

        for (std::size_t k = 1, before = rotation; k < count; ++k)
        {
            const std::size_t position = before + 1 < count ? before + 1 : 0;
            const int step = upwards (tones[before], tones[position]);
            // A step of 0 means the same pitch class again, placed an octave higher: classes 0, 7,
            // 0 from 60 give 60 67 72, and starting from the second, 67 72 84.
            voicing.pitches[k] = voicing.pitches[k - 1] + (step == 0 ? 12 : step);
            before = position;
        }

        return voicing;
    }

    // Works on a copy, and the result may be out of order until addUniqueCandidate sorts it.
    // Leaving second at maxVoices raises one voice only.
    VoicingCandidate raised (VoicingCandidate voicing, std::size_t first, std::size_t second = VoicingCandidate::maxVoices)
    {
        voicing.pitches[first] += 12;

        if (second < VoicingCandidate::maxVoices)
            voicing.pitches[second] += 12;

        return voicing;
    }

    // Sums penalties, so the lowest score wins. The pitches must be in ascending order, since the
    // span and gaps are read from their places. At spread 0 the voicing 60 64 67 on root 0 costs
    // 24 for its tight root position, 2.5 x 1.6 = 4 for the span and about 0.57 for the mean,
    // 28.57 before voice leading.
    double scoreCandidate (const VoicingCandidate& c, int rootPitchClass, float spread,
                           const std::vector<int>* previous, const std::vector<int>* nextLocked)
    {
        const int lowest = c.pitches[0];
        const int span = c.pitches[c.size - 1] - lowest;
        double score = 0.0;
        int sum = 0;

        for (std::size_t i = 0; i < c.size; ++i)
        {
            sum += c.pitches[i];

            if (i + 1 < c.size)
            {
                const int gap = c.pitches[i + 1] - c.pitches[i];

                if (gap == 1)
                    score += 85.0;
                else if (gap == 2 && c.pitches[i] < 58)
                    score += 14.0;
            }

            for (std::size_t j = i + 1; j < c.size; ++j)
                if (c.pitches[j] - c.pitches[i] == 13)
                    score += 40.0;
        }

        if (lowest % 12 == rootPitchClass)
        {
            if (span <= 9)
                score += 24.0;
            else if (span <= 11)
                score += 7.0;
        }

        const double mean = static_cast<double> (sum) / static_cast<double> (c.size);
        score += std::abs (span - (9.5 + 11.5 * spread)) * 1.6;
        score += std::abs (mean - (63.0 + 3.0 * spread)) * 0.85;

        if (previous != nullptr && ! previous->empty())
            score += VoicingEngine::voiceLeadingCost (*previous, c);

        // The locked chord cannot move to meet this one, so this one leans towards it, at a lower
        // weight than the chord before.
        if (nextLocked != nullptr && ! nextLocked->empty())
            score += 0.75 * VoicingEngine::voiceLeadingCost (c, *nextLocked);

        return score;
    }
} // namespace

void VoicingEngine::voiceChords (std::vector<Chord>& chords, float spread)
{
    std::vector<int> previous;

    for (std::size_t i = 0; i < chords.size(); ++i)
    {
        Chord& chord = chords[i];

        // A locked chord without notes falls through and is voiced like the others.
        if (chord.locked && ! chord.notes.empty())
        {
            previous = upperVoices (chord);
            continue;
        }

        std::vector<int> nextReference;

        if (i + 1 < chords.size() && chords[i + 1].locked && ! chords[i + 1].notes.empty())
            nextReference = upperVoices (chords[i + 1]);

        const auto tones = chordTones (chord.spec);
        auto upper = chooseUpperVoicing (tones, chord.spec.root, &previous, &nextReference, spread);
        const int bass = chooseBassPitch (chord.spec.bass, upper.empty() ? 60 : upper.front(), spread);

        chord.notes.clear();
        chord.notes.reserve (upper.size() + 1);
        chord.notes.push_back ({ bass, bassVelocity, 0.0, true });

        for (const int pitch : upper)
            chord.notes.push_back ({ pitch, upperVelocity, 0.0, false });

        previous = std::move (upper);
    }
}

std::vector<int> VoicingEngine::chordTones (const ChordSpec& spec)
{
    const auto intervals = chordIntervals (spec);
    std::vector<int> tones;
    tones.reserve (4);

    const auto hold = [&] (int interval)
    {
        const int pitchClass = normalisePitchClass (spec.root + interval);

        if (std::find (tones.begin(), tones.end(), pitchClass) == tones.end())
            tones.push_back (pitchClass);
    };

    if (intervals.size() > 4)
    {
        // Extended chords drop the root (the bass carries it) and keep the four colour tones.
        for (std::size_t i = 1; i < intervals.size() && tones.size() < 4; ++i)
            hold (intervals[i]);
    }
    else
    {
        for (const int interval : intervals)
            hold (interval);
    }

    // Short chords are filled up with the fifth, then the root again: a lone root 0 becomes 0 7 0.
    while (tones.size() < 3)
        tones.push_back (normalisePitchClass (spec.root + (tones.size() == 1 ? 7 : 0)));

    return tones;
}

std::vector<int> VoicingEngine::chooseUpperVoicing (const std::vector<int>& tones, int root,
                                                    const std::vector<int>* previous,
                                                    const std::vector<int>* nextLocked,
                                                    float spread)
{
    const std::size_t n = std::min (tones.size(), VoicingCandidate::maxVoices);

    if (n == 0)
        return {};

    const float s = std::clamp (spread, 0.0f, 1.0f);

    PitchClasses pitchClasses {};
    for (std::size_t i = 0; i < n; ++i)
        pitchClasses[i] = normalisePitchClass (tones[i]);

    std::vector<VoicingCandidate> candidates;
    candidates.reserve (candidateCapacity);
    std::array<int, VoicingCandidate::maxVoices> previousLowest {};

    for (int base = lowestCandidateBase; base <= highestCandidateBase; ++base)
    {
        for (std::size_t rotation = 0; rotation < n; ++rotation)
        {
            // A close voicing depends only on its lowest pitch, which most neighbouring bases share.
            // The forms of a repeated one were all listed already, and a later copy never beats an
            // earlier one on a tie, so it is left out rather than scored again.
            const int lowest = base + upwards (base % 12, pitchClasses[rotation]);

            // lowest is the first pitch of this class at or above base: class 0 gives 60 for bases
            // 53 to 60 and 72 from 61 on.
            if (base > lowestCandidateBase && lowest == previousLowest[rotation])
                continue;

            previousLowest[rotation] = lowest;
            const auto close = closeVoicing (pitchClasses, n, rotation, lowest);
            addUniqueCandidate (candidates, close);

            if (n >= 3)
            {
                // Lifting a middle or top voice opens the chord: 60 64 67 becomes 60 67 76 or 60
                // 64 79.
                addUniqueCandidate (candidates, raised (close, 1));
                addUniqueCandidate (candidates, raised (close, 2));
            }

            if (n >= 4)
            {
                addUniqueCandidate (candidates, raised (close, 0));
                addUniqueCandidate (candidates, raised (close, 1, 3));
            }
        }
    }

    const int rootPitchClass = normalisePitchClass (root);
    const VoicingCandidate* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();

    for (const auto& candidate : candidates)
    {
        if (candidate.pitches[0] < lowestUpperPitch || candidate.pitches[candidate.size - 1] > highestUpperPitch)
            continue;

        const double score = scoreCandidate (candidate, rootPitchClass, s, previous, nextLocked);

        if (score < bestScore)
        {
            bestScore = score;
            best = &candidate;
        }
    }

    // When no candidate fits 52..83, the first one listed is used. There is always one, since a
    // close voicing rises at each step and so is never turned away.
    if (best == nullptr)
        best = &candidates.front();

    return { best->begin(), best->end() };
}

int VoicingEngine::chooseBassPitch (int bassPitchClass, int lowestUpper, float spread)
{
    // A spread of 1 lowers the target by three semitones. For an upper voice at 60, spread 0 and
    // pitch class 7 the target is 48 and the ceiling 53: 31 is too low and 55 too high, so 43 is
    // taken.
    const int lowering = static_cast<int> (std::lround (3.0f * spread));
    const int target = std::clamp (lowestUpper - lowering - 12, 35, 48);
    const int pc = normalisePitchClass (bassPitchClass);
    // The bass stays at least a fifth below the upper voices.
    const int ceiling = lowestUpper - 7;

    int best = -1;

    for (const int option : { pc + 24, pc + 36, pc + 48 })
    {
        if (option < 33 || option > ceiling)
            continue;

        if (best < 0 || std::abs (option - target) < std::abs (best - target))
            best = option;
    }

    if (best >= 0)
        return best;

    const int lowest = pc >= 9 ? pc + 24 : pc + 36;
    // Reached when the upper voices sit too low for any option: with lowestUpper 40 and pitch
    // class 5, 41 is above the ceiling of 33, so 29 is used. A pitch that would land below 28
    // stays where it is.
    return lowest > ceiling && lowest - 12 >= 28 ? lowest - 12 : lowest;
}

std::vector<int> VoicingEngine::upperVoices (const Chord& chord)
{
    std::vector<int> pitches;

    // Starts at 1, so the first note is left out whatever its isBass says.
    for (std::size_t i = 1; i < chord.notes.size(); ++i)
        if (! chord.notes[i].isBass)
            pitches.push_back (chord.notes[i].pitch);

    return pitches;
}

double VoicingEngine::voiceLeadingCost (PitchSpan from, PitchSpan to)
{
    if (from.empty() || to.empty())
        return 0.0;

    // Each voice of to is matched with its nearest in from, and two may share one. From 60 64 67
    // to 60 65 69 the movement is 0 + 1 + 2 and one tone is held: 3 x 2.3 - 3.5 = 3.4. Held chords
    // can come out negative.
    int movement = 0;
    int commonTones = 0;

    for (const int p : to)
    {
        int nearest = 127;

        for (const int q : from)
            nearest = std::min (nearest, std::abs (q - p));

        movement += nearest;

        if (nearest == 0)
            ++commonTones;
    }

    return movement * 2.3 - commonTones * 3.5;
}

void VoicingEngine::addUniqueCandidate (std::vector<VoicingCandidate>& candidates, VoicingCandidate candidate)
{
    if (candidate.size > VoicingCandidate::maxVoices)
        return;

    auto& p = candidate.pitches;

    // Insertion sort: at most four voices.
    for (std::size_t i = 1; i < candidate.size; ++i)
        for (std::size_t j = i; j > 0 && p[j - 1] > p[j]; --j)
            std::swap (p[j - 1], p[j]);

    // Two voices on one pitch would lose a voice, so the form is dropped: raising the middle of 67
    // 72 84 gives 67 84 84.
    for (std::size_t i = 1; i < candidate.size; ++i)
        if (p[i - 1] == p[i])
            return;

    candidates.push_back (candidate);
}

} // namespace Vorn
