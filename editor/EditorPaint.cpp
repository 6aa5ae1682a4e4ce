/*
 * Draws everything in the editor that is not a child component, split into a static backdrop and
 * live content. paint() asks paintCache which layers are due and gives it a way to draw the
 * backdrop through the same paintLayers. paintCacheGeometry tells the cache which positions the
 * backdrop depends on and where live drawing lands. After the children have painted,
 * paintOverChildren closes the pass and adds the update badge. A new drawing step must therefore
 * go into the right layer and, where it applies, into that geometry as well.
 */
#include "VornAudioProcessorEditor.h"

#include "GrainTexture.h"
#include "HeaderLogo.h"
#include "PaintPrimitives.h"
#include "PanelPainters.h"
#include "ThemePalette.h"
#include "VornAudioProcessor.h"

namespace Vorn
{

namespace
{
using juce::Justification;

// Areas can be empty before the first layout or in a very small window, and their drawing is then
// skipped.
bool isDrawable (juce::Rectangle<int> area)
{
    return area.getWidth() > 0 && area.getHeight() > 0;
}

void fillGrain (juce::Graphics& g, juce::Rectangle<int> area, float opacity)
{
    juce::Path path;
    path.addRectangle (area);
    theme::fillWithGrain (g, path, opacity);
}

// The readout boxes sit 2 pixels in from the sides and 1 from the top and bottom of their area.
juce::Rectangle<float> readoutBoxIn (juce::Rectangle<int> area)
{
    // The width and height stop at zero, so an area narrower than 4 pixels cannot give a negative
    // box. The 34 x 28 octave area becomes a 30 x 26 box.
    const auto r = area.toFloat();
    return { r.getX() + 2.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 4.0f, 0.0f), juce::jmax (r.getHeight() - 2.0f, 0.0f) };
}

// A horizontal bar fading in from transparent white to the middle and out again.
void paintDivider (juce::Graphics& g, float left, float right, float centreY)
{
    // A gradient here runs one way between two colours, so the bar is drawn as two halves that
    // meet at the middle. Both colours are white and differ only in alpha, which keeps the fade
    // from turning grey.
    const auto middle = (left + right) * 0.5f;
    const juce::Colour clear (0x00ffffffu), lit (0x28ffffffu);

    g.setGradientFill (juce::ColourGradient (clear, left, centreY, lit, middle, centreY, false));
    g.fillRect (juce::Rectangle<float> (left, centreY - 0.5f, middle - left, 1.0f));
    g.setGradientFill (juce::ColourGradient (lit, middle, centreY, clear, right, centreY, false));
    g.fillRect (juce::Rectangle<float> (middle, centreY - 0.5f, right - middle, 1.0f));
}

// A caption `width` pixels wide that ends 5 pixels left of its control.
void paintControlCaption (juce::Graphics& g, const char* caption, const juce::Component& control, int width)
{
    const auto b = control.getBounds();
    paint::drawLine (g, caption, paint::font (8.8f, 0.11f), theme::textDim,
                     juce::Rectangle<int> (b.getX() - 5 - width, b.getY(), width, b.getHeight()).toFloat(),
                     Justification::centredRight);
}

// Only positive numbers need a sign added: 1 gives "+1", 0 stays "0" and -1 brings its own minus.
juce::String signedNumber (int value)
{
    return value > 0 ? "+" + juce::String (value) : juce::String (value);
}

const juce::String& hintText()
{
    // Built once and kept, as the text never changes. The bullets are UTF-8 bytes, which JUCE must
    // be told through CharPointer_UTF8.
    static const juce::String text (juce::CharPointer_UTF8 (
        "SPACE: PLAY/STOP  \xe2\x80\xa2  HOLD A-L OR CARD: PLAY CHORD  \xe2\x80\xa2  DRAG CARD: REORDER  "
        "\xe2\x80\xa2  DRAG EDGE: RESIZE  \xe2\x80\xa2  RIGHT-CLICK: EDIT"));
    return text;
}
} // namespace

void VornAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The backdrop callback goes through paintLayers too, so a cached backdrop and a direct one
    // come from the same code.
    const auto layers = paintCache.beginPaint (g, *this, paintCacheGeometry(),
                                               [this] (juce::Graphics& backdrop) { paintLayers (backdrop, PaintLayers::backdrop); });
    paintLayers (g, layers);
}

// The drawing in order; the static steps belong to the backdrop, the others (readouts, the timeline's contents,
// the knob values) are live.
void VornAudioProcessorEditor::paintLayers (juce::Graphics& g, PaintLayers layers)
{
    if (layers == PaintLayers::none)
        return;

    // A value other than backdrop, overBackdrop and none turns both flags on, and the whole
    // picture is drawn in one go.
    const auto statics = layers != PaintLayers::overBackdrop;
    const auto live = layers != PaintLayers::backdrop;

    if (statics)
    {
        // Covers the whole window, so it has to come before everything else.
        g.fillAll (theme::bgWindow);
        fillGrain (g, getLocalBounds(), 0.2475f);
    }

    if (isDrawable (headerArea))
    {
        const auto x = headerArea.getX(), y = headerArea.getY(), w = headerArea.getWidth(), h = headerArea.getHeight();
        const auto cy = static_cast<float> (y) + static_cast<float> (h) * 0.5f;

        if (statics)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1e23u), 0.0f, static_cast<float> (y),
                                                     juce::Colour (0xff19191eu), 0.0f, static_cast<float> (y + h), false));
            g.fillRect (x, y, w, h);
            fillGrain (g, headerArea, 0.225f);

            g.setColour (juce::Colour (0x16ffffffu));
            g.fillRect (0, 0, w, 1);
            g.setColour (juce::Colour (0xff282930u));
            g.fillRect (0, y + h - 1, w, 1);

            paintHeaderLogo (g, cy, headerLogo());
        }

        if (live && isDrawable (barsReadoutArea))
        {
            // Read at paint time, so the text follows the processor. One bar gives "1 BAR", four
            // give "4 BARS".
            const auto bars = processorRef.lengthBars.load();
            const auto box = readoutBoxIn (barsReadoutArea);
            paint::paintReadoutBox (g, box);
            paint::drawLine (g, juce::String (bars) + (bars == 1 ? " BAR" : " BARS"), paint::font (9.8f, 0.06f),
                             theme::textPrimary, box, Justification::centred);
        }

        const auto dividerLeft = static_cast<float> (lengthArea.getRight() + 12);
        const auto dividerRight = static_cast<float> (bpmSlider.getX() - 12);

        // The divider fills the free space between the length controls and the tempo slider, if
        // more than 16 pixels remain. At a width of 1140 with the recorder idle, 13 remain when
        // the sync button is shown, so nothing is drawn; without that button there are 66.
        if (statics && dividerRight - dividerLeft > 16.0f)
            paintDivider (g, dividerLeft, dividerRight, cy);

        if (live && isDrawable (cpuReadoutArea))
            paint::drawLine (g, "CPU " + juce::String (processorRef.loadMeasurer.getLoadAsProportion() * 100.0, 1) + "%",
                             paint::font (9.4f, 0.04f), theme::textFaint, cpuReadoutArea.toFloat(), Justification::centredRight);
    }

    if (isDrawable (stylePanelArea))
    {
        if (statics)
        {
            const auto r = stylePanelArea.toFloat();
            paint::fillRound (g, r, 10.0f, theme::bgInset);
            paint::outlineRound (g, r.reduced (0.5f), 10.0f, 0.9f, juce::Colour (0xff23242bu));

            // The widths match the strips that layoutStylePanel skips: 33 plus the gap of 5 is the
            // 38 before this box, and 47 plus 5 the 52 before the pattern box. Changing one side
            // alone would make captions overlap a neighbour or drift away.
            paintControlCaption (g, "STYLE", playStyleBox, 33);
            paintControlCaption (g, "PATTERN", arpPatternBox, 47);
            paintControlCaption (g, "BASS", bassStyleBox, 29);
            paintControlCaption (g, "TOPLINE", toplineBox, 45);
            paintControlCaption (g, "ARC", energyArcBox, 23);
            paintControlCaption (g, "OCT", octaveDownButton, 23);
        }

        if (live && isDrawable (octaveReadoutArea))
        {
            // A shift other than zero is drawn bold and in the accent colour so that it stands out
            // from the neutral position.
            const auto shift = processorRef.octaveShift.load();
            const auto box = readoutBoxIn (octaveReadoutArea);
            paint::paintReadoutBox (g, box);
            paint::drawLine (g, signedNumber (shift), shift != 0 ? paint::boldFont (10.2f) : paint::font (10.2f),
                             shift != 0 ? theme::accentLight : theme::textPrimary, box, Justification::centred);
        }

        if (live && isDrawable (snapshotReadoutArea))
            paint::drawLine (g, juce::String (processorRef.snapshotPosition()) + "/" + juce::String (processorRef.snapshotCount()),
                             paint::font (9.6f, 0.05f), theme::textDim, snapshotReadoutArea.toFloat(), Justification::centred);
    }

    // The timeline has static and live parts of its own, so the layers are passed on instead of
    // being tested here.
    if (isDrawable (timelineArea))
        paintTimelineLayers (g, layers);

    if (statics)
    {
        // The hint starts 4 pixels below the timeline and is 13 high, which fits the 20 pixels
        // that resized() leaves there.
        const auto timeline = timelineArea.toFloat();
        paint::drawLine (g, hintText(), paint::font (9.0f, 0.03f), theme::textFaint.brighter (0.18f),
                         { timeline.getX() + 4.0f, timeline.getBottom() + 4.0f, juce::jmax (timeline.getWidth() - 8.0f, 0.0f), 13.0f },
                         Justification::centredRight);
    }

    if (! isDrawable (lowerArea))
        return;

    if (statics)
    {
        const auto lower = lowerArea.toFloat();
        paint::fillRound (g, lower, 15.0f, theme::bgInset);
        paint::outlineRound (g, lower.reduced (0.5f), 15.0f, 0.9f, juce::Colour (0xff23242bu));

        // Indexed together with sectionPanelAreas, so the titles must stay in panel order with one
        // for every panel.
        static const char* const sectionTitles[] = { "HARMONY", "VOICING & EXPRESSION", "INSTRUMENT & SPACE", "MIDI EXPORT" };

        for (size_t i = 0; i < sectionPanelAreas.size(); ++i)
        {
            const auto panel = sectionPanelAreas[i].toFloat();

            if (! isDrawable (sectionPanelAreas[i]))
                continue;

            theme::paintPanel (g, panel, 13.0f, true, false, {});
            paint::drawLine (g, sectionTitles[i], paint::font (9.4f, 0.14f), theme::textSecondary.withAlpha (0.88f),
                             { panel.getX() + 13.0f, panel.getY() + 9.0f, juce::jmax (panel.getWidth() - 26.0f, 0.0f), 14.0f },
                             Justification::centredLeft);
        }
    }

    // Drawn after the panels, whose fill would otherwise cover the captions.
    if (live)
    {
        drawKnobCaption (g, spiceKnob, "SPICE");
        drawKnobCaption (g, spreadKnob, "SPREAD");
        drawKnobCaption (g, motionKnob, "MOTION");
        drawKnobCaption (g, feelKnob, "FEEL");
        drawKnobCaption (g, spaceKnob, "SPACE");
    }

    if (statics)
    {
        // The caption starts 16 pixels above the preset box, inside the 20 that layoutLowerPanels
        // leaves free there.
        const auto preset = presetBox.getBounds().toFloat();
        paint::drawLine (g, "ENGINE PRESET", paint::font (8.6f, 0.11f), theme::textDim,
                         { preset.getX() + 2.0f, preset.getY() - 16.0f, preset.getWidth(), 13.0f }, Justification::centredLeft);
        paint::drawLine (g, "24-Voice Internal Preview", paint::font (8.6f), theme::textFaint.brighter (0.15f),
                         { preset.getX() + 2.0f, preset.getBottom() + 8.0f, preset.getWidth(), 13.0f }, Justification::centredLeft);
    }
}

// What the backdrop depends on, and where the live drawing reaches: children there keep painting themselves.
PaintLayerCache::Geometry VornAudioProcessorEditor::paintCacheGeometry() const
{
    // The key has to contain every position the static steps read. If one were left out, a layout
    // change that moved only that item could leave an old backdrop on screen.
    PaintLayerCache::Geometry geometry;
    auto& key = geometry.staticKey;
    const auto add = [&key] (juce::Rectangle<int> r) { key.insert (key.end(), { r.getX(), r.getY(), r.getWidth(), r.getHeight() }); };

    add (getLocalBounds());
    add (headerArea);
    add (lengthArea);
    add (bpmSlider.getBounds());
    add (stylePanelArea);

    // These controls are listed because static captions are placed relative to their bounds.
    for (const juce::Component* control : std::initializer_list<const juce::Component*> { &playStyleBox, &arpPatternBox, &bassStyleBox,
                                                                                         &toplineBox, &energyArcBox, &octaveDownButton,
                                                                                         &presetBox })
        add (control->getBounds());

    add (timelineArea);
    add (lowerArea);

    for (const auto& panel : sectionPanelAreas)
        add (panel);

    // The logo is part of the backdrop, so the key must differ between having a valid image and
    // having none.
    key.push_back (headerLogo().isValid() ? 1 : 0);

    // These rectangles must cover what the live steps draw, so they use the same readoutBoxIn and
    // the same areas as paintLayers.
    auto& live = geometry.liveAreas;
    live.push_back (readoutBoxIn (barsReadoutArea));
    live.push_back (cpuReadoutArea.toFloat());
    live.push_back (readoutBoxIn (octaveReadoutArea));
    live.push_back (snapshotReadoutArea.toFloat());
    live.push_back (timelineArea.toFloat());

    for (const juce::Slider* knob : { &spiceKnob, &spreadKnob, &motionKnob, &feelKnob, &spaceKnob })
    {
        const auto k = knob->getBounds().toFloat();
        // Matches drawKnobCaption: 10 pixels wider than the knob on both sides, starting 1 below
        // it, and 28 high for two lines of 14. A 66-pixel knob gives an 86-pixel strip.
        live.push_back ({ k.getX() - 10.0f, k.getBottom() + 1.0f, k.getWidth() + 20.0f, 28.0f });
    }

    return geometry;
}

void VornAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (! paintCache.paintsOverChildren())
        return;

    // Must come before the badge test below, whose early return would otherwise leave the pass
    // open.
    paintCache.endPaint();

    // The badge points to an update that is waiting, and is left out while the overlay itself is
    // showing.
    if (! processorRef.updateManager.updateAvailable.load() || updateOverlay.isVisible())
        return;

    const auto b = settingsButton.getBounds().toFloat();
    // Places a 5.5-pixel dot that ends 2 pixels inside the button's right edge. The 9.5-pixel halo
    // starts 2 pixels further out on both axes, which gives the two circles the same centre.
    const auto cx = b.getRight() - 7.5f;
    const auto cy = b.getY() + 2.0f;

    g.setColour (theme::accentLight.withAlpha (0.32f));
    g.fillEllipse (cx - 2.0f, cy - 2.0f, 9.5f, 9.5f);
    g.setColour (theme::accentLight);
    g.fillEllipse (cx, cy, 5.5f, 5.5f);
}

// Writes the name and the value as two lines under the knob. The value is read from the slider
// itself, so the text agrees with the knob's position during a drag.
void VornAudioProcessorEditor::drawKnobCaption (juce::Graphics& g, const juce::Slider& knob, const juce::String& caption)
{
    const auto k = knob.getBounds().toFloat();
    const auto left = k.getX() - 10.0f;
    const auto width = k.getWidth() + 20.0f;

    paint::drawLine (g, caption, paint::font (8.8f, 0.1f), theme::textDim,
                     { left, k.getBottom() + 1.0f, width, 14.0f }, Justification::centred);
    // Rounds instead of truncating, because 0.29 times 100 can land just under 29 in floating
    // point and would then show as 28%.
    paint::drawLine (g, juce::String (juce::roundToInt (knob.getValue() * 100.0)) + "%", paint::font (9.8f), theme::textSecondary,
                     { left, k.getBottom() + 15.0f, width, 14.0f }, Justification::centred);
}

} // namespace Vorn
