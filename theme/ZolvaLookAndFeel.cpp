/*
 * Sets up the look-and-feel's colours from the palette. The constructor first installs a colour
 * scheme, which gives defaults to the widgets, and then overrides single colour ids; components
 * that set no colour of their own look these up when they paint.
 */
#include "ZolvaLookAndFeel.h"

#include "ThemePalette.h"

namespace Vorn::theme
{

ZolvaLookAndFeel::ZolvaLookAndFeel()
{
    // The order is fixed by JUCE: window, widget and menu background, outline, default text,
    // default fill, highlighted text, highlighted fill, menu text.
    setColourScheme ({ bgWindow, bgWidget, bgWidget, outline, textPrimary,
                       fillDefault, textPrimary, accentBlue, textSecondary });

    // Set after the scheme, which resets every colour derived from it.
    setColour (juce::ResizableWindow::backgroundColourId, bgWindow);
    setColour (juce::DocumentWindow::textColourId, textPrimary);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000u)); // the card is painted instead
    setColour (juce::PopupMenu::textColourId, textSecondary);
    setColour (juce::PopupMenu::headerTextColourId, textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, bgMenuHighlight);
    setColour (juce::PopupMenu::highlightedTextColourId, textPrimary);
    setColour (juce::AlertWindow::backgroundColourId, bgWidget);
    setColour (juce::AlertWindow::textColourId, textSecondary);
    setColour (juce::AlertWindow::outlineColourId, outlineStrong);
    // Lists and text editors share the darkest background, the same tone as the top of a painted
    // well.
    setColour (juce::ListBox::backgroundColourId, bgWell);
    setColour (juce::ListBox::outlineColourId, outline);
    setColour (juce::TextEditor::backgroundColourId, bgWell);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::TextEditor::textColourId, textPrimary);
    setColour (juce::Label::textColourId, textPrimary);
    setColour (juce::ToggleButton::textColourId, textPrimary);
    setColour (juce::ToggleButton::tickColourId, accentLight);
    setColour (juce::ToggleButton::tickDisabledColourId, textFaint);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff151519u));
    setColour (juce::ComboBox::textColourId, textPrimary);
    setColour (juce::ComboBox::outlineColourId, outline);
    // Buttons differ between off and on in their background alone; both states use the same text
    // colour.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff23242au));
    setColour (juce::TextButton::buttonOnColourId, bgButtonOn);
    setColour (juce::TextButton::textColourOffId, textPrimary);
    setColour (juce::TextButton::textColourOnId, textPrimary);
    setColour (juce::Slider::textBoxTextColourId, textSecondary);
    // Fully transparent background and outline leave only the slider's value text visible over
    // whatever lies behind it.
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000u));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000u));
}

// Defaulted out of line, so the destructor's code is generated in this file.
ZolvaLookAndFeel::~ZolvaLookAndFeel() = default;

} // namespace Vorn::theme
