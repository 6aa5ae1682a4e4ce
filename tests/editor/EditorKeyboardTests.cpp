/*
 * Plays chords from the computer keyboard by calling the editor's key and timer methods directly,
 * with a set of held keys standing in for the real key state. A press or release updates that set,
 * then notifies the editor, and the tests read the result from the processor's audition index and
 * the editor's held key. The order matters because the editor may ask which keys are down while it
 * handles a call.
 */
#include "ChordKeyTable.h"
#include "EditorTestSupport.h"

#include <set>

using namespace VornEditorTest;

namespace
{

// The editor's key-state question answered from a set of keys the test holds down.
struct HeldKeys
{
    // The callback reads the set through this object, so later changes to it are seen without
    // installing again.
    void install (Vorn::VornAudioProcessorEditor& editor)
    {
        editor.isKeyDown = [this] (int keyCode) { return down.count (keyCode) > 0; };
    }

    // Holds codes exactly as pressed: 'a' and 'A' are separate entries, so a release must use the
    // same case as its press.
    std::set<int> down;
};

// The text character is 0, so the editor has to recognise the key by its code.
juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }

class EditorKeyboard : public EditorFixture
{
protected:
    void SetUp() override
    {
        makeEditor();
        held.install (*editor);
        // The tests reach up to F, which is slot 3, so at least four chords are needed.
        ASSERT_GE (editor->displayChords.size(), 4u);
    }

    // A key goes down: its state first, then the key press, as the display delivers them.
    bool press (int code, juce::ModifierKeys mods = {})
    {
        held.down.insert (code);
        editor->keyStateChanged (true);
        return editor->keyPressed (key (code, mods));
    }

    // The editor must return false here, leaving the release available to other listeners.
    void release (int code)
    {
        held.down.erase (code);
        EXPECT_FALSE (editor->keyStateChanged (false));
    }

    // The slot now sounding, or -1 for none.
    int auditioned() const { return processor.auditionChordIndex.load(); }

    HeldKeys held;
};

} // namespace

TEST (ChordKeys, TheTableMapsSixteenKeysToSlots)
{
    const char* const labels[] { "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "Z", "X", "C", "V", "B", "N" };

    for (int slot = 0; slot < 16; ++slot)
    {
        const auto code = static_cast<int> (labels[slot][0]);
        EXPECT_EQ (Vorn::chordSlotForKey (code), slot) << labels[slot];
        // Lower case must find the same slot; the semicolon has no lower case and is simply looked
        // up again.
        EXPECT_EQ (Vorn::chordSlotForKey (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code)), slot);
        EXPECT_EQ (Vorn::chordKeyLabel (slot), labels[slot]);
    }

    // 0x10041 has the code of 'A' in its low 16 bits, so it would match if a lookup cut the code
    // short.
    for (const int code : { int ('Q'), int ('q'), int ('M'), int ('1'), int (' '), 0, -1, 0x10041 })
        EXPECT_EQ (Vorn::chordSlotForKey (code), -1) << code;

    EXPECT_EQ (Vorn::chordKeyLabel (-1), "");
    EXPECT_EQ (Vorn::chordKeyLabel (16), "");
}

TEST_F (EditorKeyboard, HoldingAKeyStartsItsSlotOnceAndReleasingStopsIt)
{
    EXPECT_TRUE (press ('a'));
    EXPECT_EQ (auditioned(), 0);
    EXPECT_EQ (editor->heldKeySlot, 0);
    EXPECT_EQ (editor->heldKeyCode, 'a');

    // Auto-repeat: the same key again is used and starts nothing new.
    processor.auditionChordIndex = 7;
    // The 7 is a marker: restarting the chord would put the index back to 0.
    EXPECT_TRUE (editor->keyPressed (key ('a')));
    EXPECT_EQ (auditioned(), 7);
    processor.auditionChordIndex = 0;

    // The key is still in the set, so the timer's check must leave the chord sounding.
    editor->timerCallback();
    EXPECT_EQ (auditioned(), 0);

    release ('a');
    EXPECT_EQ (auditioned(), -1);
    EXPECT_EQ (editor->heldKeySlot, -1);
    EXPECT_EQ (editor->heldKeyCode, 0);
}

TEST_F (EditorKeyboard, ASecondKeyTakesOverAndReleasingItHandsBack)
{
    EXPECT_TRUE (press ('A'));
    EXPECT_TRUE (press ('S'));
    EXPECT_EQ (auditioned(), 1);
    EXPECT_EQ (editor->heldKeySlot, 1);

    // A is still down, so its chord returns instead of silence.
    release ('S');
    EXPECT_EQ (auditioned(), 0);
    EXPECT_EQ (editor->heldKeySlot, 0);
    EXPECT_EQ (editor->heldKeyCode, 'A');

    release ('A');
    EXPECT_EQ (auditioned(), -1);
}

TEST_F (EditorKeyboard, ReleasingTheHeldKeyHandsTheChordToTheLowestSlotStillDown)
{
    press ('F');
    press ('D');
    press ('S');
    EXPECT_EQ (auditioned(), 1);

    // F (slot 3) and D (slot 2) remain down, and the lower slot wins.
    release ('S');
    EXPECT_EQ (auditioned(), 2);
    EXPECT_EQ (editor->heldKeyCode, 'D');
}

TEST_F (EditorKeyboard, AReleaseWithoutAKeyEventIsCaughtByTheTimer)
{
    press ('A');
    // Empties the set without telling the editor, so the timer has to find out by asking for the
    // key state.
    held.down.clear();
    editor->timerCallback();
    EXPECT_EQ (auditioned(), -1);
    EXPECT_EQ (editor->heldKeySlot, -1);
}

TEST_F (EditorKeyboard, ShiftAndAltDoNotStopAChordKey)
{
    EXPECT_TRUE (press ('a', juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (auditioned(), 0);
    EXPECT_TRUE (press ('S', juce::ModifierKeys::altModifier));
    EXPECT_EQ (auditioned(), 1);
}

TEST_F (EditorKeyboard, KeysForSlotsThatDoNotExistAndCtrlKeysAreNotUsed)
{
    processor.setLengthBars (1);
    // The length was changed on the processor directly, so the editor must fetch the shorter
    // progression.
    editor->refreshFromProcessor();
    const auto slots = static_cast<int> (editor->displayChords.size());
    ASSERT_LT (slots, 16);

    // Indexing with the chord count picks the first key past the last chord: with four chords,
    // that is entry 4, the G key.
    EXPECT_FALSE (editor->keyPressed (key (Vorn::chordKeyTable[(size_t) slots].keyCode)));
    EXPECT_FALSE (editor->keyPressed (key ('a', juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (editor->keyPressed (key ('Q')));
    EXPECT_EQ (auditioned(), -1);
    EXPECT_EQ (editor->heldKeySlot, -1);
}

TEST_F (EditorKeyboard, SpaceStartsAndStopsPlaybackUnlessAModifierIsHeld)
{
    EXPECT_TRUE (editor->keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (processor.playing.load());
    EXPECT_TRUE (editor->playButton.getToggleState());

    // Playback is running here, so a modified space that still toggled would be seen as a stop.
    for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                             juce::ModifierKeys::altModifier })
    {
        EXPECT_FALSE (editor->keyPressed (key (juce::KeyPress::spaceKey, mods)));
        EXPECT_TRUE (processor.playing.load());
    }

    EXPECT_TRUE (editor->keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (processor.playing.load());
    EXPECT_FALSE (editor->playButton.getToggleState());
}

TEST_F (EditorKeyboard, NoKeyIsUsedWhileTheUpdatePanelShows)
{
    // While the panel shows, both the space key and a chord key must be declined and change
    // nothing.
    editor->updateOverlay.setVisible (true);
    EXPECT_FALSE (editor->keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (press ('A'));
    EXPECT_FALSE (processor.playing.load());
    EXPECT_EQ (auditioned(), -1);
}

TEST_F (EditorKeyboard, ClosingTheEditorStopsAHeldChord)
{
    press ('A');
    ASSERT_EQ (auditioned(), 0);
    // No release is ever sent, so destroying the editor itself must end the chord.
    editor.reset();
    EXPECT_EQ (auditioned(), -1);
}
