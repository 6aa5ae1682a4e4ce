/*
 * Holds the drawing and layout hooks that JUCE calls while it paints and sizes widgets; the
 * program code seldom calls them directly. A component finds this object through its
 * look-and-feel, and JUCE then asks it for sizes first and for painting afterwards, so what a size
 * method returns must leave room for what the matching draw method paints. Menus have two sets of
 * hooks, plain and WithOptions, and JUCE's menu windows call the second. The one piece of state
 * declared here is the menu parent, a safe pointer that turns null when its component is deleted.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorn::theme
{

// The program's one look-and-feel: a dark colour scheme and the theme's own buttons, popup menus,
// combo boxes, sliders and window frame.
class ZolvaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZolvaLookAndFeel();
    // JUCE components refer to a look-and-feel without owning it, so each component that uses this
    // one, and the default look-and-feel setting, must let go of it before it is destroyed.
    ~ZolvaLookAndFeel() override;

    // Buttons: drawn by component ID.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Popup menus.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    // The icon and textColour pointers may be null, when an item has no picture or no colour of
    // its own.
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    // A section header showing its text as given; the headers above show theirs upper-cased.
    static void drawSectionHeaderText (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& shownText);
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    // Answers through idealWidth and idealHeight. A standardMenuItemHeight above zero is a row
    // height asked for by the menu's options; zero means that none was given.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                               int standardMenuItemHeight, int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;
    // The component returned becomes the parent of the menu window; with null, JUCE puts the menu
    // on the desktop as a window of its own.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    void preparePopupMenuWindow (juce::Component& newWindow) override;
    // The border counts in the menu's layout as well as in its look: JUCE insets the items by it,
    // so it must agree with the painted background.
    int getPopupMenuBorderSize() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    // Combo boxes.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    // Sets the bounds of the combo box's label, which has to stay clear of whatever drawComboBox
    // paints beside the text.
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Sliders.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    // sliderPosProportional runs from 0 to 1 and the angles are radians clockwise from the top,
    // whereas drawLinearSlider receives its positions in pixels.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    // Windows: no painted resize frame, a plain title bar.
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;
    // The icon is null when the window has none; titleSpaceX and titleSpaceW bound the room that
    // the title bar's buttons leave free.
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;

    // The component that popup menus are placed in when no other parent is known; the editor sets it to itself.
    juce::Component::SafePointer<juce::Component> menuParent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolvaLookAndFeel)
};

} // namespace Vorn::theme
