#pragma once

#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"

#include <memory>

namespace VornTest
{

// A processor and its editor laid out by the editor itself, with its timer stopped so that nothing changes
// between paints unless a scene says so.
struct EditorScene
{
    Vorn::VornAudioProcessor processor;
    std::unique_ptr<Vorn::VornAudioProcessorEditor> editor { std::make_unique<Vorn::VornAudioProcessorEditor> (processor) };

    EditorScene() { editor->stopTimer(); }
    ~EditorScene() { editor.reset(); }

    // Playing from the given beat, with the chord under it as the current one.
    void playAt (double beat)
    {
        processor.playing.store (true);
        processor.playheadBeat.store (beat);

        for (const auto& chord : editor->displayChords)
            if (beat >= chord.startBeat && beat < chord.endBeat())
                processor.currentChordIndex.store (chord.index);
    }

    // Follows the processor once, as the timer does, after a scene changed it.
    void settle()
    {
        editor->refreshFromProcessor();
        editor->resized();
        editor->timerCallback();
    }

    // The whole window with its child components, at a display scale.
    juce::Image render (float scale)
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }
};

} // namespace VornTest
