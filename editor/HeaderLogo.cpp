/*
 * Supplies the header's logo picture and paints it, with lettering as the fallback. The
 * preprocessor settles whether a picture is built in, and both builds meet in the painter's
 * validity check.
 */
#include "HeaderLogo.h"

#include "PaintPrimitives.h"

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
 #define VORN_HAS_LOGO_DATA 1
#else
 #define VORN_HAS_LOGO_DATA 0
#endif

namespace Vorn
{

juce::Image headerLogo()
{
   #if VORN_HAS_LOGO_DATA
    return juce::ImageCache::getFromMemory (BinaryData::LogoLockup_png, BinaryData::LogoLockup_pngSize);
   #else
    return {};
   #endif
}

void paintHeaderLogo (juce::Graphics& g, float centreY, const juce::Image& logo)
{
    if (logo.isValid())
    {
        const juce::Graphics::ScopedSaveState savedState (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (0.92f);
        // The width follows the picture's aspect ratio: 400 by 100 gives 13 * 400 / 100 = 52
        // pixels. jmax keeps the divisor at 1 or more.
        const auto width = 13.0f * static_cast<float> (logo.getWidth()) / static_cast<float> (juce::jmax (logo.getHeight(), 1));
        g.drawImage (logo, { 18.0f, centreY - 6.5f, width, 13.0f }, juce::RectanglePlacement::stretchToFit);
        return;
    }

    paint::drawLine (g, "VORN", paint::boldFont (13.4f, 0.14f), juce::Colour (0xffe9ebf0u),
                     { 18.0f, static_cast<float> (static_cast<int> (centreY - 10.0f)), 144.0f, 20.0f },
                     juce::Justification::centredLeft);
}

} // namespace Vorn
