/*
 * Puts the editor together and takes it apart again. The constructor installs the theme, sets up
 * the controls in three groups, copies the processor's state and only then starts the timer and
 * the focus listener; the destructor stops those first. The controls start from the processor's
 * current values, because the processor outlives its editor and may already hold a progression or
 * a take. Callbacks write to the processor, and those that alter chords or notes then call
 * refreshFromProcessor. Most of them end by returning the keyboard focus to the editor, whose key
 * handler plays the chord slots.
 */
#include "VornAudioProcessorEditor.h"

#include "ChordVocabulary.h"
#include "ThemePalette.h"
#include "VornAudioProcessor.h"

#include <cmath>
#include <functional>

namespace Vorn
{

namespace
{
    // The key, scale and phrasing texts are the editor's own; the other boxes use the engine's name tables.
    const char* const keyItems[] { "C", "C# / Db", "D", "Eb", "E", "F", "F# / Gb", "G", "Ab", "A", "Bb", "B" };
    // The position in these lists is the number the processor receives: "Minor", at index 2,
    // reaches setScale as 2. Reordering the texts would change what a stored value means.
    const char* const scaleItems[] { "Auto (Mood)", "Major", "Minor", "Dorian", "Phrygian", "Lydian" };
    const char* const phrasingItems[] { "Simple (1/bar)", "Syncopated", "Cinematic", "Groove" };

    // Item ids are the value plus one because a JUCE combo box reserves id 0 for "nothing
    // selected".
    template <typename NameOf>
    void fillItems (juce::ComboBox& box, int count, NameOf nameOf)
    {
        for (int value = 0; value < count; ++value)
            box.addItem (juce::String (nameOf (value)), value + 1);
    }

    // The array's length is deduced from its type, so the item count cannot drift from the texts.
    template <std::size_t count>
    void fillItems (juce::ComboBox& box, const char* const (&texts)[count])
    {
        fillItems (box, static_cast<int> (count), [&texts] (int value) { return texts[value]; });
    }

    // The reverse of fillItems: id 1 is value 0. A box with no selection gives -1.
    int selectedValue (const juce::ComboBox& box) { return box.getSelectedId() - 1; }
}

VornAudioProcessorEditor::VornAudioProcessorEditor (VornAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit),
      dragAllHandle (processorToEdit, laneAll, "DRAG MIDI", theme::accentLight, false),
      dragChordsHandle (processorToEdit, laneChords, "CHORDS", theme::laneChords, true),
      dragBassHandle (processorToEdit, laneBass, "BASS", theme::laneBass, true),
      dragTopHandle (processorToEdit, laneTopline, "TOP", theme::laneTopline, true),
      updateOverlay (processorToEdit.updateManager, isStandalone())
{
    // Set before any control exists on screen, so menus opened through this look-and-feel find the
    // editor as their parent.
    lookAndFeel.menuParent = this;
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    // Changing the size runs resized() at once, before the controls below are set up; the call
    // further down does the layout with their real state.
    setSize (1140, 660);

    setUpHeaderControls();
    setUpStyleControls();
    setUpLowerControls();

    // Added after the other controls, so it lies above them, and left hidden for now.
    addChildComponent (updateOverlay);
    // The controls were set up before they were children; a slider's text box keeps the colours it was
    // made with, so let every child take the theme's now.
    sendLookAndFeelChange();

    refreshFromProcessor();
    // The layout is built for the recorder's state now, so the first tick sees no change to lay out.
    recordLayoutActive = processorRef.recordState.load() != recordIdle;
    resized();
    // Remembers the current count so that the first tick does not take old changes for new ones.
    lastUpdateChangeSeen = processorRef.updateManager.updateChangeCounter.load();
    // Started last, together with the focus listener, because their callbacks use the controls and
    // the copied chords.
    startTimerHz (30);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    grabKeyboardFocus();
}

// The order matters. Listener and timer go first so that neither calls into a half-dismantled
// editor, and a chord still held by a key is silenced. Menus and the standalone window must let go
// of lookAndFeel while it exists, since it is a member and dies after this body.
VornAudioProcessorEditor::~VornAudioProcessorEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    processorRef.stopChordAudition (false);
    releaseOpenMenus();
    releaseStandaloneWindow();
    setLookAndFeel (nullptr);
}

// A menu still open inside the editor holds on to the look-and-feel it was given until JUCE deletes it,
// after the editor.
void VornAudioProcessorEditor::releaseOpenMenus()
{
    // The false asks for modal components at any depth of the modal stack, not just the foremost
    // one. Only direct children are looked at.
    for (auto* child : getChildren())
        if (child->isCurrentlyModal (false))
            child->setLookAndFeel (nullptr);
}

// The constructor calls this while still initialising updateOverlay, so it may depend on nothing
// except processorRef.
bool VornAudioProcessorEditor::isStandalone() const
{
    return processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

// Controls refuse the keyboard focus, so key presses keep reaching the editor's own handler after
// a click. Pass false for a control whose visibility depends on state; it is added but stays
// hidden until the caller shows it.
void VornAudioProcessorEditor::addControl (juce::Component& control, bool visible)
{
    control.setWantsKeyboardFocus (false);

    if (visible)
        addAndMakeVisible (control);
    else
        addChildComponent (control);
}

void VornAudioProcessorEditor::setUpButton (juce::Button& button, const juce::String& id,
                                            const juce::String& tooltip)
{
    button.setComponentID (id);
    button.setTooltip (tooltip);
}

void VornAudioProcessorEditor::setUpKnob (juce::Slider& knob, const juce::String& id, float value)
{
    knob.setComponentID (id);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range has to come before the value, which is limited to it and snapped to its steps:
    // 0.237 is shown as 0.24.
    knob.setRange (0.0, 1.0, 0.01);
    knob.setValue (value, juce::dontSendNotification);
    addControl (knob);
}

// Replaces the processor's progression but not the editor's copy of it; callers follow with
// refreshFromProcessor().
void VornAudioProcessorEditor::regenerate()
{
    processorRef.generateProgression (0);
}

void VornAudioProcessorEditor::setUpHeaderControls()
{
    auto& p = processorRef;

    setUpButton (playButton, "play_dish_btn", "Play / Stop Phrase (Space)");
    // JUCE flips the toggle before it calls onClick, so the callback reads the new state, not the
    // old one.
    playButton.setClickingTogglesState (true);
    playButton.setToggleState (p.playing.load(), juce::dontSendNotification);
    playButton.onClick = [this]
    {
        processorRef.setPlaying (playButton.getToggleState());
        grabKeyboardFocus();
        repaint();
    };
    addControl (playButton);

    setUpButton (recordButton, "rec_dish_btn",
                 "Record Live MIDI Performance (starts on first key/chord played; drag out when done)");
    // This button does not toggle by itself. The recorder has idle, armed and recording states, so
    // the callback asks the processor for the result and lights the button for both active ones.
    recordButton.setToggleState (p.recordState.load() != recordIdle, juce::dontSendNotification);
    recordButton.onClick = [this]
    {
        processorRef.toggleRecording();
        const auto state = processorRef.recordState.load();
        recordButton.setToggleState (state != recordIdle, juce::dontSendNotification);
        // Only a starting text; followRecorder writes the running time on the next ticks.
        recordButton.setButtonText (state == recordArmed ? "ARM" : "00:00");
        // Stored along with the resized() below, so the timer finds the layout already up to date
        // and does not repeat it.
        recordLayoutActive = state != recordIdle;
        clearButton.setVisible (processorRef.hasTake.load());
        resized();
        grabKeyboardFocus();
        repaint();
    };
    addControl (recordButton);

    loopButton.setTooltip ("Toggle Loop Playback");
    loopButton.setClickingTogglesState (true);
    loopButton.setToggleState (p.loopEnabled.load(), juce::dontSendNotification);
    loopButton.onClick = [this]
    {
        processorRef.setLoop (loopButton.getToggleState());
        grabKeyboardFocus();
    };
    addControl (loopButton);

    syncButton.setTooltip ("Host Sync: follow DAW playhead & tempo (turn OFF to jam freely while DAW plays/records)");
    syncButton.setClickingTogglesState (true);
    syncButton.setToggleState (p.hostSync.load(), juce::dontSendNotification);
    syncButton.onClick = [this]
    {
        processorRef.setHostSync (syncButton.getToggleState());
        grabKeyboardFocus();
    };
    addControl (syncButton, false);
    // The standalone program has no host to follow, so the button appears only in a plug-in.
    syncButton.setVisible (! isStandalone());

    // For choices that call for new chords: a change stores the value and generates a fresh
    // progression. Fill the box before calling this, since the selection needs an existing item.
    // Key 7 selects id 8, "G", and selectedValue turns that back into 7. The callback keeps a
    // reference to the box, so it must be a member, not a local.
    const auto setUpHarmonyBox = [this] (juce::ComboBox& box, int value, void (VornAudioProcessor::*setter) (int))
    {
        box.setSelectedId (value + 1, juce::dontSendNotification);
        box.onChange = [this, &box, setter]
        {
            (processorRef.*setter) (selectedValue (box));
            // Must follow the setter, or the new progression would be made with the previous
            // choice.
            regenerate();
            refreshFromProcessor();
            grabKeyboardFocus();
        };
        addControl (box);
    };

    fillItems (keyBox, keyItems);
    setUpHarmonyBox (keyBox, p.key.load(), &VornAudioProcessor::setKey);
    fillItems (scaleBox, scaleItems);
    setUpHarmonyBox (scaleBox, p.scale.load(), &VornAudioProcessor::setScale);
    fillItems (moodBox, numMoods, moodName);
    setUpHarmonyBox (moodBox, p.mood.load(), &VornAudioProcessor::setMood);
    fillItems (phrasingBox, phrasingItems);
    setUpHarmonyBox (phrasingBox, p.phrasing.load(), &VornAudioProcessor::setPhrasing);

    lengthDownButton.onClick = [this]
    {
        // Read once, so the test and the new length use the same number. The refresh also greys
        // the button out at the limit.
        if (const auto bars = processorRef.lengthBars.load(); bars > minLengthBars)
        {
            processorRef.setLengthBars (bars - 1);
            refreshFromProcessor();
        }

        grabKeyboardFocus();
    };
    addControl (lengthDownButton);

    lengthUpButton.onClick = [this]
    {
        if (const auto bars = processorRef.lengthBars.load(); bars < maxLengthBars)
        {
            processorRef.setLengthBars (bars + 1);
            refreshFromProcessor();
        }

        grabKeyboardFocus();
    };
    addControl (lengthUpButton);

    bpmSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    bpmSlider.setRange (20.0, 999.0, 1.0);
    // Puts 120 at the middle of the track, where a linear scale would have 509.5. It is worked out
    // from the range, so the range is set first.
    bpmSlider.setSkewFactorFromMidPoint (120.0);
    // A click on the track starts a relative drag instead of throwing the tempo to the clicked
    // spot.
    bpmSlider.setSliderSnapsToMousePosition (false);
    bpmSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 64, 22);
    bpmSlider.setTextValueSuffix (" BPM");
    // The slider holds whole numbers: 120.4 becomes 120. The difference of 0.4 stays under the
    // timer's tolerance of 0.5, so the timer does not keep setting it again.
    bpmSlider.setValue (p.bpm.load(), juce::dontSendNotification);
    bpmSlider.onValueChange = [this] { processorRef.setBpm (bpmSlider.getValue()); };
    addControl (bpmSlider);

    setUpButton (settingsButton, "settings_btn", "Settings, MIDI Export & Dev Tools");
    settingsButton.onClick = [this]
    {
        showSettingsMenu();
        grabKeyboardFocus();
    };
    addControl (settingsButton);
}

void VornAudioProcessorEditor::setUpStyleControls()
{
    auto& p = processorRef;

    // Like setUpHarmonyBox but without regenerate(): the callback asks for no new progression and
    // just copies the chords and notes again. The box must be filled first here too.
    const auto setUpStyleBox = [this] (juce::ComboBox& box, int value, void (VornAudioProcessor::*setter) (int))
    {
        box.setSelectedId (value + 1, juce::dontSendNotification);
        box.onChange = [this, &box, setter]
        {
            (processorRef.*setter) (selectedValue (box));
            refreshFromProcessor();
            grabKeyboardFocus();
        };
        addControl (box);
    };

    fillItems (playStyleBox, numPlayStyles, playStyleName);
    setUpStyleBox (playStyleBox, p.playStyle.load(), &VornAudioProcessor::setPlayStyle);
    fillItems (arpPatternBox, numArpPatterns, arpPatternName);
    setUpStyleBox (arpPatternBox, p.arpPattern.load(), &VornAudioProcessor::setArpPattern);

    setUpButton (rerollPatternButton, "reroll_pattern_btn",
                 "Re-roll broken roll / arpeggio / strum pattern (keeps chords unchanged)");
    rerollPatternButton.onClick = [this]
    {
        processorRef.rerollPattern();
        refreshFromProcessor();
        grabKeyboardFocus();
    };
    addControl (rerollPatternButton);

    fillItems (bassStyleBox, numBassStyles, bassStyleName);
    setUpStyleBox (bassStyleBox, p.bassStyle.load(), &VornAudioProcessor::setBassStyle);
    fillItems (toplineBox, numToplineModes, toplineModeName);
    setUpStyleBox (toplineBox, p.toplineMode.load(), &VornAudioProcessor::setToplineMode);
    fillItems (energyArcBox, numEnergyArcs, energyArcName);
    setUpStyleBox (energyArcBox, p.energyArc.load(), &VornAudioProcessor::setEnergyArc);

    const auto setUpStepButton = [this] (juce::Button& button, const juce::String& tooltip,
                                         std::function<void()> step)
    {
        button.setTooltip (tooltip);
        // The step is moved into the callback because the parameter is gone once this setup
        // returns.
        button.onClick = [this, step = std::move (step)]
        {
            step();
            refreshFromProcessor();
            grabKeyboardFocus();
        };
        addControl (button);
    };

    // The step itself has no limit here. refreshFromProcessor disables the down button at -2 and
    // the up button at 2, so the last steps go from -1 to -2 and from 1 to 2.
    setUpStepButton (octaveDownButton, "Shift all chords down 1 octave (-2 to +2)",
                     [this] { processorRef.setOctaveShift (processorRef.octaveShift.load() - 1); });
    setUpStepButton (octaveUpButton, "Shift all chords up 1 octave (-2 to +2)",
                     [this] { processorRef.setOctaveShift (processorRef.octaveShift.load() + 1); });
    setUpStepButton (previousSnapshotButton, "Previous Progression Snapshot",
                     [this] { processorRef.previousSnapshot(); });
    setUpStepButton (nextSnapshotButton, "Next Progression Snapshot", [this] { processorRef.nextSnapshot(); });
}

void VornAudioProcessorEditor::setUpLowerControls()
{
    auto& p = processorRef;

    generateButton.setComponentID ("generate_btn");
    generateButton.onClick = [this]
    {
        regenerate();
        refreshFromProcessor();
        grabKeyboardFocus();
    };
    addControl (generateButton);

    mutateButton.setComponentID ("mutate_btn");
    mutateButton.onClick = [this]
    {
        processorRef.mutateProgression();
        refreshFromProcessor();
        grabKeyboardFocus();
    };
    addControl (mutateButton);

    // Gives onDragEnd a value to compare with before any drag has started.
    spiceAtDragStart = p.spice.load();
    setUpKnob (spiceKnob, "spice_knob", p.spice.load());
    spiceKnob.onDragStart = [this] { spiceAtDragStart = static_cast<float> (spiceKnob.getValue()); };
    spiceKnob.onValueChange = [this]
    {
        // Stored while dragging, so the processor has the new amount before the drag ends,
        // although the chords on show still come from the old one.
        processorRef.setSpice (static_cast<float> (spiceKnob.getValue()));
        repaint();
    };
    spiceKnob.onDragEnd = [this]
    {
        // Regenerating on every step of a drag would replace the progression dozens of times per gesture.
        const auto value = static_cast<float> (spiceKnob.getValue());

        // Half of the knob's 0.01 step: moving from 0.30 to 0.31 regenerates, while a drag that
        // returns to 0.30 keeps the progression, whatever the float rounding.
        if (std::abs (value - spiceAtDragStart) >= 0.005f)
        {
            spiceAtDragStart = value;
            regenerate();
            refreshFromProcessor();
        }

        grabKeyboardFocus();
    };

    setUpKnob (spreadKnob, "spread_knob", p.spread.load());
    // Spread, motion and feel can refresh on every step of a drag, unlike spice, because their
    // callbacks do not call regenerate().
    spreadKnob.onValueChange = [this]
    {
        processorRef.setSpread (static_cast<float> (spreadKnob.getValue()));
        refreshFromProcessor();
    };
    setUpKnob (motionKnob, "motion_knob", p.motion.load());
    motionKnob.onValueChange = [this]
    {
        processorRef.setMotion (static_cast<float> (motionKnob.getValue()));
        refreshFromProcessor();
    };
    setUpKnob (feelKnob, "feel_knob", p.feel.load());
    feelKnob.onValueChange = [this]
    {
        processorRef.setFeel (static_cast<float> (feelKnob.getValue()));
        refreshFromProcessor();
    };

    fillItems (presetBox, numPreviewPresets, presetName);
    presetBox.setSelectedId (p.previewSynth.currentPreset() + 1, juce::dontSendNotification);
    // The preset and space callbacks store their value and repaint, without copying the
    // progression and notes again.
    presetBox.onChange = [this]
    {
        processorRef.setPreset (selectedValue (presetBox));
        grabKeyboardFocus();
        repaint();
    };
    addControl (presetBox);

    setUpKnob (spaceKnob, "space_knob", p.space.load());
    spaceKnob.onValueChange = [this]
    {
        processorRef.setSpace (static_cast<float> (spaceKnob.getValue()));
        repaint();
    };

    // The handles got their lane and label in the constructor's initialiser list; here they are
    // only added, with no callback.
    for (auto* handle : { &dragAllHandle, &dragChordsHandle, &dragBassHandle, &dragTopHandle })
        addControl (*handle);

    exportButton.setComponentID ("export_btn");
    exportButton.onClick = [this] { exportMidiWithDialog(); };
    addControl (exportButton);

    setUpButton (clearButton, "clear_rec_btn",
                 "Clear recorded MIDI take and switch back to dragging the timeline progression");
    clearButton.onClick = [this]
    {
        processorRef.clearTake();
        // Hidden at once instead of on the next timer tick, which would otherwise do the same and
        // repaint the drag handle too.
        clearButton.setVisible (false);
        dragAllHandle.repaint();
        repaint();
        grabKeyboardFocus();
    };
    addControl (clearButton, false);
    // A take can already exist when the editor is opened again.
    clearButton.setVisible (p.hasTake.load());
}

} // namespace Vorn
