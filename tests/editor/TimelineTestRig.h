#pragma once

#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace VornTest
{

// The editor's timeline well as the layout places it.
inline const juce::Rectangle<int> editorTimelineArea { 18, 112, 1104, 366 };

// Replaces the processor's progression with voiced slots of the given lengths laid end to end from beat 0
// (roots C, F, G, A, D, E, B, Eb, then again), sets the length in bars that holds them and renders it.
inline void useSlotLengths (Vorn::VornAudioProcessor& processor, const std::vector<double>& lengths)
{
    static constexpr int roots[] = { 0, 5, 7, 9, 2, 4, 11, 3 };
    std::vector<Vorn::Chord> chords;
    double start = 0.0;

    for (double length : lengths)
    {
        Vorn::Chord chord;
        chord.index = static_cast<int> (chords.size());
        const int root = roots[chords.size() % 8];
        chord.spec = { root, root, 0, -1, false };
        chord.startBeat = start;
        chord.lengthBeats = length;
        chords.push_back (chord);
        start += length;
    }

    const std::lock_guard<std::mutex> lock (processor.engineMutex);
    processor.lengthBars.exchange (std::max (1, static_cast<int> (std::ceil (start / 4.0 - 1e-9))));
    processor.voicingEngine.voiceChords (chords, processor.spread.load());
    processor.phraseGenerator.humanizeChords (chords, processor.makeGenerationSettings (0));
    processor.progression = chords;
    processor.rebuildPhrase();
}

inline std::vector<double> wholeBars (int bars)
{
    return std::vector<double> (static_cast<size_t> (bars), 4.0);
}

// A processor with a handmade progression and its editor, whose millisecond clock is `now`, moved by the
// test. The timeline sits where the layout puts it, or at `area` when one is given.
struct TimelineRig
{
    explicit TimelineRig (const std::vector<double>& lengths)
    {
        useSlotLengths (processor, lengths);
        editor = std::make_unique<Vorn::VornAudioProcessorEditor> (processor);
        editor->millisecondClock = [this] { return now; };
    }

    TimelineRig (const std::vector<double>& lengths, juce::Rectangle<int> area) : TimelineRig (lengths)
    {
        editor->timelineArea = area;
        editor->refreshFromProcessor();
    }

    const Vorn::ChordCardLayout& card (int slot) const { return editor->cards.at (static_cast<size_t> (slot)); }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods) const
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, editor.get(), editor.get(), time, pressedAt, time, 1, false };
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = p;
        editor->mouseDown (event (p, mods));
    }

    void drag (juce::Point<float> p) { editor->mouseDrag (event (p, juce::ModifierKeys::leftButtonModifier)); }
    void release (juce::Point<float> p) { editor->mouseUp (event (p, {})); }
    void move (juce::Point<float> p) { editor->mouseMove (event (p, {})); }

    void wheel (juce::Point<float> p, float deltaX, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        editor->mouseWheelMove (event (p, {}), details);
    }

    Vorn::VornAudioProcessor processor;
    std::unique_ptr<Vorn::VornAudioProcessorEditor> editor;
    std::uint32_t now = 5000;
    juce::Point<float> pressedAt;
};

// A point on a card's body well away from its buttons and its resize zone.
inline juce::Point<float> bodyOf (const Vorn::ChordCardLayout& card)
{
    return { card.bounds.getCentreX(), card.bounds.getBottom() - 10.0f };
}

} // namespace VornTest
