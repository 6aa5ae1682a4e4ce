/*
 * Paints the parts of a window that belong to the look-and-feel: a flat title bar with the
 * window's name, and no frame.
 */
#include "ZolvaLookAndFeel.h"

#include "ThemeFont.h"
#include "ThemePalette.h"

namespace Vorn::theme
{

// Empty on purpose of the override: a resizable window gets no border line.
void ZolvaLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
}

void ZolvaLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                   int titleSpaceX, int titleSpaceW, const juce::Image*,
                                                   bool drawTitleTextOnLeft)
{
    g.setColour (bgWindow);
    g.fillRect (0, 0, w, h);

    g.setColour (textPrimary.withAlpha (0.88f));
    g.setFont (themeFont (12.5f, false).withExtraKerningFactor (0.06f));
    // The last argument lets a title too long for its space end in an ellipsis.
    g.drawText (window.getName(), titleSpaceX, 0, titleSpaceW, h,
                drawTitleTextOnLeft ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

} // namespace Vorn::theme
