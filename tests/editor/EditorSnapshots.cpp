// Renders the whole editor into PNG files at display scale 1 and 2 for a few named states, so that the
// window can be looked at without a display: vorn_editor_snapshots <output folder>.
#include "EditorScenes.h"

#include <functional>
#include <iostream>

namespace
{
using VornTest::EditorScene;

struct NamedState
{
    const char* name;
    std::function<void (EditorScene&)> set;
};

void sixteenBarsScrolled (EditorScene& scene)
{
    scene.processor.setLengthBars (16);
    scene.settle();
    scene.editor->scrollX = scene.editor->maxScroll() * 0.5f;
    scene.editor->layoutCards();
}

void playingWithAnAuditionedCard (EditorScene& scene)
{
    scene.playAt (5.5);
    const auto& chord = scene.editor->displayChords.back();
    scene.processor.auditionChordIndex.store (chord.index);
    scene.processor.auditionPlayheadBeat.store (chord.startBeat + 0.25);
    scene.editor->hoveredCard = chord.index;
    scene.settle();
}

void reordering (EditorScene& scene)
{
    auto& editor = *scene.editor;
    editor.reordering = true;
    editor.dragSource = 1;
    editor.dropIndex = static_cast<int> (editor.cards.size()) - 1;
    editor.dragX = editor.cards.back().bounds.getX() - 20.0f;
}

void takePresent (EditorScene& scene)
{
    {
        const std::lock_guard<std::mutex> lock (scene.processor.engineMutex);
        scene.processor.take = scene.processor.phraseNotes;
    }

    scene.processor.takeLengthBeats.store (scene.processor.loopBeats());
    scene.processor.hasTake.store (true);
    scene.settle();
}

void updateAvailable (EditorScene& scene)
{
    scene.processor.updateManager.updateAvailable.store (true);
    scene.settle();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vorn_editor_snapshots <output folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const NamedState states[] = { { "default", [] (EditorScene&) {} },
                                  { "sixteen-bars-scrolled", sixteenBarsScrolled },
                                  { "playing-auditioned", playingWithAnAuditionedCard },
                                  { "reordering", reordering },
                                  { "take-present", takePresent },
                                  { "update-available", updateAvailable } };

    for (const auto& state : states)
    {
        EditorScene scene;
        state.set (scene);

        for (const int scale : { 1, 2 })
        {
            const auto file = folder.getChildFile (juce::String (state.name) + "@" + juce::String (scale) + "x.png");

            if (! writePng (scene.render (static_cast<float> (scale)), file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }

            std::cout << file.getFullPathName() << "\n";
        }
    }

    return 0;
}
