/*
 * Softens a coverage mask in place with up to three rounds of box averaging, each a row pass
 * followed by a column pass. The row pass writes into a scratch buffer and the column pass reads
 * it back into the mask, so neither overwrites samples it still has to read. Both slide running
 * sums along, which keeps the work per sample the same for every radius.
 */
#include "ShadowBlur.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Vorn::platform
{
namespace
{
// Blurs `Rows` rows side by side: their running sums are independent, so the processor overlaps them.
// Each row is first copied between runs of the outside value, so the sums need no edge tests.
template <std::size_t Rows>
void boxBlurRowGroup (const float* source, float* destination, int width, int halfWidth, float outside,
                      std::vector<float>& padded)
{
    const auto scale = 1.0f / static_cast<float> (2 * halfWidth + 1);
    // The left side needs halfWidth samples, but the slide after the last column still reads
    // sample width + halfWidth, hence the one extra.
    const auto pad = static_cast<size_t> (halfWidth + 1);
    const auto columns = static_cast<size_t> (width);
    const auto stride = columns + 2 * pad;
    // Refills the reused buffer, clearing the previous group's rows; it may reallocate, so the
    // pointers below are taken afterwards.
    padded.assign (stride * Rows, outside);

    const float* samples[Rows];
    float* out[Rows];
    float sums[Rows];

    for (std::size_t r = 0; r < Rows; ++r)
    {
        const auto* row = source + r * columns;
        std::copy (row, row + columns, padded.begin() + static_cast<std::ptrdiff_t> (r * stride + pad));
        samples[r] = padded.data() + r * stride + pad; // samples[r][x] is sample x
        out[r] = destination + r * columns;
        sums[r] = 0.0f;

        for (int x = -halfWidth; x <= halfWidth; ++x)
            sums[r] += samples[r][x];
    }

    for (int x = 0; x < width; ++x)
    {
        for (std::size_t r = 0; r < Rows; ++r)
        {
            out[r][x] = sums[r] * scale;
            // Slides the window for the next column: with halfWidth 1, column 0 averages samples
            // -1, 0 and 1, then sample 2 enters and -1 leaves.
            sums[r] += samples[r][x + halfWidth + 1] - samples[r][x - halfWidth];
        }
    }
}

void boxBlurRows (const float* source, float* destination, int width, int height, int halfWidth, float outside)
{
    constexpr std::size_t group = 4;
    const auto columns = static_cast<size_t> (width);
    std::vector<float> padded;
    int y = 0;

    for (; y + static_cast<int> (group) <= height; y += static_cast<int> (group))
        boxBlurRowGroup<group> (source + static_cast<size_t> (y) * columns, destination + static_cast<size_t> (y) * columns,
                                width, halfWidth, outside, padded);

    // Rows left over from the groups of four: a height of 10 leaves rows 8 and 9.
    for (; y < height; ++y)
        boxBlurRowGroup<1> (source + static_cast<size_t> (y) * columns, destination + static_cast<size_t> (y) * columns,
                            width, halfWidth, outside, padded);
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

    // Fills the sums with the window centred on row 0, rows above the mask included.
    for (int y = -halfWidth; y <= halfWidth; ++y)
        addRow (y, 1.0f);

    for (int y = 0; y < height; ++y)
    {
        auto* out = destination + static_cast<size_t> (y) * columns;

        for (size_t x = 0; x < columns; ++x)
            out[x] = sums[x] * scale;

        addRow (y + halfWidth + 1, 1.0f);
        // Subtracts a row whose output is already written, so source and destination must be
        // different buffers.
        addRow (y - halfWidth, -1.0f);
    }
}
} // namespace

void blurShadowMask (ShadowMask& mask, int radius)
{
    if (radius <= 0 || mask.width <= 0 || mask.height <= 0)
        return;

    // The last pass takes what rounding leaves: radius 10 gives 3, 3 and 4, while radius 1 gives
    // 0, 0 and 1, and the zero passes are skipped.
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
