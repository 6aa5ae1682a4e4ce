/*
 * Paints the MIDI drag handles into images and checks their pixels. The expected picture is not
 * stored but put together on the spot: the theme's button face is painted on the same backdrop,
 * and the dot, halo or label is added to it in the expected colour and font. The tests therefore
 * pin down what a handle adds to the plain button, and a change to the button painter alone
 * reaches both sides. States are set directly on the handle's hovered and dragging fields, or
 * through the processor's take.
 */
#include "ButtonPainters.h"
#include "ExportTestSupport.h"
#include "MidiDragHandleComponent.h"
#include "ThemeFont.h"
#include "ThemePalette.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vorn;
using namespace VornTest;

namespace
{
// Opaque, so that the half-transparent parts of a face blend with the same known colour in both
// pictures.
const juce::Colour backdrop { 0xff101114 };

juce::Image painted (juce::Rectangle<int> size, const std::function<void (juce::Graphics&)>& paint)
{
    // A software image keeps its pixels in plain memory, so reading them back does not depend on
    // the platform's own image type.
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (backdrop);
    paint (g);
    return image;
}

// Calls paint directly, so the handle needs no window and no parent.
juce::Image paintedHandle (MidiDragHandleComponent& handle)
{
    return painted (handle.getLocalBounds(), [&] (juce::Graphics& g) { handle.paint (g); });
}

// The handle's button face alone, on its bounds reduced by 1.
juce::Image buttonAlone (const MidiDragHandleComponent& handle, bool accented, bool hovered, juce::Colour accent)
{
    return painted (handle.getLocalBounds(), [&] (juce::Graphics& g)
    {
        theme::paintThemeButton (g, handle.getLocalBounds().toFloat().reduced (1.0f), accented, hovered, accent, 7.0f, true);
    });
}

// The largest difference in a single channel, from 0 to 255. Colours (10, 20, 30) and (12, 20, 25)
// of equal alpha are 5 apart.
int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

// The largest difference, right of fromX, between the painted handle and the button with just this text
// drawn on it: centred on one line between textLeft and the button's right edge.
int labelMismatch (const juce::Image& image, juce::Image button, const juce::String& text, const juce::Font& font,
                   juce::Colour colour, float textLeft, int fromX)
{
    // The same face as in buttonAlone, so that the text is centred within the same edges.
    const auto face = image.getBounds().toFloat().reduced (1.0f);
    {
        juce::Graphics g (button);
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (textLeft, face.getY(), face.getRight() - textLeft, face.getHeight()),
                    juce::Justification::centred, false);
    }

    int worst = 0;

    // The columns left of fromX hold the dot or the grip, which the tests check pixel by pixel
    // instead.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < image.getWidth(); ++x)
            worst = std::max (worst, distance (image.getPixelAt (x, y), button.getPixelAt (x, y)));

    return worst;
}

struct HandlePaint : ::testing::Test
{
    HandlePaint()
    {
        usePerformance (processor);
        // The editor's sizes: the main handle 130 x 38, a lane handle 69 x 34.
        main.setBounds (0, 0, 130, 38);
        chords.setBounds (0, 0, 69, 34);
    }

    // Declared before the handles, which are built with it, so it is also destroyed after them.
    VornAudioProcessor processor;
    MidiDragHandleComponent chords { processor, laneChords, "CHORDS", theme::laneChords, true };
    MidiDragHandleComponent main { processor, laneAll, "DRAG MIDI", theme::accentLight, false };
};
} // namespace

TEST_F (HandlePaint, LaneHandleDotHaloAndLabelFollowHoverAndDrag)
{
    const struct { bool hovered, dragging; } states[] { { false, false }, { true, false }, { false, true } };

    for (const auto& s : states)
    {
        chords.hovered = s.hovered;
        chords.dragging = s.dragging;
        // Hovering and dragging light the handle alike; only dragging also accents the button and
        // makes the label bold.
        const bool lit = s.hovered || s.dragging;
        const auto image = paintedHandle (chords);
        const auto button = buttonAlone (chords, s.dragging, s.hovered, theme::laneChords);

        // Centre line y = 17. The dot of diameter 4.6 centred at x 12.3; the halo of 8.2 around it, when lit.
        EXPECT_EQ (image.getPixelAt (12, 16), theme::laneChords) << s.hovered << s.dragging;
        EXPECT_EQ (image.getPixelAt (12, 17), theme::laneChords) << s.hovered << s.dragging;

        // The halo spans x 8.2 to 16.4 and the dot 10 to 14.6, so pixels 9 and 15 lie inside the
        // halo but outside the dot. When the handle is not lit they must show the bare button.
        for (const auto& halo : { juce::Point<int> (9, 16), juce::Point<int> (15, 16) })
        {
            const auto plain = button.getPixelAt (halo.x, halo.y);
            // The halo is the lane colour at 30 percent over the button. The tolerance of 2 per
            // channel leaves room for rounding in the blend.
            const auto expected = lit ? plain.overlaidWith (theme::laneChords.withAlpha (0.3f)) : plain;
            EXPECT_LE (distance (image.getPixelAt (halo.x, halo.y), expected), 2) << s.hovered << s.dragging;
        }

        // Elsewhere the face is the plain button, accented while dragging.
        EXPECT_EQ (image.getPixelAt (20, 4), button.getPixelAt (20, 4));
        EXPECT_EQ (image.getPixelAt (64, 17), button.getPixelAt (64, 17));

        const auto font = theme::themeFont (9.4f, s.dragging).withExtraKerningFactor (0.08f);
        const auto colour = lit ? theme::textPrimary : theme::textSecondary;
        const auto other = lit ? theme::textSecondary : theme::textPrimary;
        EXPECT_LE (labelMismatch (image, button, "CHORDS", font, colour, 16.0f, 18), 2) << s.hovered << s.dragging;
        // The counterpart to the line above: the label in the other text colour must differ
        // clearly, which shows that the comparison can tell the two apart.
        EXPECT_GT (labelMismatch (image, button, "CHORDS", font, other, 16.0f, 18), 10) << s.hovered << s.dragging;
    }

    // Bold only while dragging.
    chords.hovered = true;
    chords.dragging = false;
    // The handle is hovered but not dragged, so its label must differ from the same text in bold.
    EXPECT_GT (labelMismatch (paintedHandle (chords), buttonAlone (chords, false, true, theme::laneChords), "CHORDS",
                              theme::themeFont (9.4f, true).withExtraKerningFactor (0.08f), theme::textPrimary, 16.0f, 18),
               40);
}

TEST_F (HandlePaint, MainHandleShowsTheGripAndItsLabel)
{
    for (const bool hovered : { false, true })
    {
        main.hovered = hovered;
        const auto image = paintedHandle (main);
        const auto button = buttonAlone (main, false, hovered, theme::accentLight);

        // Centre line y = 19: dots at x 12 and 16, y 14, 18 and 22.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                EXPECT_EQ (image.getPixelAt (12 + 4 * column, 14 + 4 * row), hovered ? theme::accentLight : theme::textDim)
                    << row << ", " << column;

        // Between the two columns of dots the bare button shows through, so the grip is separate
        // dots and not a filled block.
        EXPECT_EQ (image.getPixelAt (14, 14), button.getPixelAt (14, 14));
        // The grip ends before x 20, where the comparison begins, so only the label and the button
        // face are compared.
        EXPECT_LE (labelMismatch (image, button, "DRAG MIDI", theme::themeFont (9.8f, true).withExtraKerningFactor (0.09f),
                                  hovered ? juce::Colours::white : theme::textPrimary, 21.0f, 20),
                   2);
    }
}

TEST_F (HandlePaint, MainHandleWithATakeIsTheRedRecordingHandleUntilTheTakeIsCleared)
{
    useTake (processor);

    const auto image = paintedHandle (main);
    // Expected accented although the handle is not being dragged: with a take the recording face
    // is lit by itself.
    const auto button = buttonAlone (main, true, false, theme::recordRed);

    // The dot of diameter 5.2 centred at (14, 19) inside its halo of 9.2; no grip, no label.
    EXPECT_EQ (image.getPixelAt (13, 18), theme::recordRed);
    // The dot spans x 11.4 to 16.6 and the halo 9.4 to 18.6, so pixel 10 shows the halo alone.
    EXPECT_LE (distance (image.getPixelAt (10, 18), button.getPixelAt (10, 18).overlaidWith (theme::recordRed.withAlpha (0.32f))), 2);
    // The take's 13 beats appear in the label as 4 bars. The halo ends before x 20, so it stays
    // out of this comparison.
    EXPECT_LE (labelMismatch (image, button, "DRAG REC (4B)", theme::themeFont (9.4f, true).withExtraKerningFactor (0.06f),
                              juce::Colours::white, 22.0f, 20),
               2);

    // A lane handle keeps its own face with a take.
    EXPECT_EQ (paintedHandle (chords).getPixelAt (12, 16), theme::laneChords);

    // No handle is told about the change; the next paint alone brings the grip and the normal
    // label back.
    processor.clearTake();
    const auto cleared = paintedHandle (main);
    EXPECT_EQ (cleared.getPixelAt (12, 14), theme::textDim);
    EXPECT_LE (labelMismatch (cleared, buttonAlone (main, false, false, theme::accentLight), "DRAG MIDI",
                              theme::themeFont (9.8f, true).withExtraKerningFactor (0.09f), theme::textPrimary, 21.0f, 20),
               2);
}

TEST_F (HandlePaint, HandlesTooSmallForTheirFacePaintWithoutFault)
{
    // The face is the bounds reduced by 1 on each side, so all three sizes leave it without any
    // width: 2 by 30 becomes 0 by 28. There is no picture to compare here; the paint calls only
    // have to return.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (2, 30) })
    {
        main.setBounds (0, 0, size.x, size.y);
        chords.setBounds (0, 0, size.x, size.y);
        paintedHandle (main);
        paintedHandle (chords);
    }
}
