/*
 * Prepares the values the lanes play from and takes in the notes they produce. The constructor
 * brings the settings into range and starts the generator; makeChordContext then reduces one
 * voiced chord to its timing, gain and pitches against that context. Notes go through
 * addPhraseNote, which applies the octave shift and fits pitch, velocity and time to their limits
 * before appending to context.notes.
 */
#include "RenderContext.h"

#include "RenderOperations.h"

#include <algorithm>

namespace Vorn
{

namespace
{
    constexpr std::uint32_t renderSeedMix = 0x51f15e5u;

    int foldIntoPlayableRange (int pitch)
    {
        // Whole octaves, rounded up, keep the pitch class: 20 is 4 short, (4 + 11) / 12 = 1, so it
        // becomes 32.
        constexpr int lowest = 24, highest = 108;
        if (pitch < lowest)
            return pitch + 12 * ((lowest - pitch + 11) / 12);
        if (pitch > highest)
            return pitch - 12 * ((pitch - highest + 11) / 12);
        return pitch;
    }
}

// Members are set in the order the struct declares them: beatsPerMs before graceBeats, and rng
// before the three draws. Reordering the declarations could read unset members or change what a
// seed gives.
RenderContext::RenderContext (const PhraseSettings& settings)
    : playStyle (settings.playStyle),
      arpPattern (settings.arpPattern),
      bassStyle (settings.bassStyle),
      toplineMode (settings.toplineMode),
      energyArc (settings.energyArc),
      loopBeats (beatsPerBar * std::clamp (settings.lengthBars, minLengthBars, maxLengthBars)),
      beatsPerMs (std::clamp (settings.bpm, 40.0, 240.0) / 60000.0),
      motion (std::clamp (settings.motion, 0.0f, 1.0f)),
      feel (std::clamp (settings.feel, 0.0f, 1.0f)),
      octaveSemitones (12 * std::clamp (settings.octaveShift, -2, 2)),
      scale (buildScale (settings.key, settings.scale, settings.mood)),
      graceBeats (35.0 * beatsPerMs),
      rng (settings.seed ^ renderSeedMix),
      arpVariant (1 + static_cast<int> (drawChoice (rng, 5))),
      strumBase (static_cast<int> (drawChoice (rng, 3))),
      stabBase (static_cast<int> (drawChoice (rng, 3)))
{
}

ChordContext makeChordContext (const RenderContext& context, const Chord& chord, int position)
{
    ChordContext c;
    c.position = position;
    c.chordIndex = chord.index;
    c.start = chord.startBeat;
    c.length = chord.lengthBeats;
    c.end = std::min (chord.startBeat + chord.lengthBeats, context.loopBeats);
    c.gain = energyArcGain (context.energyArc, c.start / std::max (context.loopBeats, 1.0), c.start);
    c.approach = chord.approach;
    c.bassPitch = chord.notes.front().pitch;

    c.upper.reserve (chord.notes.size());
    const size_t first = chord.notes.front().isBass ? 1 : 0;
    for (size_t k = first; k < chord.notes.size(); ++k)
        c.upper.push_back (chord.notes[k].pitch);
    // A chord of bass alone still gives the upper lanes a tone, an octave above it.
    if (c.upper.empty())
        c.upper.push_back (c.bassPitch + 12);

    return c;
}

void addPhraseNote (RenderContext& context, int pitch, int velocity, double startBeat, double lengthBeats,
                    int lane, int chordIndex)
{
    const double loopBeats = context.loopBeats;
    if (startBeat >= loopBeats - 0.01 || lengthBeats <= 0.02)
        return;

    // A start just before the loop end is pulled back to leave room: in a 16-beat loop, 15.98
    // becomes 15.97.
    const double start = std::clamp (startBeat, 0.0, loopBeats - 0.03);
    const double latestEnd = loopBeats - 0.005;
    // The 0.04-beat minimum never pushes a note past the loop end: its note-off would never play.
    const double end = start + lengthBeats > latestEnd
                           ? latestEnd
                           : std::min (std::max (start + lengthBeats, start + 0.04), loopBeats);

    PhraseNote note;
    note.pitch = foldIntoPlayableRange (pitch + context.octaveSemitones);
    note.velocity = std::clamp (velocity, 24, 125);
    note.startBeat = start;
    note.lengthBeats = end - start;
    note.lane = lane;
    note.chordIndex = chordIndex;
    context.notes.push_back (note);
}

} // namespace Vorn
