#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorn
{

class VornAudioProcessor;

// A handle in the editor's export panel from which a freshly written MIDI file is dragged out:
// the whole performance, or one lane of it.
class MidiDragHandleComponent : public juce::Component
{
public:
    MidiDragHandleComponent (VornAudioProcessor& processorToDragFrom, int laneToDrag, juce::String labelText,
                             juce::Colour accentColour, bool isLaneHandle);

    void paint (juce::Graphics&) override;

    VornAudioProcessor& processor;
    int lane;
    juce::String label;
    juce::Colour colour;
    bool laneHandle;
    bool hovered = false;
    bool dragging = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragHandleComponent)
};

} // namespace Vorn
