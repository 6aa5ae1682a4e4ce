/*
 * Builds the right-hand menu of choices for one chord slot and carries out the item picked from
 * it. The item id is the link between the two halves: the builders encode a choice as a number,
 * and the result handler turns that number back into a processor call. The menu reports back
 * through a callback, so the callback carries the slot and the very suggestion list the menu was
 * built from. After a choice that changes something, the editor copies the processor's state
 * afresh.
 */
#include "ChordEditMenu.h"

#include "ChordVocabulary.h"
#include "TimelineTexts.h"
#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"
#include "ZolvaLookAndFeel.h"
#include "ZolvaPopupMenu.h"

#include <memory>
#include <optional>
#include <utility>

namespace Vorn
{

namespace
{
// The suggestion list is positional: entries 0 to 6 go under the in-key heading, everything after
// them under the borrowed one.
constexpr int diatonicSuggestions = 7;

// Decides the tick in the suggestion list. Other fields of the two specs are ignored, and a
// different bass is enough to make two chords differ.
bool sameSound (const ChordSpec& a, const ChordSpec& b)
{
    return a.root == b.root && a.bass == b.bass && a.quality == b.quality;
}

// The chord a custom-chord id names: a root and a quality over its own root, chosen by hand.
std::optional<ChordSpec> customChordOf (int id)
{
    // Also turns away zero and negative ids, so the divisions below never see a negative value.
    if (id < ChordMenuIds::firstCustomChord)
        return {};

    // Undoes the id built in customChordMenu: 1203 leaves 203, which is root 2 and quality 3.
    const auto value = id - ChordMenuIds::firstCustomChord;
    const auto root = (value / 100) % numKeys;
    const auto quality = value % 100;

    // Two digits are reserved for the quality, so a number past the end of the table can occur in
    // an id; it yields no chord and the handler then does nothing.
    if (quality >= numChordQualities)
        return {};

    return ChordSpec { root, root, quality, -1, false };
}

// The menu's header, drawn as the theme draws section headers but with only the slot part upper-cased: the
// chord symbol keeps its own letters, so a minor seventh reads Gm7 and not GM7.
class ChordMenuHeader final : public juce::PopupMenu::CustomComponent
{
public:
    // The false tells JUCE not to choose the item by itself when the component is clicked.
    explicit ChordMenuHeader (juce::String textToShow) : CustomComponent (false), shownText (std::move (textToShow)) {}

    void paint (juce::Graphics& g) override
    {
        theme::ZolvaLookAndFeel::drawSectionHeaderText (g, getLocalBounds(), shownText);
    }

    void getIdealSize (int& idealWidth, int& idealHeight) override
    {
        // Measures the same string that paint draws, so the upper-cased part fits.
        getLookAndFeel().getIdealPopupMenuSectionHeaderSizeWithOptions (shownText, -1, idealWidth, idealHeight, {});
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        // Keeps the drawn text out of the accessibility tree; the menu item itself has its own
        // plain text.
        return createIgnoredAccessibilityHandler (*this);
    }

private:
    const juce::String shownText;
};

void addHeader (juce::PopupMenu& menu, int slot, const juce::String& symbol)
{
    const auto slotText = "Chord Slot #" + juce::String (slot + 1);
    // The separator is not ASCII, so it has to be wrapped as UTF-8; a juce::String made from a
    // bare char pointer expects ASCII.
    const auto separator = juce::String (juce::CharPointer_UTF8 ("  \xe2\x80\xa2  "));

    juce::PopupMenu::Item header (slotText + separator + symbol);
    header.itemID = ChordMenuIds::header;
    header.isEnabled = false;
    // The item holds the component by reference count and deletes it with its last copy.
    header.customComponent = new ChordMenuHeader (slotText.toUpperCase() + separator + symbol);
    menu.addItem (std::move (header));
}

juce::PopupMenu suggestedChordMenu (const ChordSpec& current, const std::vector<ChordSpec>& suggestions, bool useFlats)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Scale Degrees (In Key)");

    for (size_t i = 0; i < suggestions.size(); ++i)
    {
        // Reached only when there are more than seven suggestions, so a short list gets no empty
        // second section.
        if (i == diatonicSuggestions)
        {
            menu.addSeparator();
            menu.addSectionHeader ("Borrowed / Modal Interchange");
        }

        // The index is all the id keeps: the fourth suggestion, i = 3, becomes 103. The handler
        // must therefore look it up in the same list, in the same order.
        menu.addItem (ChordMenuIds::firstSuggestion + (int) i, chordSymbolText (suggestions[i], useFlats), true,
                      sameSound (suggestions[i], current));
    }

    return menu;
}

juce::PopupMenu customChordMenu (const ChordSpec& current, bool useFlats)
{
    const auto separator = juce::String (juce::CharPointer_UTF8 ("   \xe2\x80\x94   "));
    juce::PopupMenu menu;

    // The tick here ignores the bass, unlike the one among the suggestions: a chord over a foreign
    // bass still ticks its root and quality.
    for (int root = 0; root < numKeys; ++root)
    {
        juce::PopupMenu rootMenu;

        for (int quality = 0; quality < numChordQualities; ++quality)
            rootMenu.addItem (ChordMenuIds::firstCustomChord + root * 100 + quality,
                              chordSymbolText ({ root, root, quality, -1, false }, useFlats) + separator
                                  + juce::String (qualityName (quality)),
                              true, root == current.root && quality == current.quality);

        menu.addSubMenu (juce::String (noteName (root, useFlats)) + " Chords", rootMenu);
    }

    return menu;
}
} // namespace

juce::PopupMenu buildChordEditMenu (const Chord& chord, int slot, int chordCount,
                                    const std::vector<ChordSpec>& suggestions, bool useFlats)
{
    // A chord of 3 beats shows as "1.5b + 1.5b".
    const auto half = juce::String (chord.lengthBeats * 0.5, 1) + "b";
    juce::PopupMenu menu;

    addHeader (menu, slot, chordSymbolText (chord.spec, useFlats));
    menu.addItem (ChordMenuIds::reroll, "Re-roll This Chord");
    menu.addItem (ChordMenuIds::toggleLock, chord.locked ? "Unlock Chord Slot" : "Lock Chord Slot");
    menu.addSeparator();
    menu.addSubMenu ("Replace with Suggested Chord", suggestedChordMenu (chord.spec, suggestions, useFlats));
    menu.addSubMenu ("Choose Custom Chord (Root / Type)", customChordMenu (chord.spec, useFlats));
    menu.addSeparator();
    // Neither half may become shorter than half a beat.
    menu.addItem (ChordMenuIds::split, "Split Chord in Half (" + half + " + " + half + ")", chord.lengthBeats >= 1.0);
    // The only chord left has no neighbor to merge into.
    menu.addItem (ChordMenuIds::remove, "Delete Chord (Merge into Neighbor)", chordCount >= 2);
    return menu;
}

void VornAudioProcessorEditor::showChordEditMenu (int slot, juce::Point<int> screenPosition)
{
    // The slot indexes the editor's displayed copy of the progression, so it is checked against
    // that copy.
    if (slot < 0 || slot >= (int) displayChords.size())
        return;

    const auto chord = displayChords[(size_t) slot];
    const auto useFlats = processorRef.shouldUseFlats();
    auto suggestions = processorRef.chordSuggestions();
    auto menu = buildChordEditMenu (chord, slot, (int) displayChords.size(), suggestions, useFlats);

    // The editor can be deleted while the menu is open, hence the SafePointer instead of a plain
    // this. Moving the suggestions is fine here because the menu has already been built from them.
    theme::showZolvaPopupMenu (menu, this, { screenPosition.x, screenPosition.y, 2, 2 }, "chord_edit_" + juce::String (slot),
                               [editor = SafePointer<VornAudioProcessorEditor> (this), slot,
                                suggestions = std::move (suggestions)] (int id)
                               { handleChordMenuResult (editor, slot, suggestions, id); });
}

void VornAudioProcessorEditor::handleChordMenuResult (SafePointer<VornAudioProcessorEditor> editor, int slot,
                                                      const std::vector<ChordSpec>& suggestions, int id)
{
    // JUCE reports 0 when a menu is dismissed without a choice.
    if (editor == nullptr || id == 0)
        return;

    auto& processor = editor->processorRef;
    auto acted = true;

    // The fixed ids are tested first, then the suggestion range, then custom chords. Ids that fit
    // nowhere leave acted false, so no refresh follows.
    if (id == ChordMenuIds::reroll)
        processor.rerollChordAt (slot);
    else if (id == ChordMenuIds::toggleLock)
        processor.toggleChordLock (slot);
    else if (id == ChordMenuIds::split)
        processor.splitChord (slot);
    else if (id == ChordMenuIds::remove)
        processor.mergeChord (slot);
    else if (id >= ChordMenuIds::firstSuggestion && id < ChordMenuIds::firstSuggestion + (int) suggestions.size())
        processor.replaceChord (slot, suggestions[(size_t) (id - ChordMenuIds::firstSuggestion)], false);
    else if (const auto custom = customChordOf (id))
        processor.replaceChord (slot, *custom, false);
    else
        acted = false;

    if (acted)
        editor->refreshFromProcessor();

    // Given back even when nothing was done, so that the chord keys work again after the menu.
    editor->grabKeyboardFocus();
}

} // namespace Vorn
