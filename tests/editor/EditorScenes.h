#pragma once

#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

// The named states of the window that the snapshots show and the paint tests render.
struct NamedScene
{
    const char* name;
    std::function<void (EditorScene&)> set;
};

inline void sixteenBarsScrolled (EditorScene& scene)
{
    scene.processor.setLengthBars (16);
    scene.settle();
    scene.editor->scrollX = scene.editor->maxScroll() * 0.5f;
    scene.editor->layoutCards();
}

inline void playingWithAnAuditionedCard (EditorScene& scene)
{
    scene.playAt (5.5);
    const auto& chord = scene.editor->displayChords.back();
    scene.processor.auditionChordIndex.store (chord.index);
    scene.processor.auditionPlayheadBeat.store (chord.startBeat + 0.25);
    scene.editor->hoveredCard = chord.index;
    scene.settle();
}

inline void reordering (EditorScene& scene)
{
    auto& editor = *scene.editor;
    editor.reordering = true;
    editor.dragSource = 1;
    editor.dropIndex = static_cast<int> (editor.cards.size()) - 1;
    editor.dragX = editor.cards.back().bounds.getX() - 20.0f;
}

inline void takePresent (EditorScene& scene)
{
    {
        const std::lock_guard<std::mutex> lock (scene.processor.engineMutex);
        scene.processor.take = scene.processor.phraseNotes;
    }

    scene.processor.takeLengthBeats.store (scene.processor.loopBeats());
    scene.processor.hasTake.store (true);
    scene.settle();
}

inline void updateAvailable (EditorScene& scene)
{
    scene.processor.updateManager.updateAvailable.store (true);
    scene.settle();
}

inline const std::vector<NamedScene>& namedScenes()
{
    static const std::vector<NamedScene> scenes { { "default", [] (EditorScene&) {} },
                                                  { "sixteen-bars-scrolled", sixteenBarsScrolled },
                                                  { "playing-auditioned", playingWithAnAuditionedCard },
                                                  { "reordering", reordering },
                                                  { "take-present", takePresent },
                                                  { "update-available", updateAvailable } };
    return scenes;
}

// Pointer states and scroll positions between whole pixels, over sixteen bars so that the cards scroll; the
// cards at either end of the well and those in its middle are each hovered, pressed and resized.
inline const std::vector<NamedScene>& interactionScenes()
{
    const auto scrolledTo = [] (float fraction, float extra)
    {
        return [fraction, extra] (EditorScene& scene)
        {
            scene.processor.setLengthBars (16);
            scene.settle();
            scene.editor->scrollX = juce::jmin (scene.editor->maxScroll() * fraction + extra, scene.editor->maxScroll());
            scene.editor->layoutCards();
        };
    };

    const auto withPointer = [scrolledTo] (float fraction, float extra, int card)
    {
        return [scrolledTo, fraction, extra, card] (EditorScene& scene)
        {
            scrolledTo (fraction, extra) (scene);
            auto& editor = *scene.editor;
            const auto last = static_cast<int> (editor.cards.size()) - 1;
            const auto k = juce::jlimit (0, last, card < 0 ? last : card);
            editor.hoveredCard = k;
            editor.hoveredMenu = k;
            editor.hoveredPlay = k + 1 <= last ? k + 1 : k;
            editor.hoveredLock = k > 0 ? k - 1 : k;
            editor.hoveredEdge = k;
            editor.resizingEdge = k > 0 ? k - 1 : -1;
            editor.pressedCard = k;
            editor.scrollDragging = true;
        };
    };

    static const std::vector<NamedScene> scenes {
        { "scrolled-a-quarter-pixel", scrolledTo (0.0f, 0.25f) },
        { "scrolled-a-third", scrolledTo (0.33f, 0.37f) },
        { "scrolled-half-a-pixel-from-the-end", scrolledTo (1.0f, -0.5f) },
        { "pointer-on-the-first-card", withPointer (0.0f, 0.0f, 0) },
        { "pointer-on-a-middle-card-scrolled", withPointer (0.41f, 0.63f, 5) },
        { "pointer-on-the-last-card-scrolled", withPointer (1.0f, -0.75f, -1) },
    };
    return scenes;
}

} // namespace VornTest
