/*
 * Draws the parts of a popup menu with ZolvaLookAndFeel, mostly onto transparent images, so an
 * alpha of 0 means that nothing was painted at that pixel. Positions and colours are checked at
 * single pixels chosen clear of the text. Where two inputs must look alike, such as a shortcut
 * inside the text and one passed separately, both are drawn and the whole images compared. The
 * last tests ask for fonts, borders and sizes without drawing.
 */
#include "ThemeFont.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"
#include "ZolvaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;

constexpr int itemWidth = 240;
constexpr int itemHeight = 26;

// One row's arguments. The defaults describe a plain, enabled row, so a test gives values only up
// to the last flag it needs. The flags are positional and in a different order from
// drawPopupMenuItem(), where the separator flag comes first.
struct Item
{
    Item (juce::String itemText, juce::String shortcutText = {}, bool isActive = true, bool isHighlighted = false,
          bool isTicked = false, bool hasSubMenu = false, bool isSeparator = false)
        : text (itemText), shortcut (shortcutText), active (isActive), highlighted (isHighlighted),
          ticked (isTicked), subMenu (hasSubMenu), separator (isSeparator)
    {
    }

    juce::String text, shortcut;
    bool active, highlighted, ticked, subMenu, separator;
};

juce::Image itemImage (const Item& item)
{
    // A new look-and-feel for each image keeps one drawing from affecting the next.
    ZolvaLookAndFeel lookAndFeel;
    return paintImage (itemWidth, itemHeight, [&] (juce::Graphics& g)
    {
        // The two null pointers stand for no icon and no text colour of the item's own.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, itemWidth, itemHeight }, item.separator, item.active, item.highlighted,
                                       item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
    });
}

TEST (PopupMenuBackground, IsACardWithAShadow)
{
    ZolvaLookAndFeel lookAndFeel;
    const auto image = paintImage (200, 150, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 200, 150); });

    // The card is (7, 5, 186, 137), its gradient 0xff212227 → 0xff17171b.
    const auto middle = juce::Colour (0xff212227u).interpolatedWith (juce::Colour (0xff17171bu), (70.5f - 5.0f) / 137.0f);
    // Row 70 has its centre at 70.5, which is 65.5 / 137 or about 0.48 of the way down the card.
    EXPECT_LE (colourDistance (image.getPixelAt (100, 70), middle), 1);
    // The card ends at y = 5 + 137 = 142, so row 145 can hold nothing but shadow; likewise column
    // 3 lies left of the card's edge at 7.
    EXPECT_GT (image.getPixelAt (100, 145).getAlpha(), 60) << "shadow below the card";
    EXPECT_GT (image.getPixelAt (3, 75).getAlpha(), 0) << "shadow beside it";
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0) << "the shadow is moved down, away from the top";
    EXPECT_GT (brightness (image.getPixelAt (100, 6)), brightness (image.getPixelAt (100, 10))) << "inner highlight";
}

TEST (PopupMenuBackground, DrawsNothingWhenTooSmall)
{
    ZolvaLookAndFeel lookAndFeel;
    const auto background = [&] (int w, int h)
    {
        return paintImage (w, h, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, w, h); });
    };

    // In the 200 × 150 case the card is 14 narrower and 13 lower than the menu. By the same insets
    // 24 × 23 leaves a 10 × 10 card, and one pixel less in either direction draws nothing at all.
    EXPECT_TRUE (isBlank (background (23, 100)));
    EXPECT_TRUE (isBlank (background (100, 22)));
    EXPECT_FALSE (isBlank (background (24, 23)));
}

TEST (PopupMenuItem, HighlightsActiveRowsOnly)
{
    // The row is (12, 1.5, 216, 23); its fill shows clean at (15, 13).
    EXPECT_EQ (itemImage ({ "Item", {}, true, true }).getPixelAt (15, 13), juce::Colour (0xff2c2d34u));
    // Highlighting an inactive row must leave no fill behind.
    EXPECT_EQ (itemImage ({ "Item", {}, false, true }).getPixelAt (15, 13).getAlpha(), 0);
    EXPECT_EQ (itemImage ({ "Item" }).getPixelAt (15, 13).getAlpha(), 0);
    // A ticked row has a faint white fill even without the highlight. At such a low alpha the
    // stored colour is rounded, hence the tolerance of 1.
    EXPECT_LE (colourDistance (itemImage ({ "Item", {}, true, false, true }).getPixelAt (15, 13), juce::Colour (0x12ffffffu)), 1);
}

TEST (PopupMenuItem, MarksTickedItemsWithADot)
{
    // Icon centre (23.5, 13).
    const auto ticked = itemImage ({ "Item", {}, true, false, true });
    // Exact white needs full coverage, so the pixel is taken right beside the dot's centre.
    EXPECT_EQ (ticked.getPixelAt (23, 12), juce::Colours::white);
    EXPECT_EQ (itemImage ({ "Item" }).getPixelAt (23, 12).getAlpha(), 0);
}

TEST (PopupMenuItem, MovesACmdShortcutIntoThePill)
{
    // Text ending in at least two spaces and a bracketed Cmd shortcut is split: the bracketed part
    // becomes the shortcut and the spaces before it go. Matching whole images proves that no trace
    // of either stays in the text.
    EXPECT_TRUE (sameImages (itemImage ({ "Copy chord  (Cmd+C)" }), itemImage ({ "Copy chord", "Cmd+C" })));
    EXPECT_TRUE (sameImages (itemImage ({ "Copy chord   (Cmd+Shift+C)" }), itemImage ({ "Copy chord", "Cmd+Shift+C" })));

    // The pill's fill shows just left of the row's right edge less 10: the row ends at 228.
    const auto pillPixel = juce::Point<int> (214, 13);
    EXPECT_EQ (itemImage ({ "Copy chord", "Cmd+C" }).getPixelAt (pillPixel.x, pillPixel.y), juce::Colour (0xff131317u));

    // Each of these misses one condition: a single space before the bracket, no text before the
    // spaces, or no closing bracket. The text must then stay whole and no pill appear.
    for (const juce::String unchanged : { "Copy chord (Cmd+C)", "  (Cmd+C)", "Copy chord  (Cmd+C" })
        EXPECT_EQ (itemImage ({ unchanged }).getPixelAt (pillPixel.x, pillPixel.y).getAlpha(), 0) << unchanged;
}

TEST (PopupMenuItem, DrawsAChevronForSubMenus)
{
    // Right edge 218, chevron tip at (216.2, 13).
    const auto image = itemImage ({ "More", {}, true, false, false, true });
    EXPECT_GT (image.getPixelAt (215, 12).getAlpha(), 100);
    // The same row without a sub-menu shows that the pixel above belongs to the chevron and not to
    // the text.
    EXPECT_EQ (itemImage ({ "More" }).getPixelAt (215, 12).getAlpha(), 0);
}

TEST (PopupMenuItem, TakesItsFlagsFromTheMenuItem)
{
    ZolvaLookAndFeel lookAndFeel;
    // Goes through the overload that works out the flags from a juce::PopupMenu::Item, while
    // direct() passes the flags by hand.
    const auto fromItem = [&] (const juce::PopupMenu::Item& item, bool highlighted)
    {
        return paintImage (itemWidth, itemHeight, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 0, itemWidth, itemHeight }, highlighted, item, juce::PopupMenu::Options());
        });
    };
    const auto direct = [&] (const juce::String& text, bool hasSubMenu, const juce::Colour* colour)
    {
        return paintImage (itemWidth, itemHeight, [&] (juce::Graphics& g)
        {
            // Fixed as active, highlighted and ticked with the shortcut Cmd+K, so the item under
            // test must carry the same state and be drawn highlighted.
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, itemWidth, itemHeight }, false, true, true, true, hasSubMenu,
                                           text, "Cmd+K", nullptr, colour);
        });
    };

    juce::PopupMenu::Item item ("Voicing");
    item.itemID = 4;
    item.isTicked = true;
    item.shortcutKeyDescription = "Cmd+K";
    item.subMenu = std::make_unique<juce::PopupMenu>();
    EXPECT_TRUE (sameImages (fromItem (item, true), direct ("Voicing", false, nullptr))) << "an empty sub-menu under an id is no sub-menu";

    // Without an id the item can't be chosen itself, so its sub-menu counts even while empty.
    item.itemID = 0;
    EXPECT_TRUE (sameImages (fromItem (item, true), direct ("Voicing", true, nullptr)));

    item.itemID = 4;
    // With an entry in it, the sub-menu counts in spite of the id. The item's colour must now
    // arrive as the text colour, whereas the unset colour above had to act like a null pointer.
    item.subMenu->addItem (1, "Close");
    item.colour = laneBass;
    EXPECT_TRUE (sameImages (fromItem (item, true), direct ("Voicing", true, &laneBass)));
}

TEST (PopupMenuItem, FadesInactiveItems)
{
    // Glyph edges are antialiased, so the highest alpha in the image stands for the opacity the
    // text was drawn with. A blank image gives 0.
    const auto brightestAlpha = [] (const juce::Image& image)
    {
        auto best = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = std::max (best, static_cast<int> (image.getPixelAt (x, y).getAlpha()));

        return best;
    };

    EXPECT_GT (brightestAlpha (itemImage ({ "Item" })), 200);
    // 0.36 × 255 = 91.8, with a little room for rounding.
    EXPECT_LE (brightestAlpha (itemImage ({ "Item", {}, false })), 93); // 0.36
}

TEST (PopupMenuItem, DrawsSeparatorsAsAFaintLine)
{
    const auto image = itemImage ({ {}, {}, true, false, false, false, true });
    // The line is one pixel high, at half the row's height of 26, and stops short of both ends:
    // columns 10 and 230 stay empty.
    EXPECT_LE (colourDistance (image.getPixelAt (100, 13), juce::Colour (0x18ffffffu)), 1);
    EXPECT_EQ (image.getPixelAt (100, 12).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 13).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (230, 13).getAlpha(), 0);
}

TEST (PopupMenuSectionHeader, IsUpperCase)
{
    ZolvaLookAndFeel lookAndFeel;
    const auto header = [&] (const juce::String& name)
    {
        return paintImage (itemWidth, 22, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 0, itemWidth, 22 }, name); });
    };

    EXPECT_TRUE (sameImages (header ("Playback"), header ("PLAYBACK")));
    // Two blank images would be equal too, so the match above needs this check.
    EXPECT_FALSE (isBlank (header ("Playback")));
}

TEST (PopupMenuScrollArrow, PointsTheRightWay)
{
    ZolvaLookAndFeel lookAndFeel;
    const auto arrow = [&] (bool up)
    {
        return paintImage (100, 20, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuUpDownArrow (g, 100, 20, up); });
    };

    // Up: apex at (50, 7), base at y = 12; down: base at y = 8, apex at (50, 13).
    EXPECT_EQ (arrow (true).getPixelAt (49, 10), textPrimary);
    EXPECT_NE (arrow (true).getPixelAt (46, 7), textPrimary);
    EXPECT_EQ (arrow (false).getPixelAt (49, 9), textPrimary);
    EXPECT_NE (arrow (false).getPixelAt (46, 12), textPrimary);
    // Column 20 is clear of the arrow and shows the strip behind it, which is not quite opaque;
    // column 1 lies outside that strip.
    EXPECT_LE (colourDistance (arrow (true).getPixelAt (20, 10), juce::Colour (0xee18181du)), 1);
    EXPECT_EQ (arrow (true).getPixelAt (1, 10).getAlpha(), 0);
}

TEST (PopupMenuLookAndFeel, UsesTheThemeFontAndWideBorders)
{
    ZolvaLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getPopupMenuFont(), themeFont (11.8f, false));
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 12);
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 12);

    juce::Component window;
    // A juce::Component isn't opaque by default, so it is made so first to let the change show. An
    // opaque window promises to paint all its pixels, which the menu's clear margins and soft
    // shadow don't do.
    window.setOpaque (true);
    lookAndFeel.preparePopupMenuWindow (window);
    EXPECT_FALSE (window.isOpaque());
}

TEST (PopupMenuLookAndFeel, SizesItems)
{
    ZolvaLookAndFeel lookAndFeel;
    int width = 0, height = 0;

    // A separator ignores the standard height of 30. The sizes come back through the two
    // references.
    lookAndFeel.getIdealPopupMenuItemSize ("x", true, 30, width, height);
    EXPECT_EQ (width, 60);
    EXPECT_EQ (height, 9);

    // A standard height of 0 means no preference and gives 26. The short text falls below the
    // minimum width of 172.
    lookAndFeel.getIdealPopupMenuItemSize ("x", false, 0, width, height);
    EXPECT_EQ (width, 172);
    EXPECT_EQ (height, 26);

    // Heights under 24 are raised to it, while a larger one such as 31 is used as given.
    lookAndFeel.getIdealPopupMenuItemSize ("x", false, 18, width, height);
    EXPECT_EQ (height, 24);

    lookAndFeel.getIdealPopupMenuItemSize ("x", false, 31, width, height);
    EXPECT_EQ (height, 31);

    const juce::String longText ("A rather long menu item text that needs more than the minimum width");
    lookAndFeel.getIdealPopupMenuItemSize (longText, false, 0, width, height);
    // Measured in the menu's own font and rounded up before the 62 of padding is added. Text wider
    // than 172 − 62 = 110 takes the row beyond the minimum.
    const auto textWidth = static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (themeFont (11.8f, false), longText)));
    EXPECT_EQ (width, textWidth + 62);
}
} // namespace
