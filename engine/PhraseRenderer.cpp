/*
 * Runs the lanes over the progression one chord at a time: bass, then chord lane, then topline,
 * all adding notes to one shared RenderContext. They also share its generator, so changing the
 * order of the lanes or the number of draws in one changes what later draws give. The collected
 * notes are put in time order only at the end.
 */
#include "PhraseRenderer.h"

#include "BassAndTopline.h"
#include "ChordLaneStyles.h"
#include "PerformanceStyles.h"
#include "PhraseNoteOrder.h"
#include "RenderContext.h"
#include "RenderPatterns.h"

namespace Vorn
{

namespace
{
    void renderChordLane (RenderContext& context, const ChordContext& chord)
    {
        // Breathing is settled chord by chord into a concrete style before the switch, which has
        // no case for it.
        const int style = context.playStyle == playBreathing ? breathingStyle (chord, context.motion)
                                                             : context.playStyle;
        switch (style)
        {
            case playSustained:     renderSustained (context, chord); break;
            case playBrokenRoll:    renderArpeggio (context, chord, false); break;
            case playGuitarStrum:   renderGuitarStrum (context, chord); break;
            case playRhythmicStabs: renderRhythmicStabs (context, chord); break;
            case playMorphingArp:   renderArpeggio (context, chord, true); break;
            default:                break;
        }
    }
}

std::vector<PhraseNote> PhraseRenderer::renderPhrase (const std::vector<Chord>& chords,
                                                      const PhraseSettings& settings) const
{
    if (chords.empty())
        return {};

    RenderContext context (settings);
    const bool hasTopline = context.toplineMode != toplineOff;

    std::vector<ToplineStep> toplineRhythm;
    if (hasTopline)
        toplineRhythm = buildToplineRhythm (context.toplineMode, context.motion, context.rng);

    for (size_t i = 0; i < chords.size(); ++i)
    {
        const Chord& chord = chords[i];
        if (chord.notes.empty())
            continue;

        const ChordContext chordContext = makeChordContext (context, chord, static_cast<int> (i));
        // The last chord takes the first as its next one, as the phrase loops; a lone chord is its
        // own next.
        renderBassLine (context, chordContext, chords[(i + 1) % chords.size()]);
        renderChordLane (context, chordContext);
        if (hasTopline)
            renderToplineNotes (context, chordContext, toplineRhythm);
    }

    sortPhraseNotes (context.notes);
    return std::move (context.notes);
}

} // namespace Vorn
