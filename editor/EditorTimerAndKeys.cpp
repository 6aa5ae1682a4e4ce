#include "VornAudioProcessorEditor.h"

#include "ChordKeyTable.h"
#include "VornAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vorn
{

// Runs 30 times a second: every control is touched only when what it shows differs, so a quiet tick
// allocates nothing and notifies nobody.
void VornAudioProcessorEditor::timerCallback()
{
    if (const auto changes = processorRef.updateManager.updateChangeCounter.load(); changes != lastUpdateChangeSeen)
    {
        lastUpdateChangeSeen = changes;

        if (updateOverlay.isVisible())
            updateOverlay.repaint();
    }

    autoScrollWhileReordering();
    pollHeldChordKeys();

    if (const auto playing = processorRef.playing.load(); playButton.getToggleState() != playing)
        playButton.setToggleState (playing, juce::dontSendNotification);

    if (const auto hostSync = processorRef.hostSync.load(); syncButton.getToggleState() != hostSync)
        syncButton.setToggleState (hostSync, juce::dontSendNotification);

    followRecorder();

    if (const auto hasTake = processorRef.hasTake.load(); clearButton.isVisible() != hasTake)
    {
        clearButton.setVisible (hasTake);
        dragAllHandle.repaint();
    }

    // Never move the thumb under the user's hand; a host tempo within half a BPM shows as it is.
    if (const auto bpm = processorRef.bpm.load(); ! bpmSlider.isMouseButtonDown() && std::abs (bpmSlider.getValue() - bpm) > 0.5)
        bpmSlider.setValue (bpm, juce::dontSendNotification);

    repaint();
}

// A card dragged into the timeline's 60-pixel edge zones scrolls it, faster the deeper it goes.
void VornAudioProcessorEditor::autoScrollWhileReordering()
{
    if (! reordering || timelineArea.getWidth() <= 0 || timelineArea.getHeight() <= 0 || maxScroll() <= 0.0f)
        return;

    constexpr float zone = 60.0f, pixelsPerTick = 16.0f;
    const auto left = static_cast<float> (timelineArea.getX()) + zone;
    const auto right = static_cast<float> (timelineArea.getRight()) - zone;
    auto speed = 0.0f;

    if (dragX < left)
        speed = -pixelsPerTick * juce::jlimit (0.15f, 1.5f, (left - dragX) / zone);
    else if (dragX > right)
        speed = pixelsPerTick * juce::jlimit (0.15f, 1.5f, (dragX - right) / zone);

    if (std::abs (speed) > 0.1f)
    {
        scrollX = juce::jlimit (0.0f, maxScroll(), scrollX + speed);
        layoutCards();
        dropIndex = insertionIndexAtX (dragX);
    }
}

void VornAudioProcessorEditor::followRecorder()
{
    const auto state = processorRef.recordState.load();
    const auto active = state != recordIdle;

    if (recordButton.getToggleState() != active)
        recordButton.setToggleState (active, juce::dontSendNotification);

    if (active)
    {
        // Formatted on the stack: while recording, the clock is compared on every tick.
        char text[32] = "ARM";

        if (state == recordRecording)
        {
            const auto seconds = static_cast<long long> (processorRef.recordedSeconds.load());
            std::snprintf (text, sizeof (text), "%02lld:%02lld", seconds / 60, seconds % 60);
        }

        if (recordButton.getButtonText() != text)
            recordButton.setButtonText (text);
    }

    if (recordLayoutActive != active)
    {
        recordLayoutActive = active;
        resized();
    }
}

void VornAudioProcessorEditor::refreshFromProcessor()
{
    displayChords = processorRef.copyProgression();
    displayNotes = processorRef.copyPhraseNotes();

    const auto bars = processorRef.lengthBars.load();
    const auto octave = processorRef.octaveShift.load();
    lengthDownButton.setEnabled (bars > minLengthBars);
    lengthUpButton.setEnabled (bars < maxLengthBars);
    octaveDownButton.setEnabled (octave >= -1);
    octaveUpButton.setEnabled (octave < 2);
    previousSnapshotButton.setEnabled (processorRef.canGoBack());
    nextSnapshotButton.setEnabled (processorRef.canGoForward());

    scrollX = juce::jlimit (0.0f, maxScroll(), scrollX);
    layoutCards();
    repaint();
}

bool VornAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (updateOverlay.isVisible())
        return false;

    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        const auto play = ! processorRef.playing.load();
        processorRef.setPlaying (play);
        playButton.setToggleState (play, juce::dontSendNotification);
        repaint();
        return true;
    }

    // Ctrl combinations belong to the host and the system.
    if (mods.isCtrlDown())
        return false;

    const auto slot = chordSlotForKey (key.getKeyCode());

    if (slot < 0 || slot >= static_cast<int> (displayChords.size()))
        return false;

    // The keyboard's auto-repeat of the chord that sounds.
    if (slot == heldKeySlot)
        return true;

    heldKeyCode = key.getKeyCode();
    heldKeySlot = slot;
    processorRef.startChordAudition (slot);
    repaint();
    return true;
}

bool VornAudioProcessorEditor::keyStateChanged (bool)
{
    pollHeldChordKeys();
    return false;
}

// Also runs on every tick, so a release that sends no key event (focus lost while held) still ends the chord.
void VornAudioProcessorEditor::pollHeldChordKeys()
{
    if (heldKeySlot < 0 || isKeyDown (heldKeyCode))
        return;

    const auto slots = std::min (displayChords.size(), chordKeyTable.size());

    for (std::size_t slot = 0; slot < slots; ++slot)
    {
        if (isKeyDown (chordKeyTable[slot].keyCode))
        {
            heldKeyCode = chordKeyTable[slot].keyCode;
            heldKeySlot = static_cast<int> (slot);
            processorRef.startChordAudition (heldKeySlot);
            repaint();
            return;
        }
    }

    releaseHeldChordKey();
}

void VornAudioProcessorEditor::releaseHeldChordKey()
{
    heldKeyCode = 0;
    heldKeySlot = -1;
    processorRef.stopChordAudition (false);
    repaint();
}

// On X11 the key table only learns of releases sent to the program's own windows: a key let go after the
// focus went elsewhere would sound until the focus came back.
void VornAudioProcessorEditor::focusLost (FocusChangeType)
{
    if (heldKeySlot >= 0)
        releaseHeldChordKey();
}

void VornAudioProcessorEditor::takeKeyboardFocusBack()
{
    if (isShowing() && ! hasKeyboardFocus (true) && ! isCurrentlyBlockedByAnotherModalComponent())
        grabKeyboardFocus();
}

// JUCE ignores a focus request while the window has no focus from the system, and gives the focus to the
// window itself when it gets it: take it over then (the focus listener below), and when the editor appears
// in a window that already has it.
void VornAudioProcessorEditor::takeKeyboardFocusIfWindowHasIt()
{
    if (auto* window = getTopLevelComponent(); window != this && window->hasKeyboardFocus (true))
        takeKeyboardFocusBack();
}

void VornAudioProcessorEditor::visibilityChanged()
{
    takeKeyboardFocusIfWindowHasIt();
}

void VornAudioProcessorEditor::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent != nullptr && focusedComponent != this && focusedComponent->isParentOf (this))
        takeKeyboardFocusBack();
}

} // namespace Vorn
