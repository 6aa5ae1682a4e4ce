// Popup menus in real windows: run under an X display (xvfb-run).
#include "MenuTestSupport.h"
#include "WindowTestSupport.h"
#include "ZolvaLookAndFeel.h"
#include "ZolvaPopupMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
using Vorn::theme::showZolvaPopupMenu;
using Vorn::theme::ZolvaLookAndFeel;

using VornTest::findMenuWindow;
using VornTest::pumpUntil;

// Supplies the processor that the AudioProcessorEditor constructor demands. Its overrides give the
// smallest answers that satisfy the base class, and createEditor returns null because the fixture
// builds its StubEditor directly.
class StubProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Stub"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

class StubEditor : public juce::AudioProcessorEditor
{
public:
    explicit StubEditor (StubProcessor& p) : juce::AudioProcessorEditor (p) {}
};

// Records each result a menu reports; the record outlives a test whose menu reports after it ended.
struct Results
{
    std::shared_ptr<std::vector<int>> record = std::make_shared<std::vector<int>>();
    // Bound to the vector that record owns, so record has to stay declared first: members are
    // initialised in declaration order.
    const std::vector<int>& received = *record;

    std::function<void (int)> callback()
    {
        // The lambda holds its own shared pointer rather than this, so a late report still has a
        // vector to write to.
        return [r = record] (int result) { r->push_back (result); };
    }
};

juce::PopupMenu menuOf (int items)
{
    juce::PopupMenu menu;

    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice, and the tests read
    // a 0 that way.
    for (int i = 1; i <= items; ++i)
        menu.addItem (i, "Item " + juce::String (i));

    return menu;
}

// Puts a real window on the display, with an editor in it and the button that opens the menus
// inside the editor. A menu opened for the button becomes a child of the editor, so the expected
// positions are in the editor's coordinates, the same ones button.setBounds takes.
class PopupMenuWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs an X display: run under xvfb-run";

        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        window.setSize (700, 500);
        window.addAndMakeVisible (*editor);
        editor->setBounds (20, 30, 640, 400);
        editor->addAndMakeVisible (button);
        button.setBounds (100, 50, 60, 24);
        lookAndFeel.menuParent = editor.get();
        window.setWantsKeyboardFocus (true);
        VornTest::showInWindow (window, { 50, 40 });
        ASSERT_TRUE (VornTest::waitForSettledFocus (window)) << "the display gives no keyboard focus";
    }

    // Menus are closed while the editor that hosts them still exists. The default look and feel is
    // cleared here because it points to a member of the fixture, which is destroyed after this
    // method.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        VornTest::waitForMenusGone (editor.get());
        editor.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void show (juce::PopupMenu menu, juce::Component* target, juce::Rectangle<int> area, const juce::String& key, Results& results)
    {
        showZolvaPopupMenu (menu, target, area, key, results.callback());
    }

    // The area goes in as screen coordinates, while the tests expect positions relative to the
    // component that hosts the menu.
    void show (juce::PopupMenu menu, const juce::String& key, Results& results)
    {
        show (menu, &button, button.getScreenBounds(), key, results);
    }

    // Members are destroyed from last to first, so the look and feel outlives the components and
    // the processor outlives the editor that was built on it.
    ZolvaLookAndFeel lookAndFeel;
    StubProcessor processor;
    juce::Component window;
    std::unique_ptr<StubEditor> editor = std::make_unique<StubEditor> (processor);
    juce::TextButton button { "open" };
};

TEST_F (PopupMenuWindows, OpensInsideTheEditorJustBelowTheArea)
{
    Results results;
    show (menuOf (3), "open_below", results);

    auto* menu = findMenuWindow (*editor);
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (menu->isOpaque());
    // The menu overlaps the area by two pixels: the button spans 50 to 74 vertically, so the menu
    // starts at 72, with its left edge on the button's.
    EXPECT_EQ (menu->getPosition(), juce::Point<int> (100, 50 + 24 - 2));

    VornTest::pumpTimerTicks (3, 50); // the menu's own timer checks the mouse and the focus at 20 Hz
    EXPECT_EQ (findMenuWindow (*editor), menu) << "stays open";
    EXPECT_TRUE (results.received.empty());
}

TEST_F (PopupMenuWindows, ASecondRequestWithTheSameKeyClosesTheMenu)
{
    Results first, second;
    show (menuOf (3), "toggle_me", first);
    ASSERT_NE (findMenuWindow (*editor), nullptr);

    // The request that closes the menu opens nothing itself, so its own callback gets no report;
    // the 0 goes to the first request.
    show (menuOf (3), "toggle_me", second);
    VornTest::waitForMenusGone (editor.get());

    EXPECT_EQ (first.received, std::vector<int> { 0 });
    EXPECT_TRUE (second.received.empty());
    EXPECT_EQ (findMenuWindow (*editor), nullptr);
}

TEST_F (PopupMenuWindows, AnotherKeyReplacesTheOpenMenu)
{
    Results a, b;
    show (menuOf (3), "menu_a", a);
    // The two menus differ in their number of items, so the child count checked below, one per
    // item, tells which of them is open.
    show (menuOf (2), "menu_b", b);
    pumpUntil ([&] { return ! a.received.empty(); });

    EXPECT_EQ (a.received, std::vector<int> { 0 });
    EXPECT_TRUE (b.received.empty());
    ASSERT_NE (findMenuWindow (*editor), nullptr);
    EXPECT_EQ (findMenuWindow (*editor)->getNumChildComponents(), 2);
}

TEST_F (PopupMenuWindows, SwallowsTheRequestRightAfterADismissal)
{
    Results first, soon, later;
    show (menuOf (3), "guarded", first);
    juce::PopupMenu::dismissAllActiveMenus(); // what a click outside the menu does
    const auto closedAt = VornTest::waitForMenusGone (editor.get());
    ASSERT_EQ (first.received, std::vector<int> { 0 });

    // This request comes straight after the close. The menu is looked for twice, at once and after
    // the posted messages have run, so that a delayed opening would be noticed too.
    show (menuOf (3), "guarded", soon);
    EXPECT_EQ (findMenuWindow (*editor), nullptr);
    VornTest::runPostedMessages();
    EXPECT_EQ (findMenuWindow (*editor), nullptr);

    // The wait is counted from the moment the menu closed, not from the swallowed request.
    VornTest::waitPastReopenGuard (closedAt);
    show (menuOf (3), "guarded", later);
    EXPECT_NE (findMenuWindow (*editor), nullptr);
    EXPECT_TRUE (soon.received.empty());
}

TEST_F (PopupMenuWindows, ReportsTheChoiceAndOpensAgainAtOnce)
{
    Results first, again;
    show (menuOf (3), "choose", first);
    auto* menu = findMenuWindow (*editor);
    ASSERT_NE (menu, nullptr);

    // The first key press highlights item 1 and the second item 2, so return reports 2.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return ! first.received.empty(); });
    ASSERT_EQ (first.received, std::vector<int> { 2 });

    // A choice does not start the guard that a dismissal starts: the same key opens a menu again
    // without any wait.
    show (menuOf (3), "choose", again);
    EXPECT_NE (findMenuWindow (*editor), nullptr);
}

TEST_F (PopupMenuWindows, GoesAboveTheAreaWhenItWouldOverflowTheBottom)
{
    button.setBounds (100, 340, 60, 24);
    Results results;
    show (menuOf (3), "upwards", results);

    auto* menu = findMenuWindow (*editor);
    ASSERT_NE (menu, nullptr);
    // Checks that the case is really an overflow. Below the button the menu would start at 362 and
    // has to end by 396, four pixels inside the editor. A menu 80 high would end at 442, so it
    // goes above, to 340 - 80 + 2 = 262.
    ASSERT_GT (340 + 24 - 2 + menu->getHeight(), 400 - 4);
    EXPECT_EQ (menu->getY(), 340 - menu->getHeight() + 2);
}

TEST_F (PopupMenuWindows, IsClampedInsideWhenThereIsRoomNeitherBelowNorAbove)
{
    editor->setSize (640, 150);
    button.setBounds (100, 40, 60, 24);
    Results results;
    show (menuOf (6), "clamped", results);

    auto* menu = findMenuWindow (*editor);
    ASSERT_NE (menu, nullptr);
    const auto height = menu->getHeight();
    ASSERT_LT (40 - height + 2, 4) << "no room above";
    ASSERT_GT (40 + 24 - 2 + height, 150 - 4) << "no room below";
    // The menu is pushed up until its bottom is four pixels inside the editor, but no higher than
    // 4. A height of 90 gives 150 - 90 - 4 = 56; a height of 160 gives -14, which becomes 4, and
    // the menu then runs past the bottom.
    EXPECT_EQ (menu->getY(), std::min (62, std::max (150 - height - 4, 4)));
    EXPECT_GE (menu->getY(), 4);
}

TEST_F (PopupMenuWindows, AlignsItsRightEdgeWithTheAreaNearTheRightEdge)
{
    button.setBounds (560, 50, 60, 24);
    Results results;
    show (menuOf (3), "rightwards", results);

    auto* menu = findMenuWindow (*editor);
    ASSERT_NE (menu, nullptr);
    // The button spans 560 to 620 in an editor 640 wide, so the menu's right edge lands on 620 and
    // the menu extends to the left.
    EXPECT_EQ (menu->getRight(), 620);
    EXPECT_EQ (menu->getY(), 72);
}

TEST_F (PopupMenuWindows, UsesTheMenuParentWithoutATarget)
{
    Results results;
    // With no target, nothing but the screen area says where to open. It is converted from the
    // editor's coordinates, so the expected top is 100 + 20 - 2 = 118 there.
    const auto area = editor->localAreaToGlobal (juce::Rectangle<int> (200, 100, 80, 20));
    show (menuOf (2), nullptr, area, "no_target", results);

    auto* menu = findMenuWindow (*editor);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getPosition(), juce::Point<int> (200, 118));
}

TEST_F (PopupMenuWindows, FallsBackToTheDesktopWhenTheMenuParentIsHidden)
{
    editor->setVisible (false);
    Results results;
    show (menuOf (2), nullptr, { 300, 300, 50, 20 }, "on_desktop", results);

    EXPECT_EQ (findMenuWindow (*editor), nullptr);
    EXPECT_EQ (findMenuWindow (window), nullptr);
    // Neither component contains the menu, so the return value, true when a menu was active, is
    // the evidence that one opened.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open on the desktop";
}

TEST_F (PopupMenuWindows, UsesTheTopLevelComponentOutsideAnEditor)
{
    juce::TextButton outside ("outside");
    window.addAndMakeVisible (outside);
    outside.setBounds (20, 450, 80, 24);

    Results results;
    show (menuOf (2), &outside, outside.getScreenBounds(), "top_level", results);

    EXPECT_EQ (findMenuWindow (*editor), nullptr);
    auto* menu = findMenuWindow (window);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getY(), 450 - menu->getHeight() + 2) << "no room below in the window";
    // This menu sits in the window, whereas TearDown waits for menus in the editor. It has to be
    // gone before the local button it was opened for is destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    VornTest::waitForMenusGone (&window);
}

TEST (ZolvaLookAndFeelMenuParent, IsOfferedOnlyWhileShowing)
{
    ZolvaLookAndFeel lookAndFeel;
    juce::Component parent, explicitParent;
    lookAndFeel.menuParent = &parent;

    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr) << "not on screen";
    // A parent set in the options wins over menuParent, and is returned although it is not on
    // screen either.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withParentComponent (&explicitParent)),
               &explicitParent);

    // The checks above need no display, so they run before the test can be skipped.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    parent.setSize (100, 100);
    parent.addToDesktop (0);
    parent.setVisible (true);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options()), &parent);
}
} // namespace
