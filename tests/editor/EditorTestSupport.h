#pragma once

#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"
#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
namespace detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

inline void PrintTo (const Rectangle<int>& r, std::ostream* out) { *out << r.toString(); }
} // namespace juce

namespace VornEditorTest
{

// Runs the message loop until the condition holds or the time is up; tells whether it holds.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    return condition();
}

inline void pump (int milliseconds = 20)
{
    pumpUntil ([] { return false; }, milliseconds);
}

// A processor and its editor, the editor built the way the processor's createEditor builds it.
struct EditorFixture : ::testing::Test
{
    void makeEditor() { editor = std::make_unique<Vorn::VornAudioProcessorEditor> (processor); }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();

        editor.reset();
    }

    // Puts the editor on the display as a window of its own and waits until it can take the keyboard focus.
    void showEditor (juce::Point<int> topLeft = { 40, 40 })
    {
        if (editor == nullptr)
            makeEditor();

        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        pumpUntil ([this] { return editor->getPeer() != nullptr && editor->isShowing(); });
        editor->grabKeyboardFocus();
        pumpUntil ([this] { return editor->hasKeyboardFocus (false); });

        // The display's own focus events for the new window arrive a little later; let them pass first.
        pump (150);
    }

    // The native window id of the editor's window, for xdotool.
    juce::String windowId() const
    {
        auto* peer = editor->getPeer();
        return peer != nullptr ? juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (peer->getNativeHandle())))
                               : juce::String();
    }

    Vorn::VornAudioProcessor processor;
    std::unique_ptr<Vorn::VornAudioProcessorEditor> editor;
};

// Runs xdotool with the arguments and waits for it; false when it is missing or fails.
inline bool xdotool (const juce::String& arguments)
{
    juce::ChildProcess process;

    if (! process.start ("xdotool " + arguments))
        return false;

    process.waitForProcessToFinish (5000);
    return process.getExitCode() == 0;
}

inline bool hasXdotool()
{
    juce::ChildProcess process;
    return process.start ("xdotool version") && process.waitForProcessToFinish (5000) && process.getExitCode() == 0;
}

} // namespace VornEditorTest
