#pragma once

#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

namespace VornTest
{

// An editor on its own processor, with the areas and control bounds of the window's layout (recorder idle,
// SYNC shown) set directly, so that what is painted does not depend on the layout code.
struct PaintedEditor
{
    Vorn::VornAudioProcessor processor;
    std::unique_ptr<Vorn::VornAudioProcessorEditor> editorOwner { std::make_unique<Vorn::VornAudioProcessorEditor> (processor) };
    Vorn::VornAudioProcessorEditor& editor { *editorOwner };

    PaintedEditor()
    {
        editor.stopTimer();
        setLayout();
    }

    ~PaintedEditor() { editorOwner.reset(); }

    void setLayout()
    {
        auto& e = editor;
        e.headerArea = { 0, 0, 1140, 54 };
        e.lengthArea = { 743, 14, 110, 26 };
        e.barsReadoutArea = { 767, 14, 62, 26 };
        e.bpmSlider.setBounds (890, 14, 128, 26);
        e.cpuReadoutArea = { 1026, 16, 58, 22 };
        e.settingsButton.setBounds (1092, 12, 30, 30);
        e.stylePanelArea = { 18, 64, 1104, 38 };
        e.playStyleBox.setBounds (66, 69, 116, 28);
        e.arpPatternBox.setBounds (242, 69, 116, 28);
        e.bassStyleBox.setBounds (435, 69, 98, 28);
        e.toplineBox.setBounds (593, 69, 90, 28);
        e.energyArcBox.setBounds (721, 69, 96, 28);
        e.octaveDownButton.setBounds (855, 69, 25, 28);
        e.octaveArea = { 855, 69, 84, 28 };
        e.octaveReadoutArea = { 880, 69, 34, 28 };
        e.snapshotReadoutArea = { 1040, 69, 46, 28 };
        e.timelineArea = { 18, 112, 1104, 366 };
        e.lowerArea = { 18, 498, 1104, 152 };
        e.sectionPanelAreas = { juce::Rectangle<int> { 24, 504, 176, 140 }, { 208, 504, 376, 140 },
                                { 592, 504, 276, 140 }, { 876, 504, 240, 140 } };
        e.spiceKnob.setBounds (229, 532, 66, 66);
        e.spreadKnob.setBounds (318, 532, 66, 66);
        e.motionKnob.setBounds (407, 532, 66, 66);
        e.feelKnob.setBounds (496, 532, 66, 66);
        e.spaceKnob.setBounds (781, 532, 66, 66);
        e.presetBox.setBounds (604, 552, 160, 32);
        relayoutCards();
    }

    void relayoutCards()
    {
        editor.scrollX = juce::jlimit (0.0f, editor.maxScroll(), editor.scrollX);
        editor.layoutCards();
    }

    // Chords of the given lengths end to end from beat 0 (C, F, G, A, ... major triads), shown by the editor
    // in a progression of `bars` bars; no phrase notes.
    void showChords (std::initializer_list<double> lengths, int bars)
    {
        static constexpr int roots[] = { 0, 5, 7, 9, 2, 4, 11, 3 };
        processor.lengthBars.store (bars);
        editor.displayChords.clear();
        editor.displayNotes.clear();
        double start = 0.0;

        for (double length : lengths)
        {
            Vorn::Chord chord;
            chord.index = static_cast<int> (editor.displayChords.size());
            const auto root = roots[editor.displayChords.size() % 8];
            chord.spec = { root, root, 0, -1, false };
            chord.startBeat = start;
            chord.lengthBeats = length;
            chord.notes = { { 48 + root, 90, 0.0, true }, { 60 + root, 90, 0.0, false }, { 64 + root, 90, 0.0, false } };
            editor.displayChords.push_back (chord);
            start += length;
        }

        relayoutCards();
    }

    // Eight one-bar chords.
    void showEightBars() { showChords ({ 4, 4, 4, 4, 4, 4, 4, 4 }, 8); }

    // The editor's own drawing (no child components), optionally with paintOverChildren after it.
    juce::Image paint (float scale = 1.0f, bool overChildren = false)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1140.0f * scale), juce::roundToInt (660.0f * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paint (g);

        if (overChildren)
            editor.paintOverChildren (g);

        return image;
    }
};

} // namespace VornTest
