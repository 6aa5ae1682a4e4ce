#include "MidiDragHandleComponent.h"

namespace Vorn
{

MidiDragHandleComponent::MidiDragHandleComponent (VornAudioProcessor& processorToDragFrom, int laneToDrag,
                                                  juce::String labelText, juce::Colour accentColour,
                                                  bool isLaneHandle)
    : processor (processorToDragFrom),
      lane (laneToDrag),
      label (std::move (labelText)),
      colour (accentColour),
      laneHandle (isLaneHandle)
{
    setWantsKeyboardFocus (false);
}

void MidiDragHandleComponent::paint (juce::Graphics&) {}

} // namespace Vorn
