// Renders the whole editor into PNG files at display scale 1 and 2 for a few named states, so that the
// window can be looked at without a display: vorn_editor_snapshots <output folder>.
#include "EditorScenes.h"

#include <iostream>

namespace
{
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

    for (const auto& state : VornTest::namedScenes())
    {
        VornTest::EditorScene scene;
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
