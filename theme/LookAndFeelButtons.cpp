/*
 * Draws the buttons in two passes that both pick their branch by component ID. JUCE's TextButton
 * calls drawButtonBackground first and drawButtonText after it, so icons and labels land on top of
 * the plate. An ID that is not listed gets the plain blue button with its own text. A new special
 * button therefore needs a look at both chains, and a changed ID must be changed in both, or the
 * button falls back to the plain style in one of them.
 */
#include "ZolvaLookAndFeel.h"

#include "ButtonPainters.h"
#include "ThemeFont.h"
#include "ThemePalette.h"

namespace Vorn::theme
{
namespace
{
bool isDishIconButton (const juce::String& id)
{
    // The record button is left out although it can have a dish too, because its background
    // changes with its toggle state.
    return id == "play_dish_btn" || id == "settings_btn" || id == "reroll_pattern_btn";
}

juce::Font kernedFont (float height, bool bold, float kerning)
{
    return themeFont (height, bold).withExtraKerningFactor (kerning);
}

juce::Rectangle<float> centredSquare (juce::Rectangle<float> bounds, float side)
{
    // A side larger than the bounds still stays centred and sticks out equally on both sides.
    return { bounds.getX() + (bounds.getWidth() - side) * 0.5f, bounds.getY() + (bounds.getHeight() - side) * 0.5f,
             side, side };
}

juce::Rectangle<float> circleAround (float cx, float cy, float diameter)
{
    return { cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter };
}

void paintDownloadIcon (juce::Graphics& g, float left, float top, juce::Colour colour)
{
    // The strokes lie in a 10 by 10 box at (left, top). With half the line width added they span
    // 0.8 to 9.2 across and 0.3 to 9.5 down, so the box's centre is close to the icon's.
    const auto x = left + 5.0f;
    juce::Path icon;
    icon.startNewSubPath (x, top + 1.0f);
    icon.lineTo (x, top + 6.8f);
    icon.startNewSubPath (x - 2.8f, top + 4.4f);
    icon.lineTo (x, top + 7.0f);
    icon.lineTo (x + 2.8f, top + 4.4f);
    icon.startNewSubPath (left + 1.5f, top + 8.8f);
    icon.lineTo (left + 8.5f, top + 8.8f);

    g.setColour (colour);
    g.strokePath (icon, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void ZolvaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    const auto id = button.getComponentID();
    // The plate stays one pixel inside the component, which leaves room for its antialiased edge;
    // dishes are pulled in by another half pixel.
    const auto b = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto toggled = button.getToggleState();
    const auto enabled = button.isEnabled();

    if (isDishIconButton (id))
        paintDishButton (g, b.reduced (0.5f), toggled || down, highlighted);
    else if (id == "rec_dish_btn" && toggled)
        paintThemeButton (g, b, true, highlighted, recordRed, 13.0f, enabled);
    else if (id == "rec_dish_btn")
        paintDishButton (g, b.reduced (0.5f), false, highlighted);
    else if (id == "clear_rec_btn")
        paintThemeButton (g, b, down, highlighted, recordRed, 5.5f, enabled);
    else if (id == "generate_btn")
    {
        // The active argument is fixed to true, so this button looks lit at rest, and a press
        // shows through the highlight argument instead.
        paintThemeButton (g, b, true, highlighted || down, accentBlue, 8.0f, enabled);
        // Drawn after the plate, since the plate would cover this extra outline.
        g.setColour (accentLight.withAlpha (highlighted ? 0.55f : 0.34f));
        g.drawRoundedRectangle (b.reduced (0.5f), 8.0f, 0.95f);
    }
    else if (id == "mutate_btn")
        paintThemeButton (g, b, down, highlighted, accentPale, 8.0f, enabled);
    else
        paintThemeButton (g, b, toggled || down, highlighted, accentBlue, 7.0f, enabled);
}

void ZolvaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto id = button.getComponentID();
    const auto bounds = button.getLocalBounds().toFloat();
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto cx = x + w * 0.5f;
    const auto cy = y + h * 0.5f;
    const auto toggled = button.getToggleState();
    const auto white = juce::Colours::white;

    if (id == "play_dish_btn")
    {
        if (toggled)
        {
            // The faint larger square goes first and forms a glow of 1.3 pixels around the solid
            // one.
            g.setColour (white.withAlpha (0.24f));
            g.fillRoundedRectangle ({ cx - 5.2f, cy - 5.2f, 10.4f, 10.4f }, 2.2f);
            g.setColour (white);
            g.fillRoundedRectangle ({ cx - 3.9f, cy - 3.9f, 7.8f, 7.8f }, 1.4f);
        }
        else
        {
            juce::Path triangle;
            // The corners reach from cx - 3.1 to cx + 5.5, but their average is cx - 0.23, so the
            // triangle looks centred although its box sits to the right.
            triangle.addTriangle (cx - 3.1f, cy - 4.7f, cx - 3.1f, cy + 4.7f, cx + 5.5f, cy);
            g.setColour (highlighted ? textPrimary : textSecondary);
            g.fillPath (triangle);
        }
    }
    else if (id == "rec_dish_btn")
    {
        if (toggled)
        {
            // While toggled, the dot moves to the left to make room for the text. Its glow ends at
            // x + 16.2 and the text starts at x + 20, with 3 pixels kept free at the right end.
            g.setColour (recordRed.withAlpha (0.32f));
            g.fillEllipse (circleAround (x + 11.0f, cy, 10.4f));
            g.setColour (recordRed);
            g.fillEllipse (circleAround (x + 11.0f, cy, 6.6f));
            g.setColour (textPrimary);
            g.setFont (kernedFont (9.8f, true, 0.04f));
            g.drawText (button.getButtonText(),
                        juce::Rectangle<int> (static_cast<int> (x + 20.0f), static_cast<int> (y),
                                              static_cast<int> (w - 23.0f), static_cast<int> (h)),
                        juce::Justification::centredLeft, false);
        }
        else
        {
            // Without the toggle the button's text is not drawn at all, just a centred dot.
            g.setColour (recordRed.withAlpha (highlighted ? 1.0f : 0.8f));
            g.fillEllipse (circleAround (cx, cy, 7.4f));
        }
    }
    else if (id == "clear_rec_btn")
    {
        g.setColour (highlighted ? textPrimary : recordRed.brighter (0.25f));
        g.setFont (kernedFont (8.2f, true, 0.08f));
        g.drawText ("CLEAR", bounds, juce::Justification::centred, false);
    }
    else if (id == "settings_btn")
    {
        // JUCE reports a held button as highlighted too, so the press is tested first; in the
        // other order its colour would not appear.
        paintGearIcon (g, centredSquare (bounds, 15.0f), down ? accentLight : highlighted ? textPrimary : textDim);
    }
    else if (id == "reroll_pattern_btn")
    {
        paintDiceIcon (g, centredSquare (bounds, 13.0f), down ? accentLight : highlighted ? textPrimary : textSecondary);
    }
    else if (id == "generate_btn")
    {
        paintDiceIcon (g, { x + 13.0f, cy - 6.5f, 13.0f, 13.0f }, accentLight.brighter (0.25f));
        g.setColour (button.isEnabled() ? white : textFaint);
        g.setFont (kernedFont (10.6f, true, 0.11f));
        // The label is centred in what remains to the right of x + 22, not in the whole button: at
        // width 120 its middle is at x + 71. The limit at zero avoids a negative width on very
        // narrow buttons.
        g.drawText ("GENERATE", juce::Rectangle<float> (x + 22.0f, y, std::max (w - 22.0f, 0.0f), h),
                    juce::Justification::centred, false);
    }
    else if (id == "export_btn")
    {
        const auto colour = highlighted ? textPrimary : textSecondary;
        // The icon's lines cover about x + 11.3 to x + 19.7, and the label is centred in the space
        // from x + 17 on.
        paintDownloadIcon (g, x + 10.5f, cy - 5.0f, colour);
        g.setColour (colour);
        g.setFont (kernedFont (9.8f, false, 0.09f));
        g.drawText ("EXPORT", juce::Rectangle<float> (x + 17.0f, y, std::max (w - 17.0f, 0.0f), h),
                    juce::Justification::centred, false);
    }
    else
    {
        const auto isMutate = id == "mutate_btn";
        // The first match wins, so a disabled button stays faint even while it is toggled.
        g.setColour (! button.isEnabled() ? textFaint
                     : (toggled || down)  ? white
                     : highlighted        ? textPrimary
                                          : textSecondary);
        g.setFont (kernedFont (isMutate ? 10.4f : 10.0f, toggled || isMutate, 0.09f));
        g.drawText (button.getButtonText(), bounds, juce::Justification::centred, false);
    }
}

} // namespace Vorn::theme
