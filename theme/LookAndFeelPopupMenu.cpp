/*
 * Draws and measures the parts of a JUCE popup menu: the card with its shadow, rows, separators,
 * section headers and scroll arrows. The variants that take Options pass their arguments on to the
 * plain methods, except the border size one, which returns the same constant itself, so both entry
 * points give the same look. Measuring and drawing depend on each other: the widths and heights
 * offered for a row must leave room for the insets, mark, text and right margin that the row
 * drawing uses.
 */
#include "ZolvaLookAndFeel.h"

#include "ShadowRenderer.h"
#include "ThemeFont.h"
#include "ThemePalette.h"

#include <cmath>

namespace Vorn::theme
{
namespace
{
// Must stay larger than the margins drawPopupMenuBackground leaves around the card (7 at the
// sides, 5 above, 8 below), or the rows would reach past the card's edge.
constexpr int menuBorder = 12;

// "Label  (Cmd+K)" shows "Label" with "Cmd+K" in the shortcut pill.
void splitShortcut (juce::String& shownText, juce::String& shortcut)
{
    // The search needs both spaces before the bracket, so a label with an ordinary bracketed
    // remark is left alone. Taking the last match lets the label itself contain the same pattern.
    const auto position = shownText.lastIndexOf ("  (Cmd+");

    // A position of 0 is refused too, since the row would be left with no label.
    if (position > 0 && shownText.endsWith (")"))
    {
        // The shortcut is cut out before shownText is shortened, because both use the same
        // position. In "Label  (Cmd+K)" the match is at 5 and the length is 14, so characters 8 to
        // 12 give "Cmd+K".
        shortcut = shownText.substring (position + 3, shownText.length() - 1);
        shownText = shownText.substring (0, position).trimEnd();
    }
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up so that a fractional width never yields a box narrower than the text.
    return static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (font, text)));
}
} // namespace

void ZolvaLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto cw = static_cast<float> (width - 14);
    const auto ch = static_cast<float> (height - 13);

    // A window under 24 wide or 23 high gets no background at all.
    if (cw < 10.0f || ch < 10.0f)
        return;

    // The card leaves room around it in the (transparent) window for its shadow.
    juce::Path card;
    card.addRoundedRectangle (7.0f, 5.0f, cw, ch, 11.0f);

    // The shadow goes first, so the opaque card then covers whatever part of it lies underneath.
    platform::DropShadow { { juce::Colour (0xd8000000u), 8, { 0, 4 }, 0 },
                           { juce::Colour (0x88000000u), 2, { 0, 1 }, 0 } }
        .render (g, card);

    // Both ends share the same x, which makes the gradient vertical, and it spans the card's
    // height rather than the window's: for a height of 100 it runs from 5 to 92.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff212227u), 7.0f, 5.0f,
                                             juce::Colour (0xff17171bu), 7.0f, 5.0f + ch, false));
    g.fillPath (card);

    g.setColour (juce::Colour (0xee08080au));
    g.drawRoundedRectangle ({ 7.2f, 5.2f, std::max (cw - 0.4f, 0.0f), std::max (ch - 0.4f, 0.0f) }, 11.0f, 1.0f);

    // The highlight sits just inside the dark edge, with a smaller radius so that its corners
    // follow the outer ones.
    g.setColour (juce::Colour (0x26ffffffu));
    g.drawRoundedRectangle ({ 8.0f, 6.0f, std::max (cw - 2.0f, 0.0f), std::max (ch - 2.0f, 0.0f) }, 10.2f, 0.9f);
}

void ZolvaLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                           const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

void ZolvaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                          bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                          bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    // A separator ignores every other argument, including tick, text and highlight.
    if (isSeparator)
    {
        g.setColour (juce::Colour (0x18ffffffu));
        g.drawHorizontalLine (area.getY() + area.getHeight() / 2,
                              static_cast<float> (area.getX() + 18), static_cast<float> (area.getRight() - 18));
        return;
    }

    const auto areaF = area.toFloat();
    // The rounded area that holds the row's content. A 172 × 26 row at (0, 0) gives x 12 to 160
    // and y 1.5 to 24.5; the clamps keep tiny rows from getting negative sizes.
    const juce::Rectangle<float> r (areaF.getX() + 12.0f, areaF.getY() + 1.5f,
                                    std::max (areaF.getWidth() - 24.0f, 0.0f), std::max (areaF.getHeight() - 3.0f, 0.0f));
    const auto a = isActive ? 1.0f : 0.36f;
    const auto ix = r.getX() + 11.5f;
    const auto iy = r.getY() + r.getHeight() / 2.0f;
    const auto white = juce::Colours::white;

    // The highlight takes precedence over the tick's background. A disabled row under the mouse is
    // not highlighted, but still shows its tick background.
    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colour (0xff2c2d34u));
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (juce::Colour (0x2affffffu));
        g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 0.8f);
    }
    else if (isTicked)
    {
        g.setColour (juce::Colour (0x12ffffffu));
        g.fillRoundedRectangle (r, 6.0f);
    }

    // An icon takes the place of the tick dot, so a ticked row with an icon shows its state
    // through the background, text colour and font instead.
    if (icon != nullptr)
    {
        icon->drawWithin (g, { ix - 6.0f, iy - 6.0f, 12.0f, 12.0f }, juce::RectanglePlacement::centred, a);
    }
    else if (isTicked)
    {
        g.setColour (white.withAlpha (0.25f * a));
        g.fillEllipse (ix - 4.5f, iy - 4.5f, 9.0f, 9.0f);
        g.setColour (white.withAlpha (a));
        g.fillEllipse (ix - 2.2f, iy - 2.2f, 4.4f, 4.4f);
    }

    auto shownText = text;
    auto shortcut = shortcutKeyText;
    // A shortcut found in the text replaces the one passed in shortcutKeyText.
    splitShortcut (shownText, shortcut);

    // The right limit of the free space, moved left by each element drawn from that side. In a 172
    // wide row at x 0 it starts at 150; a chevron brings it to 136, and a pill 52 wide then brings
    // it to 76, after its gap of 8. The order of these blocks therefore sets the order on screen.
    auto right = r.getRight() - 10.0f;

    if (hasSubMenu)
    {
        const auto ax = right - 5.0f;
        juce::Path chevron;
        chevron.startNewSubPath (ax - 2.0f, iy - 3.5f);
        chevron.lineTo (ax + 2.2f, iy);
        chevron.lineTo (ax - 2.0f, iy + 3.5f);
        g.setColour ((isHighlighted ? textPrimary : textDim).withAlpha (a));
        g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        right -= 14.0f;
    }

    if (shortcut.isNotEmpty())
    {
        const auto pillFont = themeFont (9.2f, false);
        const auto pw = static_cast<float> (textWidth (pillFont, shortcut) + 12);
        right -= pw;

        const juce::Rectangle<float> pill (right, iy - 8.0f, pw, 16.0f);
        g.setColour (juce::Colour (0xff131317u).withAlpha (a));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (juce::Colour (0xff2e3038u).withAlpha (a));
        // Inset by half the line width, so the outline stays within the filled pill.
        g.drawRoundedRectangle ({ right + 0.4f, iy - 7.6f, std::max (pw - 0.8f, 0.0f), 15.2f }, 4.0f, 0.8f);
        g.setColour (textDim.withAlpha (a));
        g.setFont (pillFont);
        g.drawText (shortcut, pill, juce::Justification::centred, false);
        right -= 8.0f;
    }

    // A colour given by the caller wins over the tick and highlight colours. Only its alpha is
    // replaced below, so a disabled row fades in that case too.
    const auto colour = textColour != nullptr                    ? *textColour
                      : (isTicked || (isHighlighted && isActive)) ? textPrimary
                                                                  : textSecondary;
    g.setColour (colour.withAlpha (a));
    g.setFont (themeFont (11.6f, isTicked));

    const auto textLeft = r.getX() + 23.0f;
    // The text box keeps a width of at least 20 even when the chevron and pill leave less.
    g.drawFittedText (shownText,
                      juce::Rectangle<int> (static_cast<int> (textLeft), static_cast<int> (r.getY()),
                                            static_cast<int> (std::max (right - textLeft, 20.0f)),
                                            static_cast<int> (r.getHeight())),
                      juce::Justification::centredLeft, 1);
}

void ZolvaLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     bool isHighlighted, const juce::PopupMenu::Item& item,
                                                     const juce::PopupMenu::Options&)
{
    // A default-constructed colour means that the item has none of its own, and null lets
    // drawPopupMenuItem choose.
    const auto* colour = item.colour != juce::Colour() ? &item.colour : nullptr;
    // An item with its own ID and an empty submenu gets no chevron; with ID 0 the submenu counts
    // even when empty.
    const auto hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);

    drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked, hasSubMenu,
                       item.text, item.shortcutKeyDescription, item.image.get(), colour);
}

void ZolvaLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   const juce::String& sectionName)
{
    // Upper-casing happens here and not in drawSectionHeaderText, which draws its text exactly as
    // given.
    drawSectionHeaderText (g, area, sectionName.toUpperCase());
}

void ZolvaLookAndFeel::drawSectionHeaderText (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& shownText)
{
    const auto x = area.getX() + 15;
    const auto y = area.getY() + 2;
    const auto w = std::max (area.getWidth() - 30, 0);
    const auto h = std::max (area.getHeight() - 4, 0);

    g.setColour (textFaint.brighter (0.22f));
    g.setFont (themeFont (9.0f, true).withExtraKerningFactor (0.12f));
    g.drawFittedText (shownText, x + 6, y, w - 12, h, juce::Justification::centredLeft, 1);
}

void ZolvaLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                              const juce::String& sectionName,
                                                              const juce::PopupMenu::Options&)
{
    drawPopupMenuSectionHeader (g, area, sectionName);
}

juce::Font ZolvaLookAndFeel::getPopupMenuFont()
{
    // Used here to measure rows. It is slightly larger than the 11.6 that drawPopupMenuItem draws
    // with, so a change to either size should consider the other.
    return themeFont (11.8f, false);
}

void ZolvaLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    g.setColour (juce::Colour (0xee18181du));
    g.fillRoundedRectangle ({ 2.0f, 0.0f, static_cast<float> (width - 4), static_cast<float> (height) }, 6.0f);

    const auto mx = static_cast<float> (width) / 2.0f;
    const auto my = static_cast<float> (height) / 2.0f;
    juce::Path arrow;

    // The tip lies 3 from the centre and the base 2 on the other side, mirrored for the two
    // directions.
    if (isScrollUpArrow)
        arrow.addTriangle (mx - 4.0f, my + 2.0f, mx + 4.0f, my + 2.0f, mx, my - 3.0f);
    else
        arrow.addTriangle (mx - 4.0f, my - 2.0f, mx + 4.0f, my - 2.0f, mx, my + 3.0f);

    g.setColour (textPrimary);
    g.fillPath (arrow);
}

void ZolvaLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                  int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 60;
        idealHeight = 9;
        return;
    }

    // A height of 0 or less means no preference and gives 26; a positive one is raised to at least
    // 24.
    idealHeight = standardMenuItemHeight > 0 ? std::max (standardMenuItemHeight, 24) : 26;
    // The 62 covers what drawPopupMenuItem keeps free: 35 before the text and 22 after it, plus 5
    // spare. Text 150 wide gives a 212 wide row with 155 for the text; text 100 wide would give
    // 162 and is raised to 172. The text is measured with any "(Cmd+…)" suffix still in it.
    idealWidth = std::max (textWidth (getPopupMenuFont(), text) + 62, 172);
}

void ZolvaLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                             int standardMenuItemHeight, int& idealWidth, int& idealHeight,
                                                             const juce::PopupMenu::Options&)
{
    getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

juce::Component* ZolvaLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A parent set in the options comes first.
    if (auto* parent = options.getParentComponent())
        return parent;

    // The stored parent counts only while it is on screen, since a menu placed inside a hidden
    // component would not be seen.
    if (menuParent != nullptr && menuParent->isShowing())
        return menuParent.getComponent();

    // Without a parent, JUCE opens the menu in a desktop window of its own.
    return nullptr;
}

void ZolvaLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    // The background leaves the margin and the corners outside the card unpainted, which an opaque
    // component must not do.
    newWindow.setOpaque (false);
}

int ZolvaLookAndFeel::getPopupMenuBorderSize()
{
    return menuBorder;
}

int ZolvaLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return menuBorder;
}

} // namespace Vorn::theme
