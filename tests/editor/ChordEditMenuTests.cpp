/*
 * Checks the chord menu from both ends: what buildChordEditMenu puts in it for a given chord, and
 * what handleChordMenuResult does with the id that comes back. The builder tests flatten a
 * juce::PopupMenu into plain Row values with rowsOf, reach nested menus with subMenuOf and compare
 * the rows with written-out lists. The result tests run against a TimelineRig, which holds a real
 * processor and editor, and look at the processor's progression and snapshots as well as the
 * editor's displayed copy. Item ids tie the two halves together: 1 to 4 are the commands, 100
 * onwards index the suggestion list, and 1000 + root * 100 + quality names a custom chord.
 */
#include "ChordEditMenu.h"
#include "ChordVocabulary.h"
#include "TimelineTestRig.h"
#include "ZolvaLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Vorn::buildChordEditMenu;
using Vorn::Chord;
using Vorn::ChordSpec;
using VornTest::TimelineRig;

// CharPointer_UTF8 makes JUCE decode the three bytes as one character. The plain char constructor
// expects ASCII, so these strings could not be passed to it directly.
const juce::String bullet (juce::CharPointer_UTF8 ("\xe2\x80\xa2"));
const juce::String emDash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));

// One menu entry reduced to the properties the tests compare. The fields after kind have defaults,
// so an expected row such as { Row::item, 1, "Re-roll This Chord" } means enabled and not ticked,
// and a row spells out only what differs.
struct Row
{
    enum Kind { header, item, separator, subMenu } kind;
    int id = 0;
    juce::String text;
    bool enabled = true, ticked = false;

    bool operator== (const Row& other) const
    {
        return kind == other.kind && id == other.id && text == other.text && enabled == other.enabled
            && ticked == other.ticked;
    }
};

// GoogleTest uses this to print rows when a comparison fails, and some assertions stream a row
// into their message. The kind comes out as its number, so 0 is a header and 3 a submenu.
std::ostream& operator<< (std::ostream& out, const Row& row)
{
    return out << "{" << row.kind << ", " << row.id << ", \"" << row.text << "\", " << row.enabled << ", " << row.ticked << "}";
}

// Flattens one level of a menu in display order; a submenu becomes a single row and its contents
// need a separate call through subMenuOf.
std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // The order of these tests matters. A custom component counts as a header before anything
        // else is asked, because the main menu's header paints itself instead of being a JUCE
        // section header.
        const auto kind = item.isSectionHeader || item.customComponent != nullptr ? Row::header
                        : item.isSeparator     ? Row::separator
                        : item.subMenu != nullptr ? Row::subMenu
                                                  : Row::item;
        // Enabled and ticked are read from ordinary items only. Other kinds get the default
        // values, so a disabled header still equals an expected row that leaves those fields out.
        rows.push_back ({ kind, item.itemID, item.text, kind == Row::item ? item.isEnabled : true,
                          kind == Row::item && item.isTicked });
    }

    return rows;
}

// The returned reference points into the given menu, so the caller must keep that menu alive while
// using it. The text has to match exactly, including the sharp or flat spelling of a root.
const juce::PopupMenu& subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == text)
            return *it.getItem().subMenu;

    // A missing submenu is recorded as a failure, but a reference must still be returned. The
    // static empty menu outlives the call and gives the caller something valid to iterate.
    ADD_FAILURE() << "no submenu " << text;
    static const juce::PopupMenu none;
    return none;
}

Chord chordOf (ChordSpec spec, double lengthBeats, bool locked = false)
{
    Chord chord;
    chord.spec = spec;
    chord.lengthBeats = lengthBeats;
    chord.locked = locked;
    return chord;
}

// The fields are root, bass, quality, scale degree and the borrowed flag. Roots and basses are
// semitones above C, so 2, 2, 8 is D in the bass under a D minor 7th.
const ChordSpec dMinor7 { 2, 2, 8, 1, false };

// Seven diatonic and six borrowed chords, as the processor hands them out.
std::vector<ChordSpec> someSuggestions()
{
    // Position matters here, because a suggestion's menu id is 100 plus its index: F at index 3
    // becomes 103, and the first borrowed chord at index 7 becomes 107. F and G each occur twice
    // with different qualities, which exercises the tick and the naming.
    return { { 0, 0, 0, 0, false }, { 2, 2, 1, 1, false }, { 4, 4, 1, 2, false }, { 5, 5, 0, 3, false },
             { 7, 7, 0, 4, false }, { 9, 9, 1, 5, false }, { 11, 11, 2, 6, false }, { 10, 10, 0, 6, true },
             { 8, 8, 0, 5, true }, { 3, 3, 0, 2, true }, { 5, 5, 1, 3, true }, { 7, 7, 1, 4, true },
             { 1, 1, 0, 1, true } };
}

// Counts the choosable entries at all depths, since the iterator's second argument makes it
// descend into submenus. Separators and rows that open a submenu carry id 0 and drop out.
int countItems (const juce::PopupMenu& menu)
{
    int count = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID > 0)
            ++count;

    return count;
}

// Slots are counted from zero in the call and from one in the title, so slot 2 reads "#3". The
// four beats halve to the 2.0b + 2.0b of the split row.
TEST (ChordEditMenu, MainRowsOfAFourBeatChord)
{
    const auto menu = buildChordEditMenu (chordOf (dMinor7, 4.0), 2, 4, someSuggestions(), false);

    const std::vector<Row> expected {
        { Row::header, Vorn::ChordMenuIds::header, "Chord Slot #3  " + bullet + "  Dm7" },
        { Row::item, 1, "Re-roll This Chord" },
        { Row::item, 2, "Lock Chord Slot" },
        { Row::separator, 0, {} },
        { Row::subMenu, 0, "Replace with Suggested Chord" },
        { Row::subMenu, 0, "Choose Custom Chord (Root / Type)" },
        { Row::separator, 0, {} },
        { Row::item, 3, "Split Chord in Half (2.0b + 2.0b)" },
        { Row::item, 4, "Delete Chord (Merge into Neighbor)" },
    };
    EXPECT_EQ (rowsOf (menu), expected);
    // Four commands, thirteen suggestions, and twelve roots times twenty qualities. The header
    // must not be counted, so its id may not be positive.
    EXPECT_EQ (countItems (menu), 4 + 13 + 240);
}

// The header as it is painted in the menu, at the size a menu row gives it.
juce::Image paintedHeader (const juce::PopupMenu& menu)
{
    juce::PopupMenu::MenuItemIterator it (menu);
    // The call to next also moves the iterator onto the first entry, so the lines below depend on
    // it having run.
    EXPECT_TRUE (it.next());
    auto* header = it.getItem().customComponent.get();
    EXPECT_NE (header, nullptr) << "the header paints itself";
    EXPECT_FALSE (it.getItem().isEnabled) << "the header is never highlighted or chosen";

    // The image starts cleared to transparent, so pixels that the header leaves untouched compare
    // equal to those in themeHeader's image.
    juce::Image image (juce::Image::ARGB, 320, 24, true);
    if (header != nullptr)
    {
        header->setBounds (image.getBounds());
        juce::Graphics g (image);
        // Painting straight into an image needs no window or open menu, which keeps this check
        // independent of a display.
        header->paintEntireComponent (g, false);
    }

    return image;
}

// The reference picture: the theme's own header drawing applied to a known string, at the same
// size and in the same format as paintedHeader.
juce::Image themeHeader (const juce::String& shown)
{
    juce::Image image (juce::Image::ARGB, 320, 24, true);
    juce::Graphics g (image);
    Vorn::theme::ZolvaLookAndFeel::drawSectionHeaderText (g, image.getBounds(), shown);
    return image;
}

// Walks the dimensions of the first image only. Both images come from the two helpers above and
// measure 320 by 24.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// The title stored in the item and the text painted on screen differ on purpose: only the slot
// part is shown in capitals, because in a chord symbol the case of a letter carries meaning, as in
// Gm7 against GM7.
TEST (ChordEditMenu, TheHeaderUpperCasesTheSlotButNotTheChordSymbol)
{
    struct Case { ChordSpec spec; int slot; bool flats; const char* title; const char* shown; };
    const Case cases[] = {
        { { 7, 7, 8, 4, false }, 1, false, "Chord Slot #2  \xe2\x80\xa2  Gm7", "CHORD SLOT #2  \xe2\x80\xa2  Gm7" },
        { { 0, 0, 13, 0, false }, 0, false, "Chord Slot #1  \xe2\x80\xa2  Cm(add9)", "CHORD SLOT #1  \xe2\x80\xa2  Cm(add9)" },
        { { 3, 10, 8, -1, false }, 11, true, "Chord Slot #12  \xe2\x80\xa2  Ebm7/Bb", "CHORD SLOT #12  \xe2\x80\xa2  Ebm7/Bb" },
    };

    for (const auto& c : cases)
    {
        const juce::String title (juce::CharPointer_UTF8 (c.title)), shown (juce::CharPointer_UTF8 (c.shown));
        SCOPED_TRACE (title);
        const auto menu = buildChordEditMenu (chordOf (c.spec, 4.0), c.slot, 4, someSuggestions(), c.flats);
        // The item keeps its text although a custom component does the drawing.
        EXPECT_EQ (rowsOf (menu)[0].text, title) << "screen readers and searches read the plain title";

        const auto painted = paintedHeader (menu);
        EXPECT_TRUE (samePixels (painted, themeHeader (shown)));
        // The second comparison shows that the first can tell the two spellings apart; without it,
        // a header that painted nothing recognisable in both helpers would pass.
        EXPECT_FALSE (samePixels (painted, themeHeader (title.toUpperCase()))) << "not the upper-cased symbol";
    }
}

TEST (ChordEditMenu, SplitDeleteAndLockRowsFollowTheChord)
{
    struct Case { const char* name; double length; bool locked; int chordCount; Row lock, split, remove; };
    // The cases sit on the edges: 0.5 beats is too short to split while 1.0 is enough, and a chord
    // count of one disables the deletion since there is no neighbour to merge into. The locked
    // case expects split and delete to stay enabled.
    const Case cases[] = {
        { "half a beat cannot split", 0.5, false, 4, { Row::item, 2, "Lock Chord Slot" },
          { Row::item, 3, "Split Chord in Half (0.2b + 0.2b)", false }, { Row::item, 4, "Delete Chord (Merge into Neighbor)" } },
        { "one beat splits", 1.0, false, 4, { Row::item, 2, "Lock Chord Slot" },
          { Row::item, 3, "Split Chord in Half (0.5b + 0.5b)" }, { Row::item, 4, "Delete Chord (Merge into Neighbor)" } },
        { "a lone chord cannot be deleted", 16.0, false, 1, { Row::item, 2, "Lock Chord Slot" },
          { Row::item, 3, "Split Chord in Half (8.0b + 8.0b)" },
          { Row::item, 4, "Delete Chord (Merge into Neighbor)", false } },
        { "a locked chord offers the unlock", 3.0, true, 2, { Row::item, 2, "Unlock Chord Slot" },
          { Row::item, 3, "Split Chord in Half (1.5b + 1.5b)" }, { Row::item, 4, "Delete Chord (Merge into Neighbor)" } },
    };

    for (const auto& c : cases)
    {
        const auto rows = rowsOf (buildChordEditMenu (chordOf (dMinor7, c.length, c.locked), 0, c.chordCount,
                                                      someSuggestions(), false));
        // The fixed indexes below rely on nine rows: 2 is the lock, 7 the split and 8 the
        // deletion.
        ASSERT_EQ (rows.size(), 9u) << c.name;
        EXPECT_EQ (rows[2], c.lock) << c.name;
        // Checked apart from the whole row so that the half-beat case, whose text is not compared,
        // still has its enabled state and id verified.
        EXPECT_EQ (rows[7].enabled, c.split.enabled) << c.name;
        EXPECT_EQ (rows[7].id, 3) << c.name;
        if (c.length >= 1.0) // half of half a beat has no single one-decimal spelling worth pinning
        {
            EXPECT_EQ (rows[7], c.split) << c.name;
        }
        EXPECT_EQ (rows[8], c.remove) << c.name;
    }
}

TEST (ChordEditMenu, SuggestionsUnderTheirSectionsWithTheCurrentChordTicked)
{
    // The chord sounds like suggestion 3 (F) but was chosen by hand: degree and borrowing do not matter.
    const auto menu = buildChordEditMenu (chordOf ({ 5, 5, 0, -1, true }, 4.0), 0, 4, someSuggestions(), false);
    // The submenu is found by its title, which must stay the same as the text of the main menu's
    // row.
    const auto rows = rowsOf (subMenuOf (menu, "Replace with Suggested Chord"));

    const std::vector<Row> expected {
        { Row::header, 0, "Scale Degrees (In Key)" },
        { Row::item, 100, "C" }, { Row::item, 101, "Dm" }, { Row::item, 102, "Em" },
        { Row::item, 103, "F", true, true },
        { Row::item, 104, "G" }, { Row::item, 105, "Am" }, { Row::item, 106, "Bdim" },
        { Row::separator, 0, {} },
        { Row::header, 0, "Borrowed / Modal Interchange" },
        { Row::item, 107, "A#" }, { Row::item, 108, "G#" }, { Row::item, 109, "D#" },
        { Row::item, 110, "Fm" }, // the same root in another quality
        { Row::item, 111, "Gm" }, { Row::item, 112, "C#" },
    };
    EXPECT_EQ (rows, expected);
}

// The chord is F over C, while suggestion 3 is F over F. Root and quality agree, so the bass alone
// must prevent the tick.
TEST (ChordEditMenu, ASuggestionWithAnotherBassIsNotTicked)
{
    const auto menu = buildChordEditMenu (chordOf ({ 5, 0, 0, 3, false }, 4.0), 0, 4, someSuggestions(), false);

    for (const auto& row : rowsOf (subMenuOf (menu, "Replace with Suggested Chord")))
        EXPECT_FALSE (row.ticked) << row;
}

TEST (ChordEditMenu, CustomChordsForEveryRootAndQuality)
{
    // D minor 7th over F: the custom item of root D and quality Minor 7th is ticked even with the other bass.
    const auto menu = buildChordEditMenu (chordOf ({ 2, 5, 8, -1, false }, 4.0), 0, 4, someSuggestions(), false);
    // A reference into menu, which therefore has to stay a named local for the rest of the test.
    const auto& custom = subMenuOf (menu, "Choose Custom Chord (Root / Type)");
    const auto roots = rowsOf (custom);
    const char* sharpRoots[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    ASSERT_EQ (roots.size(), 12u);
    int ticks = 0;

    for (int r = 0; r < 12; ++r)
    {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        EXPECT_EQ (roots[(size_t) r], (Row { Row::subMenu, 0, juce::String (sharpRoots[r]) + " Chords" }));
        const auto items = rowsOf (subMenuOf (custom, roots[(size_t) r].text));
        ASSERT_EQ (items.size(), 20u);

        for (int q = 0; q < 20; ++q)
        {
            const auto& item = items[(size_t) q];
            EXPECT_EQ (item.kind, Row::item);
            // The id packs root and quality: D is root 2 and Minor 7th is quality 8, giving 1000 +
            // 200 + 8 = 1208. The result tests below decode the same numbers.
            EXPECT_EQ (item.id, 1000 + r * 100 + q);
            EXPECT_TRUE (item.enabled);
            EXPECT_EQ (item.ticked, r == 2 && q == 8) << item;
            ticks += item.ticked ? 1 : 0;
        }
    }

    // Together with the check inside the loop this proves that exactly one of the 240 items is
    // ticked.
    EXPECT_EQ (ticks, 1);
    const auto dChords = rowsOf (subMenuOf (custom, "D Chords"));
    EXPECT_EQ (dChords[8].text, "Dm7   " + emDash + "   Minor 7th (m7)");
    EXPECT_EQ (dChords[0].text, "D   " + emDash + "   " + "Major");
    EXPECT_EQ (rowsOf (menu)[0].text, "Chord Slot #1  " + bullet + "  Dm7/F");
}

// The spelling flag must reach the header, the slash bass, the root menus, the chord items and the
// suggestions alike.
TEST (ChordEditMenu, FlatsReplaceSharpsInEveryTitle)
{
    const auto menu = buildChordEditMenu (chordOf ({ 3, 10, 8, -1, false }, 4.0), 5, 8, someSuggestions(), true);
    const auto& custom = subMenuOf (menu, "Choose Custom Chord (Root / Type)");
    const auto roots = rowsOf (custom);
    const char* flatRoots[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

    EXPECT_EQ (rowsOf (menu)[0].text, "Chord Slot #6  " + bullet + "  Ebm7/Bb");
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ (roots[(size_t) r].text, juce::String (flatRoots[r]) + " Chords");

    EXPECT_EQ (rowsOf (subMenuOf (custom, "Bb Chords"))[8].text, "Bbm7   " + emDash + "   Minor 7th (m7)");
    const auto suggested = rowsOf (subMenuOf (menu, "Replace with Suggested Chord"));
    // Index 10 follows the first header, seven diatonic items, the separator and the second
    // header, so it is the first borrowed chord. Index 15 is the last one.
    EXPECT_EQ (suggested[10].text, "Bb");
    EXPECT_EQ (suggested[11].text, "Ab");
    EXPECT_EQ (suggested[15].text, "Db");
}

// ---------------------------------------------------------------------------------------------------------

using Editor = Vorn::VornAudioProcessorEditor;

// Returns the spec by value. The bounds-checked at throws for a missing slot, which GoogleTest
// reports as a failure.
ChordSpec specOf (TimelineRig& rig, int slot)
{
    return rig.processor.copyProgression().at ((size_t) slot).spec;
}

TEST (ChordMenuResult, EachIdReachesTheProcessorAndTheEditorFollows)
{
    const auto suggestions = someSuggestions();

    struct Case { const char* name; int id; std::function<void (TimelineRig&)> check; };
    // Slot 1 starts as a plain F major { 5, 5, 0, -1, false }, and the ignored ids expect to find
    // it unchanged. Id 13208 gives 12208 after the offset, so root 122, which is 2 modulo 12, and
    // quality 8. Id 1220 gives quality 20, one past the last index 19, and 113 gives index 13 in a
    // list of thirteen.
    const Case cases[] = {
        { "1208 is D minor 7th, chosen by hand and unlocked", 1208,
          [] (TimelineRig& rig)
          {
              EXPECT_EQ (specOf (rig, 1), (ChordSpec { 2, 2, 8, -1, false }));
              EXPECT_FALSE (rig.processor.copyProgression()[1].locked);
              EXPECT_EQ (rig.editor->displayChords[1].spec, (ChordSpec { 2, 2, 8, -1, false }));
              EXPECT_EQ (rig.processor.currentChordIndex.load(), 1) << "the new chord is previewed";
          } },
        { "the root wraps by twelve", 13208,
          [] (TimelineRig& rig) { EXPECT_EQ (specOf (rig, 1), (ChordSpec { 2, 2, 8, -1, false })); } },
        { "B dominant 7th", 2109,
          [] (TimelineRig& rig) { EXPECT_EQ (specOf (rig, 1), (ChordSpec { 11, 11, 9, -1, false })); } },
        { "a quality past the table is ignored", 1220,
          [] (TimelineRig& rig) { EXPECT_EQ (specOf (rig, 1), (ChordSpec { 5, 5, 0, -1, false })); } },
        { "a suggestion from the list the menu was built from", 109,
          [] (TimelineRig& rig) { EXPECT_EQ (specOf (rig, 1), (ChordSpec { 3, 3, 0, 2, true })); } },
        { "an id past the suggestions is ignored", 113,
          [] (TimelineRig& rig) { EXPECT_EQ (specOf (rig, 1), (ChordSpec { 5, 5, 0, -1, false })); } },
        { "re-roll", 1,
          [] (TimelineRig& rig)
          {
              // The rig starts with one snapshot, so a count of two means the re-roll added
              // exactly one.
              EXPECT_EQ (rig.processor.snapshotCount(), 2);
              EXPECT_EQ (rig.processor.currentChordIndex.load(), 1);
          } },
        { "lock", 2,
          [] (TimelineRig& rig)
          {
              EXPECT_TRUE (rig.processor.copyProgression()[1].locked);
              EXPECT_TRUE (rig.editor->displayChords[1].locked);
          } },
        { "split", 3,
          [] (TimelineRig& rig)
          {
              EXPECT_EQ (rig.processor.copyProgression().size(), 5u);
              EXPECT_EQ (rig.editor->displayChords.size(), 5u);
              EXPECT_EQ (rig.editor->cards.size(), 5u);
          } },
        { "delete", 4,
          [] (TimelineRig& rig)
          {
              const auto chords = rig.processor.copyProgression();
              ASSERT_EQ (chords.size(), 3u);
              // The deleted chord's four beats go to the chord before it, so slot 0 grows from 4
              // to 8 and the total length is kept.
              EXPECT_DOUBLE_EQ (chords[0].lengthBeats, 8.0);
              EXPECT_EQ (rig.editor->displayChords.size(), 3u);
          } },
        { "a dismissed menu does nothing", 0,
          [] (TimelineRig& rig)
          {
              EXPECT_EQ (rig.processor.snapshotCount(), 1);
              EXPECT_EQ (specOf (rig, 1), (ChordSpec { 5, 5, 0, -1, false }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig per case, since the handler edits the progression and a later case would
        // otherwise start from an earlier one's result.
        TimelineRig rig (VornTest::wholeBars (4));
        Editor::handleChordMenuResult (rig.editor.get(), 1, suggestions, c.id);
        c.check (rig);
    }
}

TEST (ChordMenuResult, AStaleSlotAfterTheProgressionShrankChangesNothing)
{
    TimelineRig rig (VornTest::wholeBars (8));
    // Mimics a menu that was opened on slot 6 of eight and answered after the progression had
    // become shorter.
    rig.processor.setLengthBars (4);
    rig.editor->refreshFromProcessor();
    const auto before = rig.processor.copyProgression();
    // The baselines are taken after the shrink, so that whatever the length change itself did is
    // not blamed on the handler.
    const auto snapshots = rig.processor.snapshotCount();

    Editor::handleChordMenuResult (rig.editor.get(), 6, someSuggestions(), 1208);
    Editor::handleChordMenuResult (rig.editor.get(), 6, someSuggestions(), 101);
    Editor::handleChordMenuResult (rig.editor.get(), 6, someSuggestions(), 3);

    EXPECT_EQ (rig.processor.copyProgression(), before);
    EXPECT_EQ (rig.processor.snapshotCount(), snapshots);
}

TEST (ChordMenuResult, AClosedEditorIgnoresTheResult)
{
    TimelineRig rig (VornTest::wholeBars (4));
    // A SafePointer turns null when its component is deleted, so the handler can receive it after
    // the editor has gone.
    juce::Component::SafePointer<Editor> editor (rig.editor.get());
    const auto before = rig.processor.copyProgression();
    rig.editor.reset();

    // The ids cover the commands, a suggestion and a custom chord. Slot 0 still exists in the
    // processor, so the closed editor is the only reason for these to be ignored.
    for (const int id : { 1, 2, 3, 4, 100, 1208 })
        Editor::handleChordMenuResult (editor, 0, someSuggestions(), id);

    EXPECT_EQ (rig.processor.copyProgression(), before);
    EXPECT_EQ (rig.processor.snapshotCount(), 1);
}
} // namespace
