#pragma once

#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"
#include "WindowTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
inline void PrintTo (const Rectangle<int>& r, std::ostream* out) { *out << r.toString(); }
} // namespace juce

namespace VornEditorTest
{

using VornTest::hasXdotool;
using VornTest::pumpFor;
using VornTest::pumpUntil;
using VornTest::xdotool;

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

        VornTest::showInWindow (*editor, topLeft);
        VornTest::waitForSettledFocus (*editor);
    }

    // The native window id of the editor's window, for xdotool.
    juce::String windowId() const { return VornTest::windowIdOf (*editor); }

    Vorn::VornAudioProcessor processor;
    std::unique_ptr<Vorn::VornAudioProcessorEditor> editor;
};

} // namespace VornEditorTest
