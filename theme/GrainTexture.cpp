#include "GrainTexture.h"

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
} // namespace

const juce::Image& grainTexture()
{
    static const juce::Image grain = buildGrain();
    return grain;
}

} // namespace Vorn::theme
