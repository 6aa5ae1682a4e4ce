/*
 * Draws the closed combo box as a themed button with a small arrow, and places its text label
 * clear of that arrow.
 */
#include "ZolvaLookAndFeel.h"

#include "ButtonPainters.h"
#include "ThemeFont.h"
#include "ThemePalette.h"

namespace Vorn::theme
{

void ZolvaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                     int, int, int, int, juce::ComboBox& box)
{
    // The box stays lit for as long as its menu is open, not just during the click.
    const auto active = isButtonDown || box.isPopupActive();
    const auto hovered = box.isMouseOver (false);

    paintThemeButton (g, { 1.0f, 1.0f, static_cast<float> (std::max (width - 2, 0)), static_cast<float> (std::max (height - 2, 0)) },
                      active, hovered, accentBlue, 7.0f, box.isEnabled());

    const auto w = static_cast<float> (width);
    const auto middle = static_cast<float> (height) / 2.0f;
    juce::Path arrow;
    // The arrow takes the strip from 14.1 to 8.9 pixels before the right edge.
    arrow.addTriangle (w - 14.1f, middle - 1.4f, w - 8.9f, middle - 1.4f, w - 11.5f, middle + 2.2f);
    g.setColour (active || hovered ? textPrimary : textDim);
    g.fillPath (arrow);
}

void ZolvaLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends 16 pixels before the right edge, 1.9 short of the arrow, so moving one means
    // checking the other. Its width does not fall below 10.
    label.setBounds (8, 1, std::max (box.getWidth() - 24, 10), box.getHeight() - 2);
    label.setFont (themeFont (10.8f, false).withExtraKerningFactor (0.03f));
}

} // namespace Vorn::theme
