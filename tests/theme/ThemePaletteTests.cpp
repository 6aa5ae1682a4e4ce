/*
 * Pins the theme's colours, its look-and-feel colour ids and its font to fixed values. Expected
 * colours are mostly written out as ARGB numbers, so changing a palette entry on purpose means
 * changing it here too, once in the palette table and again for each colour id that uses it. Two
 * colours are also copied into globals before the tests start, to show that the palette can be
 * used by other static initialisers. The remaining tests build a ZolvaLookAndFeel of their own and
 * share no state.
 */
#include "ThemeFont.h"
#include "ThemePalette.h"
#include "ZolvaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn::theme;

// Copied during this file's static initialisation: the palette must already be built.
const juce::Colour windowColourAtStaticInit = bgWindow;
const juce::Colour toplineColourAtStaticInit = laneTopline;

TEST (ThemePalette, HoldsTheFixedColours)
{
    const std::pair<juce::Colour, juce::uint32> palette[] = {
        { bgWindow, 0xff1b1b1e },      { bgInset, 0xff141417 },     { bgWell, 0xff0a0a0d },
        { bgWidget, 0xff1e1e22 },      { fillDefault, 0xff222227 }, { fillPanelDark, 0xff19191d },
        { bgMenuHighlight, 0xff28282e }, { outlineStrong, 0xff383940 }, { outline, 0xff292a30 },
        { textPrimary, 0xfff3f3f6 },   { textSecondary, 0xffd2d3da }, { textDim, 0xff8a8c95 },
        { textFaint, 0xff52545d },     { textNearWhite, 0xffededfa }, { bgButtonOn, 0xff222732 },
        { accentLight, 0xff76a6f5 },   { accentPale, 0xffd8e2f0 },  { accentBlue, 0xff4d82e0 },
        { recordRed, 0xffe54854 },     { laneChords, 0xff8bb2f2 },  { laneBass, 0xff6fbfa6 },
        { laneTopline, 0xffdcc08e },
    };

    // Counts the rows of the table above, so a row lost while editing it makes the test fail.
    // Adjust the number when adding a colour.
    EXPECT_EQ (std::size (palette), 22u);

    for (const auto& [colour, argb] : palette)
    {
        EXPECT_EQ (colour.getARGB(), argb);
        // Each palette colour has full alpha; transparent looks have to be made from them at the
        // point of use.
        EXPECT_TRUE (colour.isOpaque());
    }
}

// The order in which globals of different source files are initialised is not fixed. A palette
// colour constructed at run time could still be zero when the globals above copy it, and the
// copies would keep that zero although the palette itself reads correctly by now. The test
// therefore checks the copies.
TEST (ThemePalette, IsValidDuringStaticInitialisation)
{
    EXPECT_EQ (windowColourAtStaticInit.getARGB(), 0xff1b1b1eu);
    EXPECT_EQ (toplineColourAtStaticInit.getARGB(), 0xffdcc08eu);
}

TEST (ZolvaLookAndFeel, SetsTheColourIdsOverTheScheme)
{
    ZolvaLookAndFeel lookAndFeel;

    // Rows with 0x00000000 require a fully transparent colour, which leaves the menu and slider
    // text box backgrounds undrawn. The combo box background 0xff151519 and the text button colour
    // 0xff23242a do not appear in the palette table, so they have to be kept in step by hand.
    const std::pair<int, juce::uint32> colours[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff1b1b1e },
        { juce::DocumentWindow::textColourId, 0xfff3f3f6 },
        { juce::PopupMenu::backgroundColourId, 0x00000000 },
        { juce::PopupMenu::textColourId, 0xffd2d3da },
        { juce::PopupMenu::headerTextColourId, 0xff8a8c95 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff28282e },
        { juce::PopupMenu::highlightedTextColourId, 0xfff3f3f6 },
        { juce::AlertWindow::backgroundColourId, 0xff1e1e22 },
        { juce::AlertWindow::textColourId, 0xffd2d3da },
        { juce::AlertWindow::outlineColourId, 0xff383940 },
        { juce::ListBox::backgroundColourId, 0xff0a0a0d },
        { juce::ListBox::outlineColourId, 0xff292a30 },
        { juce::TextEditor::backgroundColourId, 0xff0a0a0d },
        { juce::TextEditor::outlineColourId, 0xff292a30 },
        { juce::TextEditor::textColourId, 0xfff3f3f6 },
        { juce::Label::textColourId, 0xfff3f3f6 },
        { juce::ToggleButton::textColourId, 0xfff3f3f6 },
        { juce::ToggleButton::tickColourId, 0xff76a6f5 },
        { juce::ToggleButton::tickDisabledColourId, 0xff52545d },
        { juce::ComboBox::backgroundColourId, 0xff151519 },
        { juce::ComboBox::textColourId, 0xfff3f3f6 },
        { juce::ComboBox::outlineColourId, 0xff292a30 },
        { juce::TextButton::buttonColourId, 0xff23242a },
        { juce::TextButton::buttonOnColourId, 0xff222732 },
        { juce::TextButton::textColourOffId, 0xfff3f3f6 },
        { juce::TextButton::textColourOnId, 0xfff3f3f6 },
        { juce::Slider::textBoxTextColourId, 0xffd2d3da },
        { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
    };

    // A failure prints the id in hexadecimal, the form in which JUCE's headers define colour ids,
    // so it can be searched for there.
    for (const auto& [id, argb] : colours)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id 0x" << std::hex << id;
}

TEST (ZolvaLookAndFeel, InstallsTheDarkScheme)
{
    ZolvaLookAndFeel lookAndFeel;
    auto& scheme = lookAndFeel.getCurrentColourScheme();
    using Ui = juce::LookAndFeel_V4::ColourScheme;

    // Checks all nine slots of the V4 scheme. Some palette colours fill two of them: widgets and
    // menus share bgWidget, normal and highlighted text share textPrimary.
    EXPECT_EQ (scheme.getUIColour (Ui::windowBackground), bgWindow);
    EXPECT_EQ (scheme.getUIColour (Ui::widgetBackground), bgWidget);
    EXPECT_EQ (scheme.getUIColour (Ui::menuBackground), bgWidget);
    EXPECT_EQ (scheme.getUIColour (Ui::outline), outline);
    EXPECT_EQ (scheme.getUIColour (Ui::defaultText), textPrimary);
    EXPECT_EQ (scheme.getUIColour (Ui::defaultFill), fillDefault);
    EXPECT_EQ (scheme.getUIColour (Ui::highlightedText), textPrimary);
    EXPECT_EQ (scheme.getUIColour (Ui::highlightedFill), accentBlue);
    EXPECT_EQ (scheme.getUIColour (Ui::menuText), textSecondary);

    // An id the table leaves alone keeps what LookAndFeel_V4 derives from the scheme.
    juce::LookAndFeel_V4 reference (scheme);
    // The reference is built from the same scheme, so these expectations follow a change of scheme
    // and need no colour numbers of their own.
    EXPECT_EQ (lookAndFeel.findColour (juce::ScrollBar::thumbColourId), reference.findColour (juce::ScrollBar::thumbColourId));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId), reference.findColour (juce::Slider::thumbColourId));
}

// menuParent must not keep the editor alive nor point to it after its deletion. It reads as null
// once the component is gone, so an editor can be destroyed without clearing it first.
TEST (ZolvaLookAndFeel, MenuParentFollowsItsComponent)
{
    ZolvaLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.menuParent.getComponent(), nullptr);

    auto editor = std::make_unique<juce::Component>();
    lookAndFeel.menuParent = editor.get();
    EXPECT_EQ (lookAndFeel.menuParent.getComponent(), editor.get());

    editor.reset();
    EXPECT_EQ (lookAndFeel.menuParent.getComponent(), nullptr);
}

TEST (ThemeFont, DiffersOnlyInStyleName)
{
    const auto regular = themeFont (11.8f, false);
    const auto bold = themeFont (11.8f, true);

    EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (regular.getHeight(), 11.8f);
    EXPECT_FLOAT_EQ (bold.getHeight(), 11.8f);
    EXPECT_EQ (regular.getTypefaceName(), bold.getTypefaceName());
    // Font equality also covers attributes not checked above, such as kerning and horizontal
    // scale, so changing the style of the regular font has to give exactly the bold one.
    EXPECT_EQ (regular.withTypefaceStyle ("Bold"), bold);
}
} // namespace
