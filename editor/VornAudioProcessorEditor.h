#pragma once

#include "ChordCardLayout.h"
#include "EngineTypes.h"
#include "MidiDragHandleComponent.h"
#include "PaintLayerCache.h"
#include "TimeGetTime.h"
#include "VornUpdateOverlay.h"
#include "ZolvaLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Vorn
{

class VornAudioProcessor;

// The plug-in's window. It keeps no settings of its own: every control writes into the processor and
// the timer follows the processor 30 times a second. The members are public, as the processor's are,
// so the tests can drive and read them. Each duty lives in its own file: construction and callbacks,
// layout, timer and keys, paint, the timeline (geometry, mouse, painting), the menus and the export.
class VornAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::DragAndDropContainer,
                                 public juce::Timer,
                                 private juce::FocusChangeListener
{
public:
    explicit VornAudioProcessorEditor (VornAudioProcessor& processorToEdit);
    ~VornAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

    void timerCallback() override;

    // Timer, refresh and keys.
    void refreshFromProcessor();
    void pollHeldChordKeys();
    // Takes the keyboard focus unless a part of the editor holds it or a dialog is in front.
    void takeKeyboardFocusBack();

    // Timeline geometry.
    float contentWidth() const;
    float maxScroll() const;
    double beatAtX (float x) const;
    int insertionIndexAtX (float x) const;
    void layoutCards();

    // Painting.
    void paintTimeline (juce::Graphics&);
    void paintLayers (juce::Graphics&, PaintLayers);
    void paintTimelineLayers (juce::Graphics&, PaintLayers);
    PaintLayerCache::Geometry paintCacheGeometry() const;
    static void drawLockGlyph (juce::Graphics&, juce::Rectangle<float> area, bool locked, juce::Colour colour);
    void drawKnobCaption (juce::Graphics&, const juce::Slider& knob, const juce::String& caption);
    // The millisecond clock behind the queued card's pulse; tests fix it.
    double (*pulseClock)() = &juce::Time::getMillisecondCounterHiRes;
    // The pictures that the paint replays; tests switch it off to compare.
    PaintLayerCache paintCache;

    // Menus and export.
    void showChordEditMenu (int slot, juce::Point<int> screenPosition);
    // The chord menu's result for the slot it was opened for, with the suggestions it showed; the editor may
    // be gone by the time the menu closes.
    static void handleChordMenuResult (juce::Component::SafePointer<VornAudioProcessorEditor> editor, int slot,
                                       const std::vector<ChordSpec>& suggestions, int id);
    juce::PopupMenu buildSettingsMenu();
    void showSettingsMenu();
    void handleSettingsMenuResult (int id);
    void exportMidiWithDialog();
    // The dialog's completion: writes the chosen file (none when cancelled), the take as captured at opening.
    void finishMidiExport (const juce::File& chosen, bool take);

    bool isStandalone() const;

    VornAudioProcessor& processorRef;
    theme::ZolvaLookAndFeel lookAndFeel;

    juce::Rectangle<int> headerArea;
    juce::TextButton playButton, recordButton, loopButton { "LOOP" }, syncButton { "SYNC" };
    bool recordLayoutActive = false;
    juce::ComboBox keyBox, scaleBox, moodBox, phrasingBox;
    juce::TextButton lengthDownButton { "-" }, lengthUpButton { "+" };
    juce::Rectangle<int> barsReadoutArea, lengthArea;
    juce::Slider bpmSlider;
    juce::Rectangle<int> cpuReadoutArea;
    juce::TextButton settingsButton;
    juce::Component::SafePointer<juce::Button> optionsButton;
    // The standalone window that the editor adopted; releaseStandaloneWindow gives back what it lent it.
    juce::Component::SafePointer<juce::Component> styledWindow;
    bool standaloneWindowConfigured = false;

    juce::Rectangle<int> stylePanelArea;
    juce::ComboBox playStyleBox, arpPatternBox;
    juce::TextButton rerollPatternButton;
    juce::ComboBox bassStyleBox, toplineBox, energyArcBox;
    juce::TextButton octaveDownButton { "-" }, octaveUpButton { "+" };
    juce::Rectangle<int> octaveReadoutArea, octaveArea;
    juce::TextButton previousSnapshotButton { "<" }, nextSnapshotButton { ">" };
    juce::Rectangle<int> snapshotReadoutArea, lowerArea;
    std::array<juce::Rectangle<int>, 4> sectionPanelAreas;

    juce::TextButton generateButton { "GENERATE" }, mutateButton { "MUTATE" };
    juce::Slider spiceKnob;
    float spiceAtDragStart = 0.45f;
    juce::Slider spreadKnob, motionKnob, feelKnob;
    juce::ComboBox presetBox;
    juce::Slider spaceKnob;
    MidiDragHandleComponent dragAllHandle, dragChordsHandle, dragBassHandle, dragTopHandle;
    juce::TextButton exportButton { "EXPORT" }, clearButton { "CLEAR" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::ScopedMessageBox exportMessage; // the export's overwrite question or failure message

    std::vector<Chord> displayChords;
    std::vector<PhraseNote> displayNotes;
    std::vector<ChordCardLayout> cards;
    juce::Rectangle<int> timelineArea;
    juce::Rectangle<float> scrollTrack, scrollThumb;
    float scrollX = 0.0f;
    bool scrollDragging = false;
    float scrollGrabOffset = 0.0f;
    int hoveredCard = -1, hoveredLock = -1, hoveredPlay = -1, hoveredMenu = -1, hoveredEdge = -1;
    int resizingEdge = -1, pressedCard = -1;
    std::uint32_t pressTime = 0;
    // Milliseconds for pressTime and the tap rule; tests replace it with a clock they control.
    std::function<std::uint32_t()> millisecondClock = platform::timeGetTime;
    juce::Point<float> pressPosition;
    bool reordering = false;
    int dragSource = -1, dropIndex = -1;
    float dragX = 0.0f;
    int heldKeyCode = 0;
    int heldKeySlot = -1;
    // Whether a key is down on the display; tests may replace it.
    std::function<bool (int keyCode)> isKeyDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };
    VornUpdateOverlay updateOverlay;
    juce::TooltipWindow tooltipWindow { this };
    std::int64_t lastUpdateChangeSeen = 0;

private:
    // Construction.
    void setUpHeaderControls();
    void setUpStyleControls();
    void setUpLowerControls();
    void addControl (juce::Component& control, bool visible = true);
    static void setUpButton (juce::Button& button, const juce::String& id, const juce::String& tooltip);
    void setUpKnob (juce::Slider& knob, const juce::String& id, float value);
    void regenerate();
    void releaseOpenMenus();
    void releaseStandaloneWindow();

    // Layout.
    void layoutHeader (juce::Rectangle<int> header);
    void layoutStylePanel();
    void layoutLowerPanels();

    // Timeline mouse: the hover under the pointer, none when it has left.
    void updateHover (std::optional<juce::Point<float>> pointer);

    // Timer.
    void autoScrollWhileReordering();
    void followRecorder();

    // Keys and focus.
    void releaseHeldChordKey();
    void takeKeyboardFocusIfWindowHasIt();
    void globalFocusChanged (juce::Component* focusedComponent) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioProcessorEditor)
};

} // namespace Vorn
