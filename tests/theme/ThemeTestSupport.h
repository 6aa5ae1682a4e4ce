/*
 * Helpers that paint into an image in memory and then compare or measure its pixels. A test passes
 * its drawing code to paintImage and hands the result to the comparison functions; none of them
 * keeps state.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Vorn::theme::testing
{

// Paints into a fresh ARGB image, cleared to `background`, optionally at a device scale.
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                               juce::Colour background = juce::Colours::transparentBlack, float scale = 1.0f)
{
    // The software image type keeps the pixels in ordinary memory, so no native window or graphics
    // context is needed to paint or read them.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (width) * scale),
                       juce::roundToInt (static_cast<float> (height) * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    // From here on the callback draws in logical units. Tests that read pixels must multiply by
    // the scale themselves.
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// Compares pixel by pixel, because juce::Image's own == only tells whether two images share their
// data. Images of different size are never the same.
inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// Largest per-channel difference between two colours, alpha included.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

// Plain mean of the three channels, from 0 to 255. Alpha is ignored, so transparent black and
// opaque black both give 0.
inline float brightness (juce::Colour c)
{
    return (static_cast<float> (c.getRed()) + static_cast<float> (c.getGreen()) + static_cast<float> (c.getBlue())) / 3.0f;
}

} // namespace Vorn::theme::testing
