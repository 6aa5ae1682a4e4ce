#include "VornAudioProcessorEditor.h"

#include "VornAudioProcessor.h"

namespace Vorn
{

void VornAudioProcessorEditor::timerCallback() {}

void VornAudioProcessorEditor::refreshFromProcessor()
{
    displayChords = processorRef.copyProgression();
    displayNotes = processorRef.copyPhraseNotes();
    scrollX = juce::jlimit (0.0f, maxScroll(), scrollX);
    layoutCards();
    repaint();
}

bool VornAudioProcessorEditor::keyPressed (const juce::KeyPress&) { return false; }

bool VornAudioProcessorEditor::keyStateChanged (bool) { return false; }

void VornAudioProcessorEditor::pollHeldChordKeys() {}

} // namespace Vorn
