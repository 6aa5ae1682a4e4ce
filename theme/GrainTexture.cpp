#include "GrainTexture.h"

#include <algorithm>
#include <cstdint>

namespace Vorn::theme
{
namespace
{
constexpr int grainSide = 128;
constexpr std::uint32_t grainSeed = 0x6c8e9cf5u;

std::uint32_t nextXorshift (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

juce::Image buildGrain()
{
    juce::Image image (juce::Image::ARGB, grainSide, grainSide, true);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    auto state = grainSeed;

    for (int y = 0; y < grainSide; ++y)
    {
        for (int x = 0; x < grainSide; ++x)
        {
            const auto a = nextXorshift (state);
            const auto b = nextXorshift (state);

            // Two uniform draws make a triangular distribution over -0.5 … 0.5.
            const auto v = (static_cast<float> (a & 0xffffu) / 65535.0f + static_cast<float> (b & 0xffffu) / 65535.0f - 1.0f) * 0.5f;

            // The alpha is the small integer itself: specks of 1 or 2 out of 255.
            const auto colour = v >= 0.0f ? juce::Colour (juce::uint8 { 255 }, juce::uint8 { 255 }, juce::uint8 { 255 }, static_cast<juce::uint8> (3.0f * v))
                                          : juce::Colour (juce::uint8 { 0 }, juce::uint8 { 0 }, juce::uint8 { 0 }, static_cast<juce::uint8> (-4.0f * v));
            pixels.setPixelColour (x, y, colour);
        }
    }

    return image;
}

// The largest premultiplied channel value of any grain pixel.
int strongestSpeck()
{
    static const int strongest = []
    {
        const juce::Image::BitmapData pixels (grainTexture(), juce::Image::BitmapData::readOnly);
        int value = 0;

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                value = std::max ({ value, static_cast<int> (pixel->getAlpha()), static_cast<int> (pixel->getRed()),
                                    static_cast<int> (pixel->getGreen()), static_cast<int> (pixel->getBlue()) });
            }
        }

        return value;
    }();

    return strongest;
}

// A speck at this opacity adds less than one level to any channel in JUCE's software renderer, which scales it by
// (opacity byte + 1) / 256 (+ 2 for single-channel images) and truncates, and less than half a level in
// renderers that round.
bool specksVanishAt (float opacity)
{
    const auto opacityByte = static_cast<int> (juce::Colours::black.withAlpha (opacity).getAlpha());
    const auto speck = strongestSpeck();
    return speck * (opacityByte + 2) < 256 && static_cast<float> (speck) * opacity < 0.5f;
}
} // namespace

const juce::Image& grainTexture()
{
    static const juce::Image grain = buildGrain();
    return grain;
}

void fillWithGrain (juce::Graphics& g, const juce::Path& area, float opacity)
{
    if (specksVanishAt (opacity))
        return;

    const juce::Graphics::ScopedSaveState savedState (g);
    g.setTiledImageFill (grainTexture(), 0, 0, opacity);
    g.fillPath (area);
}

} // namespace Vorn::theme
