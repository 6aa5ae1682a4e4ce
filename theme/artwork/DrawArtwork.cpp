// Draws the logo lockup and the application icon and writes them as PNG files into the folder given
// on the command line (the repository's theme/artwork when run through the vorn_redraw_artwork target).
#include "ArtworkPainters.h"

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

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vorn_draw_artwork <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const bool written = writePng (Vorn::artwork::renderLogoLockup(), folder.getChildFile ("LogoLockup.png"))
                      && writePng (Vorn::artwork::renderAppIcon(), folder.getChildFile ("AppIconSmall.png"));

    if (! written)
    {
        std::cerr << "cannot write the PNG files into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
