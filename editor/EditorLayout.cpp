/*
 * Places the controls by cutting strips off rectangles, mostly from the left or the top. resized()
 * splits the window into header, style panel, timeline and lower panels, stores those areas and
 * calls a layout method for each. The stored areas and the control bounds are also what the paint
 * code draws around, so the gaps left here must match its captions and readouts. Since a cut
 * shrinks the rectangle it is taken from, the order of the statements is the order on screen.
 */
#include "VornAudioProcessorEditor.h"

#include "VornAudioProcessor.h"

namespace Vorn
{

// At 1140 x 660 the content is 1104 x 586. The style panel takes 38 of that height and the lower
// area 152, and after the gaps of 10 and 20 the timeline keeps 366.
void VornAudioProcessorEditor::resized()
{
    auto bounds = getLocalBounds();
    headerArea = bounds.removeFromTop (54);
    layoutHeader (headerArea.reduced (18, 0));

    auto content = bounds.reduced (18, 10);
    stylePanelArea = content.removeFromTop (38);
    layoutStylePanel();

    lowerArea = content.removeFromBottom (152);
    auto lower = lowerArea.reduced (6, 6);
    sectionPanelAreas[0] = lower.removeFromLeft (176);
    lower.removeFromLeft (8);
    sectionPanelAreas[1] = lower.removeFromLeft (376);
    lower.removeFromLeft (8);
    sectionPanelAreas[2] = lower.removeFromLeft (276);
    lower.removeFromLeft (8);
    // The last panel takes what the fixed widths leave: 240 pixels at a window width of 1140.
    sectionPanelAreas[3] = lower;

    content.removeFromTop (10);
    // Leaves room under the timeline for the hint line that paint draws there.
    content.removeFromBottom (20);
    timelineArea = content;
    // A new window width can change how far the timeline scrolls, so the offset is limited after
    // timelineArea is set and before the cards are placed.
    scrollX = juce::jlimit (0.0f, maxScroll(), scrollX);
    layoutCards();

    layoutLowerPanels();
    updateOverlay.setBounds (getLocalBounds());
}

// The strips skipped without a control hold the logo and the bars readout that paint draws.
void VornAudioProcessorEditor::layoutHeader (juce::Rectangle<int> row)
{
    // Cuts a strip off the left of the row and centres a box in it, so each call moves the
    // starting point of the next control.
    const auto take = [&row] (int width, int boxWidth, int boxHeight)
    {
        return row.removeFromLeft (width).withSizeKeepingCentre (boxWidth, boxHeight);
    };

    row.removeFromLeft (112);
    playButton.setBounds (take (30, 30, 30));
    row.removeFromLeft (6);

    // An active recorder needs room for its text. The 34 extra pixels push every control to the
    // right of it along.
    if (processorRef.recordState.load() != recordIdle)
        recordButton.setBounds (take (64, 64, 26));
    else
        recordButton.setBounds (take (30, 30, 30));

    row.removeFromLeft (7);
    loopButton.setBounds (take (48, 48, 26));

    // When the button is hidden its 53 pixels are not reserved and the following boxes move left.
    if (syncButton.isVisible())
    {
        row.removeFromLeft (5);
        syncButton.setBounds (take (48, 48, 26));
    }

    row.removeFromLeft (10);
    keyBox.setBounds (take (58, 58, 26));
    row.removeFromLeft (5);
    scaleBox.setBounds (take (92, 92, 26));
    row.removeFromLeft (5);
    moodBox.setBounds (take (156, 156, 26));
    row.removeFromLeft (5);
    phrasingBox.setBounds (take (102, 102, 26));

    row.removeFromLeft (6);
    // The 110 pixels are shared as 24 for the down button, 62 for the readout and 24 for the up
    // button.
    lengthArea = take (110, 110, 26);
    lengthDownButton.setBounds (lengthArea.getX(), lengthArea.getY(), 24, 26);
    lengthUpButton.setBounds (lengthArea.getX() + 86, lengthArea.getY(), 24, 26);
    barsReadoutArea = { lengthArea.getX() + 24, lengthArea.getY(), 62, 26 };

    // From here on the cuts come from the right edge, so the settings button ends up outermost and
    // the tempo slider innermost.
    settingsButton.setBounds (row.removeFromRight (30).withSizeKeepingCentre (30, 30));
    row.removeFromRight (8);
    cpuReadoutArea = row.removeFromRight (58).withSizeKeepingCentre (58, 22);
    row.removeFromRight (8);
    bpmSlider.setBounds (row.removeFromRight (128).withSizeKeepingCentre (128, 26));
}

// The strips skipped without a control hold the captions that paint draws.
void VornAudioProcessorEditor::layoutStylePanel()
{
    auto s = stylePanelArea.reduced (10, 5);

    s.removeFromLeft (38);
    playStyleBox.setBounds (s.removeFromLeft (116));
    s.removeFromLeft (8);
    s.removeFromLeft (52);
    arpPatternBox.setBounds (s.removeFromLeft (116));
    s.removeFromLeft (5);
    rerollPatternButton.setBounds (s.removeFromLeft (28).withSizeKeepingCentre (28, 28));

    s.removeFromLeft (10);
    s.removeFromLeft (34);
    bassStyleBox.setBounds (s.removeFromLeft (98));
    s.removeFromLeft (10);
    s.removeFromLeft (50);
    toplineBox.setBounds (s.removeFromLeft (90));
    s.removeFromLeft (10);
    s.removeFromLeft (28);
    energyArcBox.setBounds (s.removeFromLeft (96));

    s.removeFromLeft (10);
    s.removeFromLeft (28);
    octaveArea = s.removeFromLeft (84);
    // Works on a copy so that octaveArea keeps the whole 84 pixels. The two buttons take 25 each
    // and leave 34 for the readout.
    auto octave = octaveArea;
    octaveDownButton.setBounds (octave.removeFromLeft (25));
    octaveUpButton.setBounds (octave.removeFromRight (25));
    octaveReadoutArea = octave;

    // Cut from the right, so the next button is placed first and the previous one last.
    nextSnapshotButton.setBounds (s.removeFromRight (26));
    snapshotReadoutArea = s.removeFromRight (46);
    previousSnapshotButton.setBounds (s.removeFromRight (26));
}

void VornAudioProcessorEditor::layoutLowerPanels()
{
    auto g = sectionPanelAreas[0].reduced (12, 10);
    // The 22 pixels skipped at the top of a panel hold its painted title.
    g.removeFromTop (22);
    generateButton.setBounds (g.removeFromTop (42));
    g.removeFromTop (8);
    mutateButton.setBounds (g.removeFromTop (38));

    auto v = sectionPanelAreas[1].reduced (10, 6);
    v.removeFromTop (22);
    const auto quarter = v.getWidth() / 4;
    // The strip is passed by value, so cutting the knob from it leaves the caller's rectangle
    // alone. The space below the knob is where drawKnobCaption writes.
    const auto placeKnob = [] (juce::Slider& knob, juce::Rectangle<int> strip)
    {
        knob.setBounds (strip.removeFromTop (66).withSizeKeepingCentre (66, 66));
    };
    placeKnob (spiceKnob, v.removeFromLeft (quarter));
    placeKnob (spreadKnob, v.removeFromLeft (quarter));
    placeKnob (motionKnob, v.removeFromLeft (quarter));
    placeKnob (feelKnob, v);

    auto i = sectionPanelAreas[2].reduced (12, 6);
    i.removeFromTop (22);
    // The space knob is cut out before the next 20 pixels are skipped. It therefore starts right
    // below the title strip, while the preset box sits lower with its caption above it.
    spaceKnob.setBounds (i.removeFromRight (84).removeFromTop (66).withSizeKeepingCentre (66, 66));
    i.removeFromTop (20);
    i.removeFromRight (8);
    presetBox.setBounds (i.removeFromTop (32));

    const auto& exportPanel = sectionPanelAreas[3];
    // Sits in the title strip at the panel's right, above the rows laid out below, so it can
    // appear and vanish without moving them.
    clearButton.setBounds (exportPanel.getRight() - 56, exportPanel.getY() + 8, 46, 17);
    auto e = exportPanel.reduced (12, 10);
    e.removeFromTop (22);
    auto firstRow = e.removeFromTop (40);
    exportButton.setBounds (firstRow.removeFromRight (78).reduced (1, 1));
    firstRow.removeFromRight (6);
    dragAllHandle.setBounds (firstRow.reduced (1, 1));
    e.removeFromTop (10);
    auto secondRow = e.removeFromTop (34);
    // Two gaps of 4 are taken off first. With 216 pixels the first two handles get 69 each, and
    // the last takes the remaining 70.
    const auto third = (e.getWidth() - 8) / 3;
    dragChordsHandle.setBounds (secondRow.removeFromLeft (third));
    secondRow.removeFromLeft (4);
    dragBassHandle.setBounds (secondRow.removeFromLeft (third));
    secondRow.removeFromLeft (4);
    dragTopHandle.setBounds (secondRow);
}

} // namespace Vorn
