#include "ShadowBlur.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Vorn::platform
{
namespace
{
// Each row is copied between runs of the outside value first, so the running sum needs no edge tests.
void boxBlurRows (const float* source, float* destination, int width, int height, int halfWidth, float outside)
{
    const auto scale = 1.0f / static_cast<float> (2 * halfWidth + 1);
    const auto pad = static_cast<size_t> (halfWidth + 1);
    const auto columns = static_cast<size_t> (width);
    std::vector<float> padded (columns + 2 * pad, outside);

    for (int y = 0; y < height; ++y)
    {
        const auto* row = source + static_cast<size_t> (y) * columns;
        auto* out = destination + static_cast<size_t> (y) * columns;
        std::copy (row, row + columns, padded.begin() + static_cast<std::ptrdiff_t> (pad));

        // padded[pad + x] holds sample x.
        const auto* samples = padded.data() + pad;
        auto sum = 0.0f;

        for (int x = -halfWidth; x <= halfWidth; ++x)
            sum += samples[x];

        for (int x = 0; x < width; ++x)
        {
            out[x] = sum * scale;
            sum += samples[x + halfWidth + 1] - samples[x - halfWidth];
        }
    }
}

// Walks down the rows with one running sum per column, so every access stays row by row.
void boxBlurColumns (const float* source, float* destination, int width, int height, int halfWidth, float outside)
{
    const auto scale = 1.0f / static_cast<float> (2 * halfWidth + 1);
    const auto columns = static_cast<size_t> (width);
    std::vector<float> sums (columns, 0.0f);

    const auto addRow = [&] (int y, float sign)
    {
        if (y < 0 || y >= height)
        {
            for (auto& sum : sums)
                sum += sign * outside;

            return;
        }

        const auto* row = source + static_cast<size_t> (y) * columns;

        for (size_t x = 0; x < columns; ++x)
            sums[x] += sign * row[x];
    };

    for (int y = -halfWidth; y <= halfWidth; ++y)
        addRow (y, 1.0f);

    for (int y = 0; y < height; ++y)
    {
        auto* out = destination + static_cast<size_t> (y) * columns;

        for (size_t x = 0; x < columns; ++x)
            out[x] = sums[x] * scale;

        addRow (y + halfWidth + 1, 1.0f);
        addRow (y - halfWidth, -1.0f);
    }
}
} // namespace

void blurShadowMask (ShadowMask& mask, int radius)
{
    if (radius <= 0 || mask.width <= 0 || mask.height <= 0)
        return;

    const auto first = radius / 3;
    const auto second = (radius - first) / 2;
    const std::array<int, 3> halfWidths { first, second, radius - first - second };

    std::vector<float> scratch (mask.values.size());

    for (auto halfWidth : halfWidths)
    {
        if (halfWidth == 0)
            continue;

        boxBlurRows (mask.values.data(), scratch.data(), mask.width, mask.height, halfWidth, mask.outsideValue);
        boxBlurColumns (scratch.data(), mask.values.data(), mask.width, mask.height, halfWidth, mask.outsideValue);
    }

    // Running sums drift a hair outside 0 … 1.
    for (auto& value : mask.values)
        value = std::clamp (value, 0.0f, 1.0f);
}

} // namespace Vorn::platform
