/*
 * Checks how PopupMenuToggle decides between showing a menu, closing the open one and ignoring a
 * click. Tests pass in the times in milliseconds, so no clock or real menu is involved. A
 * request() that shows a menu records its key as open; finished() clears it and, when nothing was
 * chosen, arms a short guard against the same key.
 */
#include "PopupMenuToggle.h"

#include <gtest/gtest.h>

namespace
{
using Vorn::theme::PopupMenuToggle;
using Decision = PopupMenuToggle::Decision;

TEST (PopupMenuToggle, ASecondRequestWhileOpenClosesTheMenu)
{
    PopupMenuToggle toggle;
    EXPECT_EQ (toggle.request ("settings_gear", 1000), Decision::show);
    EXPECT_EQ (toggle.openMenuKey, "settings_gear");

    EXPECT_EQ (toggle.request ("settings_gear", 1500), Decision::closeOpenMenu);
    EXPECT_TRUE (toggle.openMenuKey.isEmpty());
    EXPECT_EQ (toggle.lastClosedMenuKey, "settings_gear");
    EXPECT_EQ (toggle.lastCloseTime, 1500u);

    // The closed menu then reports its dismissal.
    toggle.finished ("settings_gear", 0, 1501);
    // 399 ms after the dismissal the guard has run out.
    EXPECT_EQ (toggle.request ("settings_gear", 1900), Decision::show);
}

TEST (PopupMenuToggle, IgnoresTheClickThatJustClosedTheMenu)
{
    struct Case { std::uint32_t closedAt, requestedAt; Decision expected; };
    // The guard lasts 220 ms: a gap of 219 is ignored and one of 220 shows. For the wrapped cases
    // the gap has to be an unsigned 32-bit difference, as 0x14 − 0xffffff9c = 120.
    const Case cases[] = {
        { 1000, 1100, Decision::ignore },
        { 1000, 1219, Decision::ignore },
        { 1000, 1220, Decision::show },
        { 1000, 1300, Decision::show },
        { 0xffffff9cu, 0x00000014u, Decision::ignore }, // 120 ms across the clock's wrap
        { 0xffffff00u, 0x00000010u, Decision::show },   // 272 ms across it
    };

    for (const auto& c : cases)
    {
        PopupMenuToggle toggle;
        ASSERT_EQ (toggle.request ("chord_edit_3", c.closedAt - 50), Decision::show);
        toggle.finished ("chord_edit_3", 0, c.closedAt);
        EXPECT_TRUE (toggle.openMenuKey.isEmpty());

        EXPECT_EQ (toggle.request ("chord_edit_3", c.requestedAt), c.expected) << c.closedAt << " → " << c.requestedAt;

        if (c.expected == Decision::ignore)
        {
            // Ignoring a click uses up the guard, so a request 1 ms later is shown though still
            // within the 220 ms.
            EXPECT_TRUE (toggle.lastClosedMenuKey.isEmpty());
            EXPECT_EQ (toggle.request ("chord_edit_3", c.requestedAt + 1), Decision::show) << "the guard swallows one click";
        }
    }
}

TEST (PopupMenuToggle, AChoiceLetsTheMenuOpenAgainAtOnce)
{
    PopupMenuToggle toggle;
    toggle.request ("settings_gear", 1000);
    // A result other than 0 is a choice, which leaves no guard behind.
    toggle.finished ("settings_gear", 7, 1200);

    EXPECT_TRUE (toggle.lastClosedMenuKey.isEmpty());
    EXPECT_EQ (toggle.request ("settings_gear", 1201), Decision::show);
}

TEST (PopupMenuToggle, GuardsOnlyTheMenuThatClosed)
{
    PopupMenuToggle toggle;
    toggle.request ("chord_edit_1", 1000);
    toggle.finished ("chord_edit_1", 0, 1100);

    EXPECT_EQ (toggle.request ("chord_edit_2", 1110), Decision::show);
    EXPECT_EQ (toggle.openMenuKey, "chord_edit_2");

    // Another menu's late dismissal leaves the open key alone.
    toggle.finished ("chord_edit_1", 0, 1120);
    EXPECT_EQ (toggle.openMenuKey, "chord_edit_2");
}

TEST (PopupMenuToggle, AnEmptyKeyAlwaysShows)
{
    // An empty key is not tracked: a second request doesn't close anything, and one right after
    // finished() isn't ignored.
    PopupMenuToggle toggle;
    EXPECT_EQ (toggle.request ({}, 10), Decision::show);
    EXPECT_EQ (toggle.request ({}, 11), Decision::show);
    toggle.finished ({}, 0, 12);
    EXPECT_EQ (toggle.request ({}, 13), Decision::show);
}
} // namespace
