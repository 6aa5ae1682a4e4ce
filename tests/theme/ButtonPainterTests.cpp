/*
 * Checks how buttons are painted by comparing images and sampling pixels. A ButtonState describes
 * one button; backgroundOf and textOf turn it into a real TextButton and have ZolvaLookAndFeel
 * draw just that layer, while painted runs a painter directly on an image of the same size.
 * Comparing the two shows which painter and arguments the look-and-feel picked. The remaining
 * tests check the painters' own geometry, colours and opacity at chosen points, which are tied to
 * the 90 × 30 button or to the image size given in the test.
 */
#include "ButtonPainters.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"
#include "ZolvaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;

// Several tests sample pixel (45, 15), the middle of a 90 × 30 button, and others use fixed
// offsets from the edges, so a change of size means working those points out again.
constexpr int buttonWidth = 90;
constexpr int buttonHeight = 30;

// Toggled and enabled are set on the button itself, whereas highlighted and down are handed to the
// drawing call, so hover and press can be tested without a mouse.
struct ButtonState
{
    // Not explicit, so a braced list inside a Case can build it. The four flags are all bool and
    // go in the order toggled, highlighted, down, enabled; the compiler will not notice two of
    // them swapped.
    ButtonState (juce::String componentId, bool isToggled = false, bool isHighlighted = false, bool isDown = false,
                 bool isEnabled = true, juce::String buttonText = "Text")
        : id (componentId), toggled (isToggled), highlighted (isHighlighted), down (isDown), enabled (isEnabled), text (buttonText)
    {
    }

    juce::String id;
    bool toggled, highlighted, down, enabled;
    juce::String text;
};

juce::Image backgroundOf (const ButtonState& state)
{
    ZolvaLookAndFeel lookAndFeel;
    juce::TextButton button (state.text);
    button.setComponentID (state.id);
    button.setSize (buttonWidth, buttonHeight);
    button.setToggleState (state.toggled, juce::dontSendNotification);
    button.setEnabled (state.enabled);

    return paintImage (buttonWidth, buttonHeight, [&] (juce::Graphics& g)
    {
        // Hot pink is the background colour argument, and the expected images are painted without
        // it, so a background that let it through would fail the comparison.
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::hotpink, state.highlighted, state.down);
    });
}

// Same button as in backgroundOf, but only the text or icon layer is drawn, so a pixel with zero
// alpha means that this layer left it untouched.
juce::Image textOf (const ButtonState& state)
{
    ZolvaLookAndFeel lookAndFeel;
    juce::TextButton button (state.text);
    button.setComponentID (state.id);
    button.setSize (buttonWidth, buttonHeight);
    button.setToggleState (state.toggled, juce::dontSendNotification);
    button.setEnabled (state.enabled);

    return paintImage (buttonWidth, buttonHeight, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawButtonText (g, button, state.highlighted, state.down);
    });
}

juce::Image painted (const std::function<void (juce::Graphics&)>& paint)
{
    return paintImage (buttonWidth, buttonHeight, paint);
}

// The rectangle (1, 1, 88, 28). It has to match the inset the look-and-feel applies before calling
// a painter, or the image comparisons fail at the edges.
const auto innerBounds = juce::Rectangle<float> (0.0f, 0.0f, buttonWidth, buttonHeight).reduced (1.0f);

// Each row pairs a button state with the direct painter call that must give the same image.
TEST (ButtonBackground, IsChosenByComponentId)
{
    struct Case
    {
        ButtonState state;
        std::function<void (juce::Graphics&)> expected;
    };

    // These helpers return a painter to be run later, so the closures copy their arguments: by
    // then the helper's parameters are gone.
    const auto dish = [] (bool active, bool hovered)
    {
        return [=] (juce::Graphics& g) { paintDishButton (g, innerBounds.reduced (0.5f), active, hovered); };
    };
    const auto themed = [] (bool accented, bool hovered, juce::Colour accent, float corner, bool enabled = true)
    {
        return [=] (juce::Graphics& g) { paintThemeButton (g, innerBounds, accented, hovered, accent, corner, enabled); };
    };
    // The body is accented even at rest, with a light ring on top. Hover and glow are separate
    // because they follow different flags: a button that is down but not highlighted gets the
    // hovered body and still the 0.34 ring, while a highlighted one gets the 0.55 ring, even when
    // disabled.
    const auto generate = [] (bool hovered, bool glowBright, bool enabled)
    {
        return [=] (juce::Graphics& g)
        {
            paintThemeButton (g, innerBounds, true, hovered, accentBlue, 8.0f, enabled);
            g.setColour (accentLight.withAlpha (glowBright ? 0.55f : 0.34f));
            g.drawRoundedRectangle (innerBounds.reduced (0.5f), 8.0f, 0.95f);
        };
    };

    // The rows also pin down exceptions. A set toggle accents export_btn but leaves mutate_btn
    // plain, and a press without highlight makes a dish active but not hovered. Empty and unknown
    // ids take the default blue style with corner 7; so does "Generate_btn", because ids are
    // matched with case.
    const Case cases[] = {
        { { "play_dish_btn" }, dish (false, false) },
        { { "play_dish_btn", true }, dish (true, false) },
        { { "settings_btn", false, true, true }, dish (true, true) },
        { { "reroll_pattern_btn", false, false, true }, dish (true, false) },
        { { "rec_dish_btn", true, true }, themed (true, true, recordRed, 13.0f) },
        { { "rec_dish_btn", false, true, true }, dish (false, true) }, // never active while off, even when down
        { { "clear_rec_btn", false, false, true }, themed (true, false, recordRed, 5.5f) },
        { { "clear_rec_btn" }, themed (false, false, recordRed, 5.5f) },
        { { "generate_btn" }, generate (false, false, true) },
        { { "generate_btn", false, false, true }, generate (true, false, true) },
        { { "generate_btn", false, true, false, false }, generate (true, true, false) },
        { { "mutate_btn", false, true, true }, themed (true, true, accentPale, 8.0f) },
        { { "mutate_btn", true }, themed (false, false, accentPale, 8.0f) },
        { { "export_btn", true }, themed (true, false, accentBlue, 7.0f) },
        { { "" }, themed (false, false, accentBlue, 7.0f) },
        { { "unknown_btn", false, false, true }, themed (true, false, accentBlue, 7.0f) },
        { { "Generate_btn", true, true, false, false }, themed (true, true, accentBlue, 7.0f, false) },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (sameImages (backgroundOf (c.state), painted (c.expected)))
            << "\"" << c.state.id << "\" toggled " << c.state.toggled << " highlighted " << c.state.highlighted
            << " down " << c.state.down << " enabled " << c.state.enabled;
}

TEST (ThemeButton, StandsInBlueForNearWhiteAccents)
{
    // Accented and hovered are both on so that the accent reaches the image; the two unequal
    // comparisons below prove that it does, and that the blue replaces only some accents.
    const auto withAccent = [] (juce::Colour accent)
    {
        return painted ([=] (juce::Graphics& g) { paintThemeButton (g, innerBounds, true, true, accent, 7.0f, true); });
    };

    const auto blue = withAccent (accentBlue);
    EXPECT_TRUE (sameImages (withAccent (textPrimary), blue));
    EXPECT_TRUE (sameImages (withAccent (textNearWhite), blue));
    EXPECT_FALSE (sameImages (withAccent (accentPale), blue));
    EXPECT_FALSE (sameImages (withAccent (recordRed), blue));
}

TEST (ThemeButton, FadesWhenDisabled)
{
    const auto enabled = painted ([] (juce::Graphics& g) { paintThemeButton (g, innerBounds, false, false, accentBlue, 7.0f, true); });
    const auto disabled = painted ([] (juce::Graphics& g) { paintThemeButton (g, innerBounds, false, false, accentBlue, 7.0f, false); });

    // The enabled button must be fully opaque here. For the disabled one the formula below gives
    // about 0.627, and 0.627 × 255 is 160.
    EXPECT_EQ (enabled.getPixelAt (45, 15).getAlpha(), 255);
    // The body at 0.42 over the shadow rim at 0xd8 × 0.42: 1 − (1 − 0.42) × (1 − 0.357).
    EXPECT_NEAR (disabled.getPixelAt (45, 15).getAlpha(), 160, 2);
}

TEST (ThemeButton, AccentTintsTheBody)
{
    const auto plain = painted ([] (juce::Graphics& g) { paintThemeButton (g, innerBounds, false, false, recordRed, 7.0f, true); });
    const auto accented = painted ([] (juce::Graphics& g) { paintThemeButton (g, innerBounds, true, false, recordRed, 7.0f, true); });

    // The tint is stronger at the top (16 % red) than at the bottom (10 %). Pixel row 15 has its
    // centre at 15.5, so it lies (15.5 − 1) / 28, about 0.52, of the way down the gradient.
    const auto top = juce::Colour (0xff212227u).interpolatedWith (recordRed, 0.16f);
    const auto bottom = juce::Colour (0xff18181cu).interpolatedWith (recordRed, 0.10f);
    const auto middle = top.interpolatedWith (bottom, (15.5f - innerBounds.getY()) / innerBounds.getHeight());

    EXPECT_LE (colourDistance (accented.getPixelAt (45, 15), middle), 1);
    // The plain button gets the same red accent with accented off, so the difference comes from
    // the flag and not from the colour passed in.
    EXPECT_GT (accented.getPixelAt (45, 15).getRed(), plain.getPixelAt (45, 15).getRed() + 20);
}

TEST (DishButton, IsACircleOfTheShorterSide)
{
    const auto image = paintImage (40, 60, [] (juce::Graphics& g) { paintDishButton (g, { 10.0f, 10.0f, 20.0f, 40.0f }, false, false); });

    // The dish is the square (10, 20, 20, 20); its bezel reaches 1.2 beyond it.
    EXPECT_EQ (image.getPixelAt (20, 30).getAlpha(), 255);
    // Rows 14 and 46 are inside the bounds given, which run from 10 to 50, but beyond the bezel,
    // which ends at 18.8 and 41.2. A dish stretched to the full height would colour them. Row 19
    // below falls within the bezel.
    EXPECT_EQ (image.getPixelAt (20, 14).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 46).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (20, 19).getAlpha(), 0);
}

// The empty bounds sit in the middle of the image, so a rim, shadow or stroke that reached out
// from them would leave visible pixels.
TEST (ButtonPainters, DrawNothingForZeroSizedBounds)
{
    const auto image = paintImage (20, 20, [] (juce::Graphics& g)
    {
        paintDishButton (g, { 10.0f, 10.0f, 0.0f, 0.0f }, true, true);
        paintThemeButton (g, { 10.0f, 10.0f, 0.0f, 0.0f }, true, true, accentBlue, 7.0f, true);
        paintDiceIcon (g, { 10.0f, 10.0f, 0.0f, 0.0f }, juce::Colours::white);
        paintGearIcon (g, { 10.0f, 10.0f, 0.0f, 0.0f }, juce::Colours::white);
    });

    EXPECT_TRUE (isBlank (image));
}

TEST (DiceIcon, ShowsFivePipsInsideItsFace)
{
    // 20 × 20 area: face (1, 1, 18, 18), pips of radius 1.53 at 4.86 from the face's edges.
    const auto image = paintImage (20, 20, [] (juce::Graphics& g) { paintDiceIcon (g, { 0.0f, 0.0f, 20.0f, 20.0f }, juce::Colours::white); });

    // The outer pips are centred at 1 + 4.86 = 5.86 and 19 − 4.86 = 14.14, so pixels 5 and 14 lie
    // well inside them.
    for (const auto& pip : { juce::Point<int> (5, 5), juce::Point<int> (14, 5), juce::Point<int> (10, 10),
                             juce::Point<int> (5, 14), juce::Point<int> (14, 14) })
        EXPECT_GT (image.getPixelAt (pip.x, pip.y).getAlpha(), 200) << pip.x << ", " << pip.y;

    // Top middle and left middle are where a six would have its extra pips, one for each way of
    // turning it.
    EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0) << "no six face";
    EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (10, 1).getAlpha(), 100) << "the face's outline";
}

TEST (GearIcon, HasEightTeethAroundAHub)
{
    // Sampled at 4× so the 1.35 strokes cover whole pixels.
    const auto image = paintImage (30, 30, [] (juce::Graphics& g) { paintGearIcon (g, { 0.0f, 0.0f, 30.0f, 30.0f }, juce::Colours::white); },
                                   juce::Colours::transparentBlack, 4.0f);
    // The gear's outer radius, 13.2; the radii below are fractions of it.
    const auto outer = 0.44f * 30.0f;
    // Reads the alpha at a polar position around the centre (15, 15), multiplied by 4 to match the
    // image's scale. Y grows downwards, so angles increase clockwise.
    const auto at = [&] (float radius, float angle)
    {
        return image.getPixelAt (juce::roundToInt ((15.0f + radius * std::cos (angle)) * 4.0f),
                                 juce::roundToInt ((15.0f + radius * std::sin (angle)) * 4.0f)).getAlpha();
    };

    // The hub is a ring: there is ink at radius 4.5 and none at 2.2.
    EXPECT_GT (at (0.34f * outer, 1.0f), 200) << "hub";
    EXPECT_EQ (at (0.17f * outer, 1.0f), 0) << "open centre";

    for (int tooth = 0; tooth < 8; ++tooth)
    {
        // Teeth repeat every eighth of a turn. Tooth 0 has its middle at −0.2 + 0.098, about −0.1
        // radians, and the gap after it lies half a step further, at about 0.29. At the outer
        // radius only the tooth may have ink; in the gap the outline drops to 0.74 of it.
        const auto toothMiddle = static_cast<float> (tooth) * juce::MathConstants<float>::twoPi / 8.0f - 0.2f
                               + juce::MathConstants<float>::twoPi / 64.0f;
        const auto gapMiddle = toothMiddle + juce::MathConstants<float>::twoPi / 16.0f;
        EXPECT_GT (at (outer, toothMiddle), 200) << "tooth " << tooth;
        EXPECT_EQ (at (outer, gapMiddle), 0) << "gap " << tooth;
        EXPECT_GT (at (0.74f * outer, gapMiddle), 200) << "gap floor " << tooth;
    }
}

TEST (ButtonText, PlayDishShowsPlayOrStop)
{
    const auto play = textOf ({ "play_dish_btn" });
    const auto playHovered = textOf ({ "play_dish_btn", false, true });
    const auto stop = textOf ({ "play_dish_btn", true });

    EXPECT_EQ (play.getPixelAt (45, 15), textSecondary);
    EXPECT_EQ (playHovered.getPixelAt (45, 15), textPrimary);
    EXPECT_EQ (stop.getPixelAt (45, 15), juce::Colours::white);
    // Pixel (49, 11) tells the two shapes apart: up and right of the centre, it misses the
    // narrowing triangle but is reached by the stop sign.
    EXPECT_EQ (play.getPixelAt (49, 11).getAlpha(), 0) << "outside the triangle";
    EXPECT_GT (stop.getPixelAt (49, 11).getAlpha(), 0) << "the stop square's halo";
}

TEST (ButtonText, RecordDishShowsADotAndItsText)
{
    const auto recording = textOf ({ "rec_dish_btn", true, false, false, true, "REC 0:03" });
    const auto empty = textOf ({ "rec_dish_btn", true, false, false, true, "" });
    const auto idle = textOf ({ "rec_dish_btn" });

    // While recording, the dot moves to the left to make room for the text, and it stays there
    // when the text is empty. Idle, it is in the middle and slightly transparent.
    EXPECT_EQ (recording.getPixelAt (11, 15), recordRed);
    EXPECT_EQ (empty.getPixelAt (11, 15), recordRed);
    EXPECT_LE (colourDistance (idle.getPixelAt (45, 15), recordRed.withAlpha (0.8f)), 2); // premultiplied rounding
    EXPECT_EQ (idle.getPixelAt (11, 15).getAlpha(), 0);

    // Starts at x = 20 to leave out the dot around x = 11, so what remains is text alone.
    const auto textArea = juce::Rectangle<int> (20, 0, buttonWidth - 20, buttonHeight);
    EXPECT_FALSE (isBlank (recording.getClippedImage (textArea)));
    EXPECT_TRUE (isBlank (empty.getClippedImage (textArea)));
}

// The most opaque pixel of an image: where a stroke or glyph covers a whole pixel, its colour shows undiluted.
juce::Colour brightestPixel (const juce::Image& image)
{
    // Transparent black is also the result for a blank image. The strict comparison keeps the
    // first of equally opaque pixels, row by row from the top.
    juce::Colour best = juce::Colours::transparentBlack;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                best = c;

    return best;
}

TEST (ButtonText, GenerateLabelIsFaintWhenDisabled)
{
    const auto labelArea = juce::Rectangle<int> (30, 0, 60, buttonHeight); // right of the die icon
    const auto enabled = textOf ({ "generate_btn" }).getClippedImage (labelArea);
    const auto disabled = textOf ({ "generate_btn", false, false, false, false }).getClippedImage (labelArea);

    // Setting alpha to 1 compares colour alone, since thin glyphs may not cover a whole pixel. A
    // missing label would turn into opaque black here and fail against white.
    EXPECT_LE (colourDistance (brightestPixel (enabled).withAlpha (1.0f), juce::Colours::white), 2);
    EXPECT_LE (colourDistance (brightestPixel (disabled).withAlpha (1.0f), textFaint), 2);
}

TEST (ButtonText, DefaultButtonsShowTheirOwnText)
{
    struct Case { ButtonState state; juce::Colour colour; };
    // The rows fix the precedence: disabled wins over toggled and highlighted, and toggled or down
    // wins over highlighted. The last row shows that mutate_btn has the default text colour.
    const Case cases[] = {
        { { "any_btn" }, textSecondary },
        { { "any_btn", false, true }, textPrimary },
        { { "any_btn", false, true, true }, juce::Colours::white },
        { { "any_btn", true }, juce::Colours::white },
        { { "any_btn", true, true, false, false }, textFaint },
        { { "mutate_btn" }, textSecondary },
    };

    for (const auto& c : cases)
    {
        const auto image = textOf (c.state);
        EXPECT_FALSE (isBlank (image));
        EXPECT_LE (colourDistance (brightestPixel (image).withAlpha (1.0f), c.colour), 3) << c.state.id;
    }

    // Empty text must leave the layer blank, so these buttons have no icon or other decoration of
    // their own.
    EXPECT_TRUE (isBlank (textOf ({ "any_btn", false, false, false, true, "" })));
}

TEST (ButtonText, FixedLabelsIgnoreTheButtonText)
{
    // Two different texts must give one and the same image. Each literal becomes a juce::String
    // here, hence the copy in the loop.
    for (const juce::String id : { "clear_rec_btn", "generate_btn", "export_btn" })
        EXPECT_TRUE (sameImages (textOf ({ id, false, false, false, true, "one" }), textOf ({ id, false, false, false, true, "other" }))) << id;

    // The control case: on a button that does show its text, "one" and "other" give different
    // images.
    EXPECT_FALSE (sameImages (textOf ({ "mutate_btn", false, false, false, true, "one" }), textOf ({ "mutate_btn", false, false, false, true, "other" })));
}

TEST (ButtonText, IconButtonsLightUpWhenPressed)
{
    struct Case { juce::String id; juce::Colour idle, hovered, down; };
    const Case cases[] = {
        { "settings_btn", textDim, textPrimary, accentLight },
        { "reroll_pattern_btn", textSecondary, textPrimary, accentLight },
    };

    for (const auto& c : cases)
    {
        EXPECT_LE (colourDistance (brightestPixel (textOf ({ c.id })).withAlpha (1.0f), c.idle), 3) << c.id;
        EXPECT_LE (colourDistance (brightestPixel (textOf ({ c.id, false, true })).withAlpha (1.0f), c.hovered), 3) << c.id;
        // Highlighted is on as well, as it is for a button pressed under the mouse, so the pressed
        // colour has to win over the hover colour.
        EXPECT_LE (colourDistance (brightestPixel (textOf ({ c.id, false, true, true })).withAlpha (1.0f), c.down), 3) << c.id;
    }
}
} // namespace
