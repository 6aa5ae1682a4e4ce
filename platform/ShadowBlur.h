#pragma once

#include <cstddef>
#include <vector>

namespace Vorn::platform
{

// A single-channel coverage mask (0 … 1, row-major). Samples outside it read as outsideValue.
struct ShadowMask
{
    int width = 0;
    int height = 0;
    float outsideValue = 0.0f;
    std::vector<float> values;

    float at (int x, int y) const noexcept
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return outsideValue;

        return values[static_cast<std::size_t> (y * width + x)];
    }
};

// Blurs the mask so that every sample spreads over at most `radius` samples in each direction: three box
// passes per axis whose half-widths add up to the radius, a close stand-in for a Gaussian that ends exactly
// at the radius.
void blurShadowMask (ShadowMask& mask, int radius);

} // namespace Vorn::platform
