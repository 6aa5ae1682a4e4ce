#include "VornAudioProcessorEditor.h"

#include "ThemePalette.h"
#include "VornAudioProcessor.h"

namespace Vorn
{

VornAudioProcessorEditor::VornAudioProcessorEditor (VornAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit),
      dragAllHandle (processorToEdit, laneAll, "DRAG MIDI", theme::accentLight, false),
      dragChordsHandle (processorToEdit, laneChords, "CHORDS", theme::laneChords, true),
      dragBassHandle (processorToEdit, laneBass, "BASS", theme::laneBass, true),
      dragTopHandle (processorToEdit, laneTopline, "TOP", theme::laneTopline, true),
      updateOverlay (processorToEdit.updateManager,
                     processorToEdit.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    lookAndFeel.menuParent = this;
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    setSize (1140, 660);

    addChildComponent (updateOverlay);

    refreshFromProcessor();
    resized();
    lastUpdateChangeSeen = processorRef.updateManager.updateChangeCounter.load();
    startTimerHz (30);
}

VornAudioProcessorEditor::~VornAudioProcessorEditor()
{
    stopTimer();
    processorRef.stopChordAudition (false);
    setLookAndFeel (nullptr);
}

bool VornAudioProcessorEditor::isStandalone() const
{
    return processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

void VornAudioProcessorEditor::parentHierarchyChanged() {}

} // namespace Vorn
