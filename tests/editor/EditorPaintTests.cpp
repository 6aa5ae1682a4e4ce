/*
 * Checks what the editor paints by comparing pixels of its software-rendered image with colours,
 * or with the same text drawn alone. PaintedEditor supplies an editor with fixed areas, a test
 * changes the processor or the editor, and paint() returns the window's image. For texts,
 * textAlone draws the expected string over a matching background at the same window position, and
 * expectSameText compares the two images within a region. Backgrounds, fonts and areas must match
 * the editor's exactly, because text comparisons allow no tolerance.
 */
#include "EditorPaintTestSupport.h"
#include "HeaderLogo.h"
#include "PanelPainters.h"
#include "ThemeFont.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;
using VornTest::PaintedEditor;

juce::Font fontOf (float height, bool bold, float kerning)
{
    return themeFont (height, bold).withExtraKerningFactor (kerning);
}

// Text drawn alone over what `background` paints, in the editor's full window.
juce::Image textAlone (const std::function<void (juce::Graphics&)>& background, const juce::String& text, const juce::Font& font,
                       juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification)
{
    // Uses the full window size so that the text falls on the same pixel positions as in the
    // editor, which keeps its antialiasing identical.
    return paintImage (1140, 660, [&] (juce::Graphics& g)
    {
        background (g);
        g.setColour (colour);
        g.setFont (font);
        // The last argument turns off the ellipsis, so a text too wide for its area is not
        // shortened with dots.
        g.drawText (text, area, justification, false);
    });
}

std::function<void (juce::Graphics&)> solid (juce::Colour colour)
{
    return [colour] (juce::Graphics& g) { g.fillAll (colour); };
}

// The gradient runs over the header's 54 rows, as the expected colours in headerColourAtRow do;
// both need the same two end colours.
const std::function<void (juce::Graphics&)> headerBackground = [] (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1e23u), 0.0f, 0.0f, juce::Colour (0xff19191eu), 0.0f, 54.0f, false));
    g.fillRect (0, 0, 1140, 54);
};

// Every pixel of the region is the same in both images, and the region holds some text at all.
void expectSameText (const juce::Image& painted, const juce::Image& alone, juce::Rectangle<int> region, const std::string& what)
{
    int differing = 0, marked = 0;
    // The region's top left pixel stands for the background, so no glyph may reach that corner.
    const auto ground = alone.getPixelAt (region.getX(), region.getY());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            differing += painted.getPixelAt (x, y) != alone.getPixelAt (x, y) ? 1 : 0;
            // Counts clearly visible text pixels in the expected image. Without this, two empty
            // regions would match and the test would pass with no text at all.
            marked += colourDistance (alone.getPixelAt (x, y), ground) > 40 ? 1 : 0;
        }

    EXPECT_EQ (differing, 0) << what;
    EXPECT_GT (marked, 5) << what << ": no text in the region";
}

// Samples the gradient at the centre of the pixel row: row 27 gives 27.5 / 54, about 0.51 of the
// way from the top colour to the bottom one.
juce::Colour headerColourAtRow (int row)
{
    return juce::Colour (0xff1e1e23u).interpolatedWith (juce::Colour (0xff19191eu), (static_cast<float> (row) + 0.5f) / 54.0f);
}

TEST (EditorPaint, FillsTheWindowAndPaintsTheHeaderGradientWithItsEdgeLines)
{
    PaintedEditor painted;
    const auto image = painted.paint();

    EXPECT_EQ (image.getPixelAt (8, 300), bgWindow) << "left margin beside the timeline";
    EXPECT_EQ (image.getPixelAt (1130, 655), bgWindow);

    // A distance of 1 leaves room for rounding between the painted gradient and the interpolated
    // colour.
    for (int row : { 5, 27, 45 })
        EXPECT_LE (colourDistance (image.getPixelAt (125, row), headerColourAtRow (row)), 1) << "row " << row;

    // The top row is the gradient with a faint white line blended over it, while the last header
    // row, 53, is an opaque line and must match exactly.
    EXPECT_LE (colourDistance (image.getPixelAt (125, 0), headerColourAtRow (0).overlaidWith (juce::Colour (0x16ffffffu))), 1);
    EXPECT_EQ (image.getPixelAt (125, 53), juce::Colour (0xff282930u));
}

TEST (EditorPaint, ReadoutsShowTheirTextsInTheirFonts)
{
    struct Case
    {
        std::string what;
        std::function<void (PaintedEditor&)> set;
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<float> area;
        juce::Justification justification;
        std::function<void (juce::Graphics&)> background;
    };

    // These are the readout areas of the fixed layout, drawn in by 2 pixels at the sides and 1 at
    // top and bottom: 767, 14, 62, 26 becomes 769, 15, 58, 24.
    const juce::Rectangle<float> barsBox { 769.0f, 15.0f, 58.0f, 24.0f }, octaveBox { 882.0f, 70.0f, 30.0f, 26.0f };
    const Case cases[] = {
        { "1 bar", [] (PaintedEditor& p) { p.processor.lengthBars.store (1); }, "1 BAR", fontOf (9.8f, false, 0.06f), textPrimary,
          barsBox, juce::Justification::centred, solid (juce::Colour (0xff111216u)) },
        { "2 bars", [] (PaintedEditor& p) { p.processor.lengthBars.store (2); }, "2 BARS", fontOf (9.8f, false, 0.06f), textPrimary,
          barsBox, juce::Justification::centred, solid (juce::Colour (0xff111216u)) },
        { "octave 0", [] (PaintedEditor& p) { p.processor.octaveShift.store (0); }, "0", fontOf (10.2f, false, 0.0f), textPrimary,
          octaveBox, juce::Justification::centred, solid (juce::Colour (0xff111216u)) },
        { "octave +1", [] (PaintedEditor& p) { p.processor.octaveShift.store (1); }, "+1", fontOf (10.2f, true, 0.0f), accentLight,
          octaveBox, juce::Justification::centred, solid (juce::Colour (0xff111216u)) },
        { "octave -2", [] (PaintedEditor& p) { p.processor.octaveShift.store (-2); }, "-2", fontOf (10.2f, true, 0.0f), accentLight,
          octaveBox, juce::Justification::centred, solid (juce::Colour (0xff111216u)) },
        { "no history",
          [] (PaintedEditor& p)
          {
              // An empty history goes with an index of -1, which the readout must show as position
              // 0 of 0.
              p.processor.snapshots.clear();
              p.processor.snapshotIndex = -1;
          },
          "0/0", fontOf (9.6f, false, 0.05f), textDim, { 1040.0f, 69.0f, 46.0f, 28.0f }, juce::Justification::centred, solid (bgInset) },
        { "cpu load",
          [] (PaintedEditor& p)
          {
              // One block of 10 ms that took 1.605 ms: the measurer's filter takes a fifth of 0.1605.
              p.processor.loadMeasurer.reset (48000.0, 480);
              p.processor.loadMeasurer.registerRenderTime (1.605, 480);
          },
          "CPU 3.2%", fontOf (9.4f, false, 0.04f), textFaint, { 1026.0f, 16.0f, 58.0f, 22.0f }, juce::Justification::centredRight,
          headerBackground },
    };

    for (const auto& c : cases)
    {
        // A new editor for each case, so that no value set by one case shows up in the next.
        PaintedEditor painted;
        c.set (painted);
        expectSameText (painted.paint(), textAlone (c.background, c.text, c.font, c.colour, c.area, c.justification),
                        c.area.reduced (3.0f).getSmallestIntegerContainer(), c.what); // clear of the box's corners
    }
}

TEST (EditorPaint, StyleCaptionsEndFivePixelsLeftOfTheirControls)
{
    PaintedEditor painted;
    const auto image = painted.paint();
    struct Case { const char* caption; int controlX; int width; };
    const Case cases[] = { { "STYLE", 66, 33 }, { "PATTERN", 242, 47 }, { "BASS", 435, 29 },
                           { "TOPLINE", 593, 45 }, { "ARC", 721, 23 }, { "OCT", 855, 23 } };

    for (const auto& c : cases)
    {
        // The area ends 5 pixels left of the control and is as wide as the caption: STYLE runs
        // from 66 - 5 - 33 = 28 to 61.
        const juce::Rectangle<float> area (static_cast<float> (c.controlX - 5 - c.width), 69.0f, static_cast<float> (c.width), 28.0f);
        expectSameText (image, textAlone (solid (bgInset), c.caption, fontOf (8.8f, false, 0.11f), textDim, area,
                                          juce::Justification::centredRight),
                        area.getSmallestIntegerContainer(), c.caption);
    }
}

// The gap is measured from 12 pixels right of the length area to 12 pixels left of the tempo
// slider. In the fixed layout that is 853 + 12 = 865 to 890 - 12 = 878, only 13 pixels.
TEST (EditorPaint, DividerOnlyWhenTheGapIsWiderThanSixteenPixels)
{
    PaintedEditor painted;

    // 865 to 878 in the window's layout: too narrow.
    EXPECT_LE (colourDistance (painted.paint().getPixelAt (871, 26), headerColourAtRow (26)), 1);

    // Moves the slider so that the gap ends at 1000 - 12 = 988 and is 123 pixels wide, enough for
    // the divider.
    painted.editor.bpmSlider.setBounds (1000, 14, 128, 26);
    const auto image = painted.paint();
    const auto middle = (865 + 988) / 2;
    // The line covers rows 26 and 27 and is looked for in the middle of the gap, since it fades
    // towards its ends; row 25 must still show the bare header.
    EXPECT_GT (brightness (image.getPixelAt (middle, 26)), brightness (headerColourAtRow (26)) + 5.0f);
    EXPECT_GT (brightness (image.getPixelAt (middle, 27)), brightness (headerColourAtRow (27)) + 5.0f);
    EXPECT_LE (colourDistance (image.getPixelAt (middle, 25), headerColourAtRow (25)), 1);
    EXPECT_LE (colourDistance (image.getPixelAt (867, 26), headerColourAtRow (26)), 2) << "faded out at its left end";
}

TEST (EditorPaint, LogoFallsBackToTheProductNameAndOtherwiseDrawsTheImage)
{
    // An empty image selects the text fallback.
    const auto fallback = paintImage (300, 54, [] (juce::Graphics& g) { Vorn::paintHeaderLogo (g, 27.0f, {}); });
    const auto alone = paintImage (300, 54, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xffe9ebf0u));
        g.setFont (fontOf (13.4f, true, 0.14f));
        g.drawText ("VORN", juce::Rectangle<float> (18.0f, 17.0f, 144.0f, 20.0f), juce::Justification::centredLeft, false);
    });
    EXPECT_TRUE (sameImages (fallback, alone));
    // Rules out that the two images are equal merely because nothing was drawn in either.
    EXPECT_FALSE (isBlank (fallback));

    juce::Image logo (juce::Image::ARGB, 312, 42, true);
    logo.clear (logo.getBounds(), juce::Colours::red);
    const auto drawn = paintImage (300, 54, [&] (juce::Graphics& g) { Vorn::paintHeaderLogo (g, 27.0f, logo); });

    // 13 high and 13 × 312 / 42 = 96.6 wide from (18, 20.5), at opacity 0.92.
    EXPECT_LE (colourDistance (drawn.getPixelAt (60, 27), juce::Colours::red.withAlpha (0.92f)), 2);
    // The logo spans y 20.5 to 33.5 and x 18 to about 114.6, so these three points lie just above,
    // just below and just right of it and must stay transparent.
    EXPECT_EQ (drawn.getPixelAt (60, 19).getAlpha(), 0);
    EXPECT_EQ (drawn.getPixelAt (60, 34).getAlpha(), 0);
    EXPECT_EQ (drawn.getPixelAt (116, 27).getAlpha(), 0);
}

TEST (EditorPaint, HintLineIsDrawnAlsoWithoutChords)
{
    PaintedEditor painted;
    painted.showChords ({}, 8);
    // The bullets are written as UTF-8 bytes, which juce::String decodes properly only when told
    // so through CharPointer_UTF8.
    const auto hint = juce::String (juce::CharPointer_UTF8 (
        "SPACE: PLAY/STOP  \xe2\x80\xa2  HOLD A-L OR CARD: PLAY CHORD  \xe2\x80\xa2  DRAG CARD: REORDER  "
        "\xe2\x80\xa2  DRAG EDGE: RESIZE  \xe2\x80\xa2  RIGHT-CLICK: EDIT"));
    const juce::Rectangle<float> area (22.0f, 482.0f, 1096.0f, 13.0f);

    expectSameText (painted.paint(), textAlone (solid (bgWindow), hint, fontOf (9.0f, false, 0.03f), textFaint.brighter (0.18f),
                                                area, juce::Justification::centredRight),
                    area.getSmallestIntegerContainer(), "hint");
}

TEST (EditorPaint, KnobCaptionsShowTheValueInPercent)
{
    struct Case { double value; const char* text; };

    for (const auto& c : { Case { 0.456, "46%" }, Case { 0.004, "0%" } })
    {
        PaintedEditor painted;
        // A slider's default range is 0 to 10; with 0 to 1 the value is the fraction that the
        // caption shows as a percentage, so 0.456 is rounded to 46%.
        painted.editor.spiceKnob.setRange (0.0, 1.0);
        painted.editor.spiceKnob.setValue (c.value, juce::dontSendNotification);
        const auto panel = juce::Rectangle<float> (208.0f, 504.0f, 376.0f, 140.0f);
        // The caption lies on the knob panel, so the expected image starts from the same panel,
        // painted at the same place.
        const auto background = [panel] (juce::Graphics& g) { paintPanel (g, panel, 13.0f, true, false, {}); };

        // Both boxes are centred under the knob: it spans x 229 to 295 with its middle at 262, as
        // do the boxes from 219 to 305. The caption starts at 599, one pixel below the knob, and
        // the value directly beneath it at 613.
        const juce::Rectangle<float> value (219.0f, 613.0f, 86.0f, 14.0f), caption (219.0f, 599.0f, 86.0f, 14.0f);
        const auto image = painted.paint();
        expectSameText (image, textAlone (background, c.text, fontOf (9.8f, false, 0.0f), textSecondary, value, juce::Justification::centred),
                        value.getSmallestIntegerContainer(), c.text);
        expectSameText (image, textAlone (background, "SPICE", fontOf (8.8f, false, 0.1f), textDim, caption, juce::Justification::centred),
                        caption.getSmallestIntegerContainer(), "SPICE");
    }
}

TEST (EditorPaint, EmptyLowerAreaLeavesOutThePanelsAndCaptions)
{
    PaintedEditor painted;
    EXPECT_NE (painted.paint().getPixelAt (100, 620), bgWindow) << "the HARMONY panel";

    // Only lowerArea is emptied; the panel areas and knob bounds keep their values, so the
    // painting must depend on lowerArea itself.
    painted.editor.lowerArea = {};
    const auto image = painted.paint();

    // The points lie in the first panel, in the SPICE caption and in the instrument panel just
    // above the preset box.
    for (auto point : { juce::Point<int> (100, 620), juce::Point<int> (262, 607), juce::Point<int> (610, 545) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), bgWindow) << point.toString();

    int lit = 0;

    // Scans the hint's own rectangle, which lies above the lower area and must still be drawn when
    // that is empty.
    for (int x = 22; x < 1118; ++x)
        for (int y = 482; y < 495; ++y)
            lit += colourDistance (image.getPixelAt (x, y), bgWindow) > 20 ? 1 : 0;

    EXPECT_GT (lit, 100) << "the hint line";
}

TEST (EditorPaint, UpdateBadgeShowsOnTheSettingsButtonUnlessTheOverlayIsOpen)
{
    PaintedEditor painted;
    // Paints afresh on each call, with paintOverChildren included because the badge is drawn
    // there. The point lies 5 pixels in from the settings button's right edge and 4 below its top.
    const auto badgeDot = [&painted] { return painted.paint (1.0f, true).getPixelAt (1117, 16); };

    EXPECT_GT (colourDistance (badgeDot(), accentLight), 40) << "no update";

    painted.processor.updateManager.updateAvailable.store (true);
    EXPECT_EQ (badgeDot(), accentLight);

    painted.editor.updateOverlay.setVisible (true);
    EXPECT_GT (colourDistance (badgeDot(), accentLight), 40) << "overlay open";
}

} // namespace
