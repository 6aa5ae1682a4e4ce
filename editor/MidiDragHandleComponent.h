#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Vorn
{

class VornAudioProcessor;

// A handle in the editor's export panel from which a freshly written MIDI file is dragged out:
// the whole performance, or one lane of it. With a take, the take is dragged instead.
class MidiDragHandleComponent : public juce::Component
{
public:
    MidiDragHandleComponent (VornAudioProcessor& processorToDragFrom, int laneToDrag, juce::String labelText,
                             juce::Colour accentColour, bool isLaneHandle);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // A move of more than this many pixels from the press starts a drag.
    static constexpr int dragStartDistance = 3;

    VornAudioProcessor& processor;
    int lane;
    juce::String label;
    juce::Colour colour;
    bool laneHandle;
    bool hovered = false;
    bool dragging = false;

    // Starts the system drag of the written file and reports whether it began; the tests replace it.
    // The platform's drag calls finished when it ends.
    std::function<bool (const juce::File& file, std::function<void()> finished)> startExternalDrag;

private:
    juce::File writeDragFile() const;
    void endDrag();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragHandleComponent)
};

} // namespace Vorn
