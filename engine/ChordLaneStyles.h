#pragma once

#include "RenderContext.h"

namespace Vorn
{

// Every chord tone held for the chord, rolled by feel, with an occasional grace note.
void renderSustained (RenderContext& context, const ChordContext& chord);

// Down and up strokes across the chord tones over the chord's first four beats.
void renderGuitarStrum (RenderContext& context, const ChordContext& chord);

// Short chords on a fixed rhythm over the chord's first four beats.
void renderRhythmicStabs (RenderContext& context, const ChordContext& chord);

// The play style that Breathing gives a chord: Sustained, Broken Roll, Guitar Strum or Morphing Arp.
int breathingStyle (const ChordContext& chord, float motion);

} // namespace Vorn
