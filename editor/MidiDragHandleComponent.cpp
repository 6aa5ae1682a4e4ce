/*
 * Paints a drag handle and turns a press that moves far enough into a file drag out of the window.
 * mouseDrag writes the MIDI file first, then hands it to the replaceable starter or to the
 * platform's drag. endDrag puts the handle back to rest after a failed start, on release or when
 * the drag reports its end. The dragging flag both blocks a second start and lights the handle.
 * Whether a take exists is read from the processor at each paint and each write, so the handle
 * keeps no copy of it.
 */
#include "MidiDragHandleComponent.h"

#include "ButtonPainters.h"
#include "MidiFileWriter.h"
#include "PaintPrimitives.h"
#include "ThemePalette.h"
#include "VornAudioProcessor.h"

#include <algorithm>

namespace Vorn
{

namespace
{
    // Centres the text between textLeft and the right edge of r, not across the whole face, so it
    // clears the marks at the left. With r from 1 to 101 and textLeft 16 the box is 85 wide; a
    // face that ends before textLeft gets width 0, not a negative one.
    void drawCentredLabel (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                           juce::Rectangle<float> r, float textLeft)
    {
        paint::drawLine (g, text, font, colour,
                         { textLeft, r.getY(), std::max (r.getRight() - textLeft, 0.0f), r.getHeight() },
                         juce::Justification::centred);
    }

    void fillDot (juce::Graphics& g, float x, float y, float diameter, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillEllipse (x, y, diameter, diameter);
    }

    void paintLaneFace (juce::Graphics& g, const MidiDragHandleComponent& handle, juce::Rectangle<float> r, float cy)
    {
        const bool lit = handle.hovered || handle.dragging;
        const float t = r.getX() + 9.0f;

        // The halo goes down first so the dot lies on top, and both centre 2.3 right of t: -1.8 +
        // 8.2 / 2 and 4.6 / 2.
        if (lit)
            fillDot (g, t - 1.8f, cy - 4.2f, 8.2f, handle.colour.withAlpha (0.3f));

        fillDot (g, t, cy - 2.3f, 4.6f, handle.colour);

        drawCentredLabel (g, handle.label, handle.dragging ? paint::boldFont (9.4f, 0.08f) : paint::font (9.4f, 0.08f),
                          lit ? theme::textPrimary : theme::textSecondary, r, r.getX() + 15.0f);
    }

    void paintTakeFace (juce::Graphics& g, int takeBars, juce::Rectangle<float> r, float cy)
    {
        const float t = r.getX() + 13.0f;
        fillDot (g, t - 4.6f, cy - 4.6f, 9.2f, theme::recordRed.withAlpha (0.32f));
        fillDot (g, t - 2.6f, cy - 2.6f, 5.2f, theme::recordRed);

        drawCentredLabel (g, "DRAG REC (" + juce::String (takeBars) + "B)", paint::boldFont (9.4f, 0.06f), juce::Colours::white,
                          r, r.getX() + 21.0f);
    }

    void paintMainFace (juce::Graphics& g, const MidiDragHandleComponent& handle, juce::Rectangle<float> r, float cy)
    {
        const bool lit = handle.hovered || handle.dragging;

        g.setColour (lit ? theme::accentLight : theme::textDim);

        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                g.fillRect (r.getX() + 11.0f + 4.0f * (float) column, cy - 5.0f + 4.0f * (float) row, 2.0f, 2.0f);

        drawCentredLabel (g, handle.label, paint::boldFont (9.8f, 0.09f), lit ? juce::Colours::white : theme::textPrimary, r,
                          r.getX() + 20.0f);
    }
} // namespace

MidiDragHandleComponent::MidiDragHandleComponent (VornAudioProcessor& processorToDragFrom, int laneToDrag,
                                                  juce::String labelText, juce::Colour accentColour,
                                                  bool isLaneHandle)
    : processor (processorToDragFrom),
      lane (laneToDrag),
      label (std::move (labelText)),
      colour (accentColour),
      laneHandle (isLaneHandle)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setWantsKeyboardFocus (false);
}

void MidiDragHandleComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void MidiDragHandleComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void MidiDragHandleComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void MidiDragHandleComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A distance of 3 still counts as a click; 4 starts the drag.
    if (dragging || e.getDistanceFromDragStart() <= dragStartDistance)
        return;

    // Set before the file is written, so a move delivered during the calls below returns at the
    // check above.
    dragging = true;
    repaint();

    const auto file = writeDragFile();

    // The drag's end may be reported after this handle is deleted; the safe pointer is then null
    // and the callback does nothing.
    juce::Component::SafePointer<MidiDragHandleComponent> self (this);
    auto finished = [self]
    {
        if (self != nullptr)
            self->endDrag();
    };

    // If no file was written, neither starter runs and the callback is never handed over, so the
    // endDrag below does the reset. The false argument tells the platform that targets may copy
    // the file but not move it.
    const bool started = file.existsAsFile()
                      && (startExternalDrag != nullptr
                              ? startExternalDrag (file, std::move (finished))
                              : juce::DragAndDropContainer::performExternalDragDropOfFiles (
                                  { file.getFullPathName() }, false, this, std::move (finished)));

    // The system drag may outlive this call; until it ends, further moves of the same press start
    // nothing, so the file under the pointer is not rewritten while a target reads it.
    if (! started)
        endDrag();
}

void MidiDragHandleComponent::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void MidiDragHandleComponent::endDrag()
{
    dragging = false;
    repaint();
}

juce::File MidiDragHandleComponent::writeDragFile() const
{
    // Read once, so the notes and the bar count are chosen from the same source.
    const bool take = processor.hasTake.load();
    const auto notes = take ? processor.getTake() : processor.copyPhraseNotes();
    const int bars = take ? processor.takeBars() : processor.lengthBars.load();
    return writeTempMidiFile (notes, lane, processor.bpm.load(), bars, "VORN");
}

void MidiDragHandleComponent::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 1.0f, b.getY() + 1.0f, std::max (b.getWidth() - 2.0f, 0.0f),
                                    std::max (b.getHeight() - 2.0f, 0.0f));
    const float cy = r.getY() + r.getHeight() * 0.5f;
    // Lane handles keep their own face while a take exists, although writeDragFile gives them the
    // take too.
    const bool takeOnMainHandle = ! laneHandle && processor.hasTake.load();

    theme::paintThemeButton (g, r, dragging || takeOnMainHandle, hovered, takeOnMainHandle ? theme::recordRed : colour,
                             7.0f, true);

    if (laneHandle)
        paintLaneFace (g, *this, r, cy);
    else if (takeOnMainHandle)
        paintTakeFace (g, processor.takeBars(), r, cy);
    else
        paintMainFace (g, *this, r, cy);
}

} // namespace Vorn
