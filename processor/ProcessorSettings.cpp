/*
 * Stores changed settings and brings the phrase up to date with them. Most setters limit or
 * compare the new value and, when it differs enough, rebuild the phrase from the existing
 * progression. Spread also voices the chords again, and a new length cuts or extends the
 * progression before the rebuild. The settings themselves are atomics, while the progression and
 * the seed are changed under engineMutex; generation settings are made before that lock is taken.
 */
#include "VornAudioProcessor.h"

#include <cmath>

namespace Vorn
{

namespace
{
    // Stores the value by exchange and tells whether it differs from the one before by more than tolerance.
    template <typename Value>
    bool storeAndCompare (std::atomic<Value>& setting, Value value, Value tolerance)
    {
        // The value is stored even when the result is false: going from 0.400 to 0.403 with a
        // tolerance of 0.005 keeps 0.403 but asks for no rebuild.
        const Value old = setting.exchange (value);
        return std::abs (value - old) > tolerance;
    }

    template <typename Value>
    bool storeAndCompare (std::atomic<Value>& setting, Value value)
    {
        return setting.exchange (value) != value;
    }
}

// engineMutex is not recursive, so code already holding it must call rebuildPhrase directly
// instead.
void VornAudioProcessor::rerender()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    rebuildPhrase();
}

// The harmony settings only store: the editor regenerates right after changing one.
void VornAudioProcessor::setKey (int value) { key.exchange (value); }
void VornAudioProcessor::setScale (int value) { scale.exchange (value); }
void VornAudioProcessor::setMood (int value) { mood.exchange (value); }
void VornAudioProcessor::setPhrasing (int value) { phrasing.exchange (value); }

void VornAudioProcessor::setSpice (float value)
{
    // NaN fails every comparison and would pass through jlimit unchanged, so it is turned away
    // first and the old value stays.
    if (! std::isnan (value))
        spice.exchange (juce::jlimit (0.0f, 1.0f, value));
}

void VornAudioProcessor::setSpace (float value)
{
    if (std::isnan (value))
        return;

    const float amount = juce::jlimit (0.0f, 1.0f, value);

    // With a tolerance of zero every real change reaches the effect; the phrase needs no rebuild.
    if (storeAndCompare (space, amount, 0.0f))
        spaceEffect.setAmount (amount);
}

void VornAudioProcessor::setSpread (float value)
{
    if (std::isnan (value) || ! storeAndCompare (spread, juce::jlimit (0.0f, 1.0f, value), 0.005f))
        return;

    // Made after the new spread is stored, because the voicing below takes its spread from these
    // settings.
    const auto settings = makeGenerationSettings (0);
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (progression.empty())
        return;

    // The order matters: the chords are voiced, then humanized, and the phrase is rebuilt last
    // from the finished chords.
    voicingEngine.voiceChords (progression, settings.spread);
    phraseGenerator.humanizeChords (progression, settings);
    rebuildPhrase();
}

void VornAudioProcessor::setPlayStyle (int value)
{
    if (storeAndCompare (playStyle, value))
        rerender();
}

void VornAudioProcessor::setArpPattern (int value)
{
    if (storeAndCompare (arpPattern, value))
        rerender();
}

void VornAudioProcessor::setBassStyle (int value)
{
    if (storeAndCompare (bassStyle, value))
        rerender();
}

void VornAudioProcessor::setToplineMode (int value)
{
    if (storeAndCompare (toplineMode, value))
        rerender();
}

void VornAudioProcessor::setEnergyArc (int value)
{
    if (storeAndCompare (energyArc, value))
        rerender();
}

void VornAudioProcessor::setMotion (float value)
{
    if (! std::isnan (value) && storeAndCompare (motion, juce::jlimit (0.0f, 1.0f, value), 0.005f))
        rerender();
}

void VornAudioProcessor::setFeel (float value)
{
    if (! std::isnan (value) && storeAndCompare (feel, juce::jlimit (0.0f, 1.0f, value), 0.005f))
        rerender();
}

void VornAudioProcessor::setOctaveShift (int value)
{
    // Limiting comes before comparing, so a request for 5 while the shift is already 2 triggers
    // nothing.
    if (storeAndCompare (octaveShift, juce::jlimit (-2, 2, value)))
        rerender();
}

void VornAudioProcessor::setBpm (double value)
{
    if (! std::isnan (value) && storeAndCompare (bpm, juce::jlimit (20.0, 999.0, value), 0.01))
        rerender();
}

void VornAudioProcessor::setPreset (int value)
{
    previewSynth.selectPreset (value);

    // The sounding notes end so that the new preset is heard from the next note on.
    const std::lock_guard<std::mutex> lock (engineMutex);
    allNotesOffRequested = true;
}

void VornAudioProcessor::rerollPattern()
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    const auto drawn = drawSeed();
    // XOR with a nonzero constant always changes a value, so the seed differs from the former one
    // even when the draw repeats it.
    seed = drawn == seed ? (drawn ^ 0x9e3779b9u) : drawn;
    rebuildPhrase();
}

void VornAudioProcessor::setLengthBars (int bars)
{
    const int newBars = juce::jlimit (minLengthBars, maxLengthBars, bars);
    const int oldBars = lengthBars.exchange (newBars);

    if (newBars == oldBars)
        return;

    const auto settings = makeGenerationSettings (0);
    const std::lock_guard<std::mutex> lock (engineMutex);

    // Without a progression there is nothing to cut or extend, so a whole one is generated at the
    // new length.
    if (progression.empty())
    {
        auto chords = phraseGenerator.layoutPhrase ({}, settings);
        chordGenerator.generateHarmony (chords, settings);
        voicingEngine.voiceChords (chords, settings.spread);
        phraseGenerator.humanizeChords (chords, settings);
        progression = std::move (chords);
    }
    else
    {
        // The chords' real end decides, not the old bar count. An end within 0.01 beats of the new
        // one leaves the chords as they are.
        const double oldEnd = progression.back().endBeat();
        const double newEnd = newBars * beatsPerBar;

        if (oldEnd - 0.01 > newEnd)
            shrinkProgressionTo (newEnd);
        else if (newEnd > oldEnd + 0.01)
            growProgressionTo (newEnd, newBars == oldBars + 1, settings);
    }

    // Indices must match the positions again before the snapshot is taken, since chords may have
    // been added or removed.
    for (std::size_t i = 0; i < progression.size(); ++i)
        progression[i].index = static_cast<std::int32_t> (i);

    pushSnapshot();
    rebuildPhrase();
}

void VornAudioProcessor::shrinkProgressionTo (double newEnd)
{
    std::vector<Chord> kept;

    for (const auto& chord : progression)
    {
        // A chord that would keep 0.1 beats or less is dropped. With a new end of 16, one starting
        // at 15.95 goes, while one from 14 to 18 is cut to 2 beats.
        if (chord.startBeat < newEnd - 0.1)
        {
            kept.push_back (chord);

            if (kept.back().endBeat() > newEnd)
                kept.back().lengthBeats = newEnd - kept.back().startBeat;
        }
    }

    // If no chord starts early enough, the progression stays unchanged rather than becoming empty.
    if (kept.empty())
        return;

    // The last chord is stretched over the gap a dropped one leaves: kept from 12 to 15.95, it now
    // lasts 4 beats up to 16.
    kept.back().lengthBeats = newEnd - kept.back().startBeat;
    progression = std::move (kept);
}

void VornAudioProcessor::growProgressionTo (double newEnd, bool byOneBar, const GenerationSettings& settings)
{
    // Every old slot is locked for the engine, so only the added time gets new chords.
    auto chords = progression;

    for (auto& chord : chords)
        chord.locked = true;

    // For a single extra bar, one chord fills all the time from the old end to the new one; larger
    // growth leaves the division to layoutPhrase.
    if (byOneBar)
    {
        Chord added;
        added.spec = { 0, 0, 0, 0, false };
        added.startBeat = progression.back().endBeat();
        added.lengthBeats = newEnd - added.startBeat;
        chords.push_back (std::move (added));
    }
    else
    {
        chords = phraseGenerator.layoutPhrase (chords, settings);
    }

    chordGenerator.generateHarmony (chords, settings);
    voicingEngine.voiceChords (chords, settings.spread);
    phraseGenerator.humanizeChords (chords, settings);

    // The real lock flags return by position, which relies on the old chords still coming first in
    // the same order. The progression itself is untouched until the move below, so it still holds
    // those flags.
    for (std::size_t i = 0; i < progression.size() && i < chords.size(); ++i)
        chords[i].locked = progression[i].locked;

    progression = std::move (chords);
}

} // namespace Vorn
