/*
 * Paints knobs, linear sliders, combo boxes and window title bars into off-screen images and
 * checks single pixels or whole images against the expected look. Most pixel positions come from
 * the geometry the painters are expected to use, so a change of proportions there has to be
 * repeated in the helpers and constants here. The knob tests sample at a device scale of 4 or read
 * the cached body images directly, while the look-and-feel tests mostly compare a call through
 * ZolvaLookAndFeel with the result they expect from the painters. The image returned by knobImage
 * is held by reference across further calls, so those tests rely on cached entries staying at the
 * same address.
 */
#include "KnobImage.h"
#include "SliderPainters.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"
#include "ZolvaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;

constexpr float sampleScale = 4.0f; // strokes of 0.9 cover whole pixels at this scale

// Maps a scale position from 0 to 1 onto the knob's 270 degree arc, measured clockwise from
// straight up: 0 gives -135 degrees, 0.5 gives 0 and 1 gives +135 degrees.
float scaleAngle (float t)
{
    return t * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi;
}

// The knob sits 10 logical units from each edge on opaque black, so brightness readings around it
// are not affected by transparency. A diameter of 50 gives a 70 unit square, which is 280 pixels
// wide at sampleScale.
juce::Image knobAt (float diameter, float proportion, bool hovered = false, float alpha = 1.0f)
{
    const auto side = static_cast<int> (diameter) + 20;
    return paintImage (side, side, [&] (juce::Graphics& g)
    {
        paintKnob (g, { 10.0f, 10.0f, diameter, diameter }, proportion, hovered, false, alpha);
    }, juce::Colours::black, sampleScale);
}

// Brightness on the middle of the tick line at scale position t.
float tickBrightness (const juce::Image& image, float diameter, float t, bool major)
{
    const auto centre = 10.0f + diameter * 0.5f;
    // Half the sum of the tick's inner and outer radius. The ticks start at 0.4032 of the diameter
    // and end at 0.475 for a major tick or 0.435 for a minor one: at diameter 50 a major tick runs
    // from 20.16 to 23.75, so the sample is taken at 21.955.
    const auto radius = (0.72f * 0.56f * diameter + (major ? 0.475f : 0.435f) * diameter) * 0.5f;
    const auto angle = scaleAngle (t);
    // Angle 0 points up, so x grows with the sine and y shrinks with the cosine. For a major tick
    // at t = 0.5 and diameter 50 this reads pixel (140, 52): 35 × 4 across and (35 − 21.955) × 4
    // down.
    return brightness (image.getPixelAt (static_cast<int> ((centre + radius * std::sin (angle)) * sampleScale),
                                         static_cast<int> ((centre - radius * std::cos (angle)) * sampleScale)));
}

TEST (Knob, LightsTheTicksUpToItsValue)
{
    constexpr float diameter = 50.0f; // below 64: 17 ticks, every 4th major
    const auto unlit = knobAt (diameter, 0.0f);
    const auto lit = knobAt (diameter, 1.0f);
    const auto half = knobAt (diameter, 0.5f);

    for (int i = 0; i <= 16; ++i)
    {
        const auto t = static_cast<float> (i) / 16.0f;
        const auto major = i % 4 == 0;
        const auto dark = tickBrightness (unlit, diameter, t, major);
        const auto bright = tickBrightness (lit, diameter, t, major);
        const auto atHalf = tickBrightness (half, diameter, t, major);

        // This includes tick 0, which has to be dark at proportion 0 although its position equals
        // the value.
        EXPECT_GT (bright, dark + 40.0f) << "tick " << i;
        // At 0.5 the tick at exactly 8/16 counts as reached, so ticks 0 to 8 match the fully lit
        // knob and 9 to 16 the unlit one.
        EXPECT_NEAR (atHalf, i <= 8 ? bright : dark, 6.0f) << "tick " << i;
    }
}

// Checks both sides of the size limit, 63 and 64. The two probes, 9/20 = 0.45 and 7/16 = 0.4375,
// are only 3.4 degrees apart, about 1.6 units or 6 pixels at diameter 64. That is still wider than
// a tick, so each probe hits a tick in one layout and a gap in the other.
TEST (Knob, HasTwentyOneTicksFromSixtyFourPixels)
{
    // At full value every tick is lit: 21 ticks sit at twentieths, 17 at sixteenths.
    const auto large = knobAt (64.0f, 1.0f);
    const auto small = knobAt (63.0f, 1.0f);

    EXPECT_GT (tickBrightness (large, 64.0f, 9.0f / 20.0f, false), 150.0f);
    EXPECT_LT (tickBrightness (large, 64.0f, 7.0f / 16.0f, false), 60.0f);
    EXPECT_GT (tickBrightness (small, 63.0f, 7.0f / 16.0f, false), 150.0f);
    EXPECT_LT (tickBrightness (small, 63.0f, 9.0f / 20.0f, false), 60.0f);
}

TEST (Knob, FadesWhenDisabled)
{
    // 50 units of knob plus 10 on each side puts the centre at (35, 35). This image keeps the
    // transparent background, because over knobAt's black the alpha would read 255 whatever the
    // fade.
    const auto side = 70;
    const auto paint = [&] (float alpha)
    {
        return paintImage (side, side, [&] (juce::Graphics& g) { paintKnob (g, { 10.0f, 10.0f, 50.0f, 50.0f }, 0.3f, false, false, alpha); });
    };

    const auto enabled = paint (1.0f);
    const auto disabled = paint (0.45f);

    // The dimple at the centre is opaque in the body image.
    EXPECT_EQ (enabled.getPixelAt (35, 35).getAlpha(), 255);
    // 0.45 × 255 = 114.75, rounded to 115; the tolerance of 2 leaves room for rounding while
    // blending.
    EXPECT_NEAR (disabled.getPixelAt (35, 35).getAlpha(), 115, 2);
}

TEST (KnobImage, IsCachedPerDiameterScaleAndState)
{
    const auto& first = knobImage (40, false, 2);
    const auto& again = knobImage (40, false, 2);
    EXPECT_EQ (&first, &again);
    // Comparing juce::Image objects asks whether they share the same pixel data, not whether their
    // pixels look alike. The inequalities below therefore prove separate cache entries for the
    // hover state, the diameter and the scale.
    EXPECT_EQ (first, again);

    EXPECT_NE (knobImage (40, true, 2), first) << "hovered knobs use the active body";
    EXPECT_NE (knobImage (41, false, 2), first);
    EXPECT_NE (knobImage (40, false, 3), first);

    // Side = ⌈2 × ⌈0.36 g⌉ + g⌉ for the body diameter g = 40 × 2 in pixels.
    EXPECT_EQ (first.getWidth(), 138);
    EXPECT_EQ (first.getHeight(), 138);
}

// Equal addresses show that an out-of-range request is served by the entry of the clamped one:
// scales are held between 2 and 6, diameters between 24 and 140. Clamping has to come before the
// cache lookup for this to hold.
TEST (KnobImage, ClampsScaleAndDiameter)
{
    EXPECT_EQ (&knobImage (40, false, 1), &knobImage (40, false, 2)) << "rendered at 2× on a 1× display";
    EXPECT_EQ (&knobImage (40, false, 7), &knobImage (40, false, 6));
    EXPECT_EQ (&knobImage (10, false, 2), &knobImage (24, false, 2));
    EXPECT_EQ (&knobImage (500, true, 2), &knobImage (140, true, 2));
}

TEST (KnobImage, IsARoundBodyWithItsShadowBelow)
{
    const auto& body = knobImage (40, false, 2);
    // The image is 138 wide, so the centre is 69 and the body reaches from 29 to 109, with the
    // margin left for the shadow.
    const auto centre = body.getWidth() / 2;
    const auto radius = 40; // 40 logical pixels across at 2×

    EXPECT_EQ (body.getPixelAt (centre, centre).getAlpha(), 255);
    EXPECT_EQ (body.getPixelAt (centre, centre + radius - 2).getAlpha(), 255);
    EXPECT_EQ (body.getPixelAt (2, 2).getAlpha(), 0);

    // The drop shadow is moved down, so it shows more below the body than above it.
    const auto below = body.getPixelAt (centre, centre + radius + 10).getAlpha();
    const auto above = body.getPixelAt (centre, centre - radius - 10).getAlpha();
    EXPECT_GT (below, above + 40);
}

TEST (Knob, SwitchesToTheActiveBodyWhenHovered)
{
    const auto idle = knobAt (50.0f, 0.0f, false);
    const auto hovered = knobAt (50.0f, 0.0f, true);

    // The cap (radius 14.4 of the body's 18) is lighter on the active body; 12 above the centre is cap, not dimple.
    const auto capPixel = juce::Point<int> (static_cast<int> (35.0f * sampleScale), static_cast<int> (23.0f * sampleScale));
    EXPECT_GT (brightness (hovered.getPixelAt (capPixel.x, capPixel.y)), brightness (idle.getPixelAt (capPixel.x, capPixel.y)) + 2.0f);
}

// The track runs from x = 20 to 120, so the fill ends at f = 20 + 100 × proportion. The background
// stays transparent, which lets the tests tell painted pixels from untouched ones by their alpha.
juce::Image sliderAt (float proportion, float alpha = 1.0f)
{
    return paintImage (140, 30, [&] (juce::Graphics& g) { paintLinearSlider (g, { 20.0f, 5.0f, 100.0f, 20.0f }, proportion, false, false, alpha); });
}

TEST (LinearSlider, ThumbSitsOnTheValue)
{
    // Track centre line y = 15; the thumb body spans f − 5.25 … f + 5.25 around the fill end f.
    const auto atZero = sliderAt (0.0f);
    // At zero f is 20 and the thumb covers 14.75 to 25.25: column 16 is inside it, column 12 is
    // clear of both thumb and track.
    EXPECT_EQ (atZero.getPixelAt (16, 14).getAlpha(), 255) << "half outside the track's left edge";
    EXPECT_EQ (atZero.getPixelAt (12, 14).getAlpha(), 0);

    const auto atHalf = sliderAt (0.5f);
    // At one half f is 70, so column 70 is mostly grip, column 40 lies in the filled part and
    // column 100 beyond the thumb in the empty part.
    EXPECT_GT (brightness (atHalf.getPixelAt (70, 14)), 160.0f) << "the grip, 1.5 wide around x + 50";
    EXPECT_GT (brightness (atHalf.getPixelAt (40, 15)), 140.0f) << "the fill bar";
    EXPECT_LT (brightness (atHalf.getPixelAt (100, 15)), 15.0f) << "the empty track";
    EXPECT_EQ (atHalf.getPixelAt (100, 15).getAlpha(), 255);
}

TEST (LinearSlider, FadesWhenDisabled)
{
    EXPECT_NEAR (sliderAt (0.5f, 0.45f).getPixelAt (100, 15).getAlpha(), 115, 2);
}

TEST (LookAndFeelSliders, DrawTheSliderStylesThroughThePainters)
{
    ZolvaLookAndFeel lookAndFeel;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 10.0);
    knob.setValue (2.5, juce::dontSendNotification);
    knob.setRotaryParameters (0.0f, 1.0f, true); // ignored: every knob spans the same arc

    const auto viaLookAndFeel = paintImage (60, 60, [&] (juce::Graphics& g)
    {
        // The value 2.5 in 0 to 10 is the same 0.25 that is passed as the position. The arc angles
        // 0 and 1 differ from the painter's own arc and must leave no trace in the image.
        lookAndFeel.drawRotarySlider (g, 0, 0, 60, 60, 0.25f, 0.0f, 1.0f, knob);
    });
    // The knob's area is the 60 × 60 bounds reduced by 1 on every side.
    const auto direct = paintImage (60, 60, [] (juce::Graphics& g) { paintKnob (g, { 1.0f, 1.0f, 58.0f, 58.0f }, 0.25f, false, false, 1.0f); });
    EXPECT_TRUE (sameImages (viaLookAndFeel, direct));

    juce::Slider bpm (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    bpm.setRange (20.0, 220.0);
    bpm.setValue (70.0, juce::dontSendNotification);
    bpm.setEnabled (false);

    const auto linear = paintImage (140, 30, [&] (juce::Graphics& g)
    {
        // The slider positions are passed as zero, so the proportion has to come from the slider's
        // own value: (70 − 20) / (220 − 20) = 0.25.
        lookAndFeel.drawLinearSlider (g, 4, 2, 130, 26, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, bpm);
    });
    // The track area is inset by 6 on the left and right only: x = 4 + 6 = 10 and width = 130 − 12
    // = 118. The disabled slider is expected at alpha 0.45.
    const auto expected = paintImage (140, 30, [] (juce::Graphics& g) { paintLinearSlider (g, { 10.0f, 2.0f, 118.0f, 26.0f }, 0.25f, false, false, 0.45f); });
    EXPECT_TRUE (sameImages (linear, expected));
}

TEST (ComboBox, IsAThemeButtonWithAnArrow)
{
    ZolvaLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setSize (120, 26);

    const auto paint = [&] (bool down)
    {
        return paintImage (120, 26, [&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 120, 26, down, 0, 0, 0, 0, box); });
    };

    // The arrow's middle is at (width − 11.5, height / 2 − 0.2).
    const auto idle = paint (false);
    const auto open = paint (true);
    // For a box of 120 × 26 the middle is (108.5, 12.8), hence pixel (108, 12). The tolerance of
    // 12 per channel allows for antialiased edges.
    EXPECT_LE (colourDistance (idle.getPixelAt (108, 12), textDim), 12);
    EXPECT_LE (colourDistance (open.getPixelAt (108, 12), textPrimary), 12);
    // Column 40 is well away from the arrow, so this compares the button's fill.
    EXPECT_GT (open.getPixelAt (40, 13).getBlue(), idle.getPixelAt (40, 13).getBlue() + 10) << "accented while open";

    box.setEnabled (false);
    EXPECT_NEAR (paint (false).getPixelAt (40, 13).getAlpha(), 160, 2) << "the theme button at 0.42";
}

TEST (ComboBox, PlacesItsTextLeftOfTheArrow)
{
    ZolvaLookAndFeel lookAndFeel;
    juce::ComboBox box;
    juce::Label label;

    box.setSize (120, 26);
    lookAndFeel.positionComboBoxText (box, label);
    // The label leaves 8 on the left, 16 on the right for the arrow and 1 above and below: 120 −
    // 24 = 96 wide and 26 − 2 = 24 high.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, 96, 24));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 10.8f);
    EXPECT_FLOAT_EQ (label.getFont().getExtraKerningFactor(), 0.03f);
    EXPECT_EQ (label.getFont().getTypefaceStyle(), "Regular");

    box.setSize (20, 26);
    lookAndFeel.positionComboBoxText (box, label);
    // 20 − 24 would be negative, so the width stops at a minimum of 10.
    EXPECT_EQ (label.getWidth(), 10);
}

TEST (DocumentWindow, HasAPlainTitleBarAndNoFrame)
{
    ZolvaLookAndFeel lookAndFeel;
    juce::DocumentWindow window ("Vorn", bgWindow, juce::DocumentWindow::allButtons, false);

    // The hot pink background shows up wherever the title bar leaves a pixel unpainted. The
    // title's space starts at x = 10 and is 200 wide, so the two background samples below, at x =
    // 250 and x = 5, lie outside it.
    const auto titleBar = paintImage (300, 28, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawDocumentWindowTitleBar (window, g, 300, 28, 10, 200, nullptr, true);
    }, juce::Colours::hotpink);

    EXPECT_EQ (titleBar.getPixelAt (250, 14), bgWindow);
    EXPECT_EQ (titleBar.getPixelAt (5, 2), bgWindow);

    // Glyph shapes depend on the installed font, so the test looks for the brightest pixel in the
    // first 50 columns of the title's space instead of a fixed one. The background itself has a
    // brightness of only 28.
    auto brightest = 0.0f;

    for (int x = 10; x < 60; ++x)
        for (int y = 0; y < 28; ++y)
            brightest = std::max (brightest, brightness (titleBar.getPixelAt (x, y)));

    EXPECT_GT (brightest, 150.0f) << "the title at the left of its space";

    const auto frame = paintImage (50, 50, [&] (juce::Graphics& g) { lookAndFeel.drawResizableFrame (g, 50, 50, juce::BorderSize<int> (4)); });
    EXPECT_TRUE (isBlank (frame));
}
} // namespace
