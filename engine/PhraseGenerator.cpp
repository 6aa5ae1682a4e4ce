/*
 * Lays out the chord slots of a loop and later gives voiced chords their velocities and strum
 * timing. Layout splits the loop into blocks of up to four bars, picks a slot pattern for each,
 * may pull changes ahead of the bar line and may split off a short approach slot. Locked slots
 * from the current phrase then stay in place while the fresh layout fills the gaps around them.
 * Humanizing works on chords that already hold notes and skips empty ones. Each stage draws from
 * its own generator in a fixed order, so adding or moving a draw changes the results for an
 * existing seed.
 */
#include "PhraseGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace Vorn
{

namespace
{
    // These match GenerationSettings::phrasing. A number outside the list is laid out with the
    // fallback patterns, which Groove shares for two bars or more.
    enum Phrasing
    {
        phrasingSimple = 0,
        phrasingSyncopated = 1,
        phrasingCinematic = 2,
        phrasingGroove = 3
    };

    // The two mixes differ so that layout and humanizing do not start from the same generator
    // state when given the same seed.
    constexpr std::uint32_t layoutSeedMix = 0x9e3779b9u;
    constexpr std::uint32_t humaniserSeedMix = 0x85ebca6bu;
    constexpr double beatTolerance = 0.01;
    // Just under a quarter beat, so the gap left by a quarter-beat shift still counts as fillable;
    // anything smaller stays empty.
    constexpr double shortestFilledGap = 0.24;
    constexpr double shortestGapPiece = 0.5;

    struct SlotShape
    {
        double start;
        double length;
        bool offBeat;
    };

    // At most five slots a block; kept inline so that laying out a block allocates nothing.
    struct Pattern
    {
        std::array<SlotShape, 5> slots {};
        std::size_t count = 0;

        // The count is not checked against the array, so a pattern with a sixth slot needs a
        // larger array first.
        Pattern (std::initializer_list<SlotShape> shapes)
        {
            for (const auto& shape : shapes)
                slots[count++] = shape;
        }

        const SlotShape* begin() const { return slots.data(); }
        const SlotShape* end() const { return slots.data() + count; }
    };

    // Each pattern covers its block from 0 to 4 * bars without holes or overlaps, and later steps
    // rely on that. Only four-bar blocks use a random draw; shorter ones are fixed by phrasing and
    // length.
    Pattern blockPattern (int phrasing, int bars, EngineRandom& rng)
    {
        if (bars == 1)
        {
            if (phrasing == phrasingSyncopated || phrasing == phrasingGroove)
                return { { 0.0, 2.5, false }, { 2.5, 1.5, true } };

            return { { 0.0, 2.0, false }, { 2.0, 2.0, false } };
        }

        if (bars == 2)
        {
            if (phrasing == phrasingCinematic)
                return { { 0.0, 6.0, false }, { 6.0, 2.0, false } };

            return { { 0.0, 4.0, false }, { 4.0, 2.0, false }, { 6.0, 2.0, false } };
        }

        if (bars == 3)
            return { { 0.0, 4.0, false }, { 4.0, 4.0, false }, { 8.0, 2.0, false }, { 10.0, 2.0, false } };

        const std::uint32_t x = drawRaw (rng);

        if (phrasing == phrasingSyncopated)
        {
            switch (x % 3)
            {
                case 0:  return { { 0.0, 4.0, false }, { 4.0, 4.0, false }, { 8.0, 2.0, false }, { 10.0, 2.0, false }, { 12.0, 4.0, false } };
                case 1:  return { { 0.0, 8.0, false }, { 8.0, 4.0, false }, { 12.0, 2.5, false }, { 14.5, 1.5, true } };
                default: return { { 0.0, 2.5, false }, { 2.5, 1.5, true }, { 4.0, 4.0, false }, { 8.0, 4.0, false }, { 12.0, 4.0, false } };
            }
        }

        if (phrasing == phrasingCinematic)
        {
            switch (x % 3)
            {
                case 0:  return { { 0.0, 8.0, false }, { 8.0, 2.0, false }, { 10.0, 2.0, false }, { 12.0, 4.0, false } };
                case 1:  return { { 0.0, 6.0, false }, { 6.0, 2.0, false }, { 8.0, 4.0, false }, { 12.0, 4.0, false } };
                default: return { { 0.0, 4.0, false }, { 4.0, 6.0, false }, { 10.0, 2.0, false }, { 12.0, 4.0, false } };
            }
        }

        if (x % 2 == 1)
            return { { 0.0, 4.0, false }, { 4.0, 2.0, false }, { 6.0, 2.0, false }, { 8.0, 3.5, false }, { 11.5, 4.5, true } };

        return { { 0.0, 3.5, false }, { 3.5, 4.5, true }, { 8.0, 2.0, false }, { 10.0, 2.0, false }, { 12.0, 4.0, false } };
    }

    // Rescales spice from 0.18..1 to 0..1 and applies a slope and a base per phrasing. Groove at
    // spice 0.59 gives e = 0.5 and so 0.55 * 0.5 + 0.18 = 0.455. Blocks under four bars get 0.
    float approachProbability (int phrasing, float spice, int bars)
    {
        if (bars < 4 || spice < 0.18f)
            return 0.0f;

        const float e = std::max (spice - 0.18f, 0.0f) / 0.82f;

        switch (phrasing)
        {
            case phrasingGroove:     return 0.55f * e + 0.18f;
            case phrasingSyncopated: return 0.48f * e + 0.14f;
            case phrasingCinematic:  return 0.32f * e + 0.08f;
            default:                 return 0.0f;
        }
    }

    // Moves chord changes that fall on a bar line half a beat (Groove: sometimes a quarter) earlier.
    void pushOffBeats (int phrasing, double blockStart, Chord* slots, std::size_t count, EngineRandom& rng)
    {
        const float threshold = phrasing == phrasingSyncopated ? 0.6f
                              : phrasing == phrasingGroove     ? 0.5f
                                                               : 0.28f;
        // Syncopated and Groove blocks always get at least one push when their last slot allows it.
        const bool forceLastPush = phrasing != phrasingCinematic;
        // Also set by slots the pattern already placed off the beat, so such a block needs no
        // forced push.
        bool pushed = false;

        // Starts at 1 because the block's first slot has to stay on the block start.
        for (std::size_t i = 1; i < count; ++i)
        {
            Chord& slot = slots[i];
            Chord& before = slots[i - 1];

            if (slot.offBeat)
            {
                pushed = true;
                continue;
            }

            const bool onBarLine = std::abs (std::fmod (slot.startBeat - blockStart, 4.0)) < 0.001;

            // The slot before gives up the time, so it must have at least two beats; it keeps at
            // least 1.5.
            if (! onBarLine || before.lengthBeats < 2.0)
                continue;

            const float u = drawUnitFloat (rng);
            const bool isLast = i + 1 == count;

            if (! (u < threshold || (forceLastPush && isLast && ! pushed)))
                continue;

            double amount = 0.5;

            if (phrasing == phrasingGroove && drawUnitFloat (rng) < 0.4f)
                amount = 0.25;

            // The three changes belong together: the slot starts earlier but ends where it did, so
            // the block stays filled. Slots at 0 to 8 and 8 to 12 become 0 to 7.5 and 7.5 to 12.
            before.lengthBeats -= amount;
            slot.startBeat -= amount;
            slot.lengthBeats += amount;
            slot.offBeat = true;
            pushed = true;
        }
    }

    // The outer voices stand out: 96 for the first or a bass note, 92 for the last, 77 for those
    // between. A chord of a single note gets 96.
    int voiceVelocityBase (const Chord& chord, std::size_t noteIndex)
    {
        const VoicedNote& note = chord.notes[noteIndex];

        if (noteIndex == 0 || note.isBass)
            return 96;

        return noteIndex + 1 == chord.notes.size() ? 92 : 77;
    }

    // 0..8 without modulo bias: multiply-and-shift, rejecting the few raw values that would favour low results.
    int drawVelocityJitter (EngineRandom& rng)
    {
        for (;;)
        {
            const std::uint64_t product = static_cast<std::uint64_t> (drawRaw (rng)) * 9u;

            // The high word of the product is the result and the low word decides rejection. 2^32
            // leaves 4 when divided by 9, so dropping the four raw values with a low word under 4
            // leaves equally many for each result. Raw 0 is redrawn, and raw 1 gives 0.
            if (static_cast<std::uint32_t> (product) >= 4u)
                return static_cast<int> (product >> 32);
        }
    }

    void numberSlots (std::vector<Chord>& slots)
    {
        for (std::size_t i = 0; i < slots.size(); ++i)
            slots[i].index = static_cast<std::int32_t> (i);
    }
} // namespace

// Returns slots in start order when it builds a new list, numbered from 0. The current phrase
// matters only through its locked slots, so passing an empty one gives a wholly fresh layout.
std::vector<Chord> PhraseGenerator::layoutPhrase (const std::vector<Chord>& current, const GenerationSettings& settings)
{
    const int bars = std::clamp (static_cast<int> (settings.lengthBars), minLengthBars, maxLengthBars);
    const double loopEnd = beatsPerBar * bars;

    std::vector<Chord> kept;

    for (const auto& slot : current)
    {
        // A locked slot that starts at or within 0.01 beat of the loop end has no usable length
        // left, so it is dropped when the loop gets shorter.
        if (! slot.locked || slot.startBeat >= loopEnd - beatTolerance)
            continue;

        kept.push_back (slot);

        // Crops a slot that runs over the end: 14 to 18 in a four-bar loop becomes 14 to 16.
        if (kept.back().endBeat() > loopEnd)
            kept.back().lengthBeats = loopEnd - kept.back().startBeat;
    }

    // With every slot locked and the last one ending at the loop end there is nothing to lay out,
    // so the slots return with their old order and numbers and no random draw is made.
    if (! current.empty() && kept.size() == current.size()
        && std::abs (current.back().endBeat() - loopEnd) <= beatTolerance)
        return kept;

    EngineRandom rng (seedOrDrawn (settings.seed) ^ layoutSeedMix);

    std::vector<Chord> fresh;
    fresh.reserve (static_cast<std::size_t> (bars) * 2);

    for (int barsLeft = bars, blockStart = 0; barsLeft > 0;)
    {
        // Seven bars become a block of four at beat 0 and one of three at beat 16.
        const int blockBars = std::min (4, barsLeft);
        layoutBlock (settings.phrasing, settings.spice, blockBars, blockStart, rng, fresh);
        blockStart += 4 * blockBars;
        barsLeft -= blockBars;
    }

    if (kept.empty())
    {
        numberSlots (fresh);
        return fresh;
    }

    // The gap search below walks forward in time, so it needs the slots in start order; stable
    // sorting keeps equal starts in their earlier order.
    std::stable_sort (kept.begin(), kept.end(),
                      [] (const Chord& a, const Chord& b) { return a.startBeat < b.startBeat; });

    std::vector<Chord> merged;
    merged.reserve (fresh.size() + kept.size() * 2);
    double cursor = 0.0;

    for (auto& slot : kept)
    {
        if (slot.startBeat > cursor + beatTolerance)
            fillLayoutGap (cursor, slot.startBeat, fresh, merged);

        // A kept slot lying inside an earlier, overlapping one must not pull the cursor back,
        // or the next gap would be filled over the earlier slot.
        cursor = std::max (cursor, slot.endBeat());
        merged.push_back (std::move (slot));
    }

    if (cursor < loopEnd - beatTolerance)
        fillLayoutGap (cursor, loopEnd, fresh, merged);

    numberSlots (merged);
    return merged;
}

// Rewrites velocity and offset in place and leaves pitch and slot timing alone. Chords without
// notes use no random draws.
void PhraseGenerator::humanizeChords (std::vector<Chord>& chords, const GenerationSettings& settings)
{
    EngineRandom rng (seedOrDrawn (settings.seed) ^ humaniserSeedMix);

    const double tempo = std::clamp (settings.bpm, 40.0, 240.0);
    // Strum delays are chosen in milliseconds and converted here, so the spread sounds equally
    // long at different tempos within the clamp.
    const double beatsPerMs = tempo / 60000.0;

    for (auto& chord : chords)
    {
        if (chord.notes.empty())
            continue;

        // One step per chord keeps its notes evenly spread. A draw of 0.5 gives 5.65 ms, so notes
        // 1 and 2 start 5.65 and 11.3 ms late, and note 4 would reach 22.6 but is held at 20.
        const double strumStepMs = drawUnitDouble (rng) * 2.3 + 4.5;

        for (std::size_t i = 0; i < chord.notes.size(); ++i)
        {
            int base = voiceVelocityBase (chord, i);

            if (! chord.offBeat)
                base -= 4;

            if (chord.approach)
                base -= 5;

            VoicedNote& note = chord.notes[i];
            // The jitter of 0 to 8 is centred by the -4. An inner note of an on-beat chord lands
            // at 69 to 77, or 64 to 72 in an approach slot.
            note.velocity = std::clamp (base + drawVelocityJitter (rng) - 4, 45, 118);

            if (i == 0 || note.isBass)
                note.offsetBeats = 0.0;
            else
                note.offsetBeats = std::clamp (static_cast<double> (i) * strumStepMs, 5.0, 20.0) * beatsPerMs;
        }
    }
}

// Appends one block to out, and adjusts only the slots it has just added. The steps must keep this
// order: pushes change slot lengths, and the approach test reads the last length afterwards.
void PhraseGenerator::layoutBlock (int phrasing, float spice, int bars, double blockStart, EngineRandom& rng,
                                   std::vector<Chord>& out)
{
    const std::size_t first = out.size();

    const auto append = [&] (double start, double length, bool offBeat)
    {
        Chord slot;
        slot.startBeat = blockStart + start;
        slot.lengthBeats = length;
        slot.offBeat = offBeat;
        out.push_back (slot);
    };

    if (phrasing == phrasingSimple)
    {
        for (int bar = 0; bar < bars; ++bar)
            append (beatsPerBar * bar, beatsPerBar, false);

        return;
    }

    for (const auto& shape : blockPattern (phrasing, bars, rng))
        append (shape.start, shape.length, shape.offBeat);

    if (bars == 1)
        return;

    const bool hasOffBeatPass = phrasing == phrasingSyncopated || phrasing == phrasingGroove
                             || (phrasing == phrasingCinematic && spice > 0.45f);

    if (hasOffBeatPass)
        pushOffBeats (phrasing, blockStart, out.data() + first, out.size() - first, rng);

    // The chance is drawn only when the last slot is long enough. A slot from 12 to 16 then
    // becomes 12 to 15, followed by an approach slot from 15 to 16, so the block length is
    // unchanged.
    if (out.back().lengthBeats >= 3.0 && drawUnitFloat (rng) < approachProbability (phrasing, spice, bars))
    {
        out.back().lengthBeats -= 1.0;

        Chord approachSlot;
        approachSlot.startBeat = out.back().endBeat();
        approachSlot.lengthBeats = 1.0;
        approachSlot.approach = true;
        out.push_back (approachSlot);
    }
}

// Appends to merged the parts of the fresh layout that fall inside the gap, then stretches them
// until they fill it exactly. It relies on fresh being in start order.
void PhraseGenerator::fillLayoutGap (double gapStart, double gapEnd, const std::vector<Chord>& fresh,
                                     std::vector<Chord>& merged)
{
    if (gapEnd - gapStart < shortestFilledGap)
        return;

    const std::size_t first = merged.size();

    for (const auto& slot : fresh)
    {
        const double start = std::max (slot.startBeat, gapStart);
        const double overlap = std::min (slot.endBeat(), gapEnd) - start;

        // Slivers are skipped and their time goes to a neighbour. For a gap from 3.75 to 8 over
        // slots 0 to 4 and 4 to 8, the first overlaps by 0.25 and is dropped, and the second is
        // stretched to start at 3.75.
        if (overlap < shortestGapPiece)
            continue;

        Chord piece = slot;
        piece.startBeat = start;
        piece.lengthBeats = overlap;
        // An approach slot stays one only when it still leads into a phrase start.
        piece.approach = slot.approach && overlap <= 1.25 && std::fmod (piece.endBeat(), 16.0) <= 0.05;
        merged.push_back (piece);
    }

    // A short gap can straddle a chord change so that both overlaps are too small; one plain slot
    // then covers it.
    if (merged.size() == first)
    {
        Chord plain;
        plain.startBeat = gapStart;
        plain.lengthBeats = gapEnd - gapStart;
        merged.push_back (plain);
        return;
    }

    merged[first].startBeat = gapStart;

    // Closes the holes left by skipped slivers, touching only the pieces added for this gap.
    for (std::size_t i = first; i + 1 < merged.size(); ++i)
        merged[i].lengthBeats = merged[i + 1].startBeat - merged[i].startBeat;

    merged.back().lengthBeats = gapEnd - merged.back().startBeat;
}

} // namespace Vorn
