#include "PixelPieces.h"

#include <algorithm>

namespace Vorn::theme
{
namespace
{
// A shorter run of one colour costs more to fill as a rectangle than to copy as pixels.
constexpr int shortestSolidRun = 16;

// The other pixels are gathered in bands of rows: the columns that hold anything in a band form stretches, and a
// stretch joins a piece from the band above that spans nearly the same columns when the empty pixels this adds
// cost less to copy than drawing one more piece costs.
constexpr int bandHeight = 4;
constexpr int mergeAllowancePixels = 512;

// Empty columns between two stretches of content that are cheaper copied than starting another stretch; also how
// far a stretch's ends may lie from those of the piece it joins.
constexpr int bridgedGap = 8;

struct Pixels
{
    explicit Pixels (const juce::Image& image)
        : width (image.getWidth()), height (image.getHeight()), values (static_cast<size_t> (width * height))
    {
        jassert (image.getFormat() == juce::Image::ARGB);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at (x, y) = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
    }

    juce::PixelARGB& at (int x, int y) { return values[static_cast<size_t> (y * width + x)]; }
    const juce::PixelARGB& at (int x, int y) const { return values[static_cast<size_t> (y * width + x)]; }

    bool holdsAnything (int x, int y) const { return at (x, y).getNativeARGB() != 0; }

    int width, height;
    std::vector<juce::PixelARGB> values;
};

// Takes the long runs of one opaque colour out of the pixels (leaving them transparent) as rectangles;
// a run under one of the same colour and columns in the row above extends that one.
std::vector<PixelPieces::Solid> takeSolidRuns (Pixels& pixels)
{
    std::vector<PixelPieces::Solid> solids;
    std::vector<size_t> previousRow, currentRow;

    for (int y = 0; y < pixels.height; ++y)
    {
        currentRow.clear();

        for (int x = 0; x < pixels.width;)
        {
            const auto first = pixels.at (x, y);
            auto end = x + 1;

            if (first.getAlpha() == 255)
                while (end < pixels.width && pixels.at (end, y).getNativeARGB() == first.getNativeARGB())
                    ++end;

            if (first.getAlpha() == 255 && end - x >= shortestSolidRun)
            {
                const juce::Colour colour (first.getInARGBMaskOrder());
                const auto above = std::find_if (previousRow.begin(), previousRow.end(), [&] (size_t index)
                {
                    const auto& solid = solids[index];
                    return solid.area.getX() == x && solid.area.getRight() == end && solid.colour == colour;
                });

                if (above != previousRow.end())
                {
                    solids[*above].area.setHeight (solids[*above].area.getHeight() + 1);
                    currentRow.push_back (*above);
                }
                else
                {
                    solids.push_back ({ { x, y, end - x, 1 }, colour });
                    currentRow.push_back (solids.size() - 1);
                }

                for (int i = x; i < end; ++i)
                    pixels.at (i, y) = juce::PixelARGB (0, 0, 0, 0);
            }

            x = end;
        }

        std::swap (previousRow, currentRow);
    }

    return solids;
}

std::vector<juce::Rectangle<int>> occupiedAreas (const Pixels& pixels)
{
    std::vector<juce::Rectangle<int>> areas;
    std::vector<size_t> previousBand, currentBand;
    std::vector<bool> occupied (static_cast<size_t> (pixels.width));

    for (int top = 0; top < pixels.height; top += bandHeight)
    {
        const auto bottom = std::min (top + bandHeight, pixels.height);

        for (int x = 0; x < pixels.width; ++x)
        {
            auto any = false;

            for (int y = top; y < bottom && ! any; ++y)
                any = pixels.holdsAnything (x, y);

            occupied[static_cast<size_t> (x)] = any;
        }

        std::vector<juce::Rectangle<int>> stretches;

        for (int x = 0; x < pixels.width;)
        {
            if (! occupied[static_cast<size_t> (x)])
            {
                ++x;
                continue;
            }

            auto last = x;

            for (int next = x + 1; next < pixels.width && next - last <= bridgedGap; ++next)
                if (occupied[static_cast<size_t> (next)])
                    last = next;

            stretches.emplace_back (x, top, last + 1 - x, bottom - top);
            x = last + 1;
        }

        currentBand.clear();

        for (const auto& stretch : stretches)
        {
            const auto joined = std::find_if (previousBand.begin(), previousBand.end(), [&] (size_t index)
            {
                const auto& piece = areas[index];

                if (std::abs (piece.getX() - stretch.getX()) > bridgedGap || std::abs (piece.getRight() - stretch.getRight()) > bridgedGap)
                    return false;

                const auto merged = piece.getUnion (stretch);

                if (merged.getWidth() * merged.getHeight() - piece.getWidth() * piece.getHeight()
                        - stretch.getWidth() * stretch.getHeight() > mergeAllowancePixels)
                    return false;

                const auto overlapsOther = [&] (const juce::Rectangle<int>& other) { return other != stretch && merged.intersects (other); };

                for (size_t other = 0; other < areas.size(); ++other)
                    if (other != index && merged.intersects (areas[other]))
                        return false;

                return std::none_of (stretches.begin(), stretches.end(), overlapsOther);
            });

            if (joined != previousBand.end())
            {
                areas[*joined] = areas[*joined].getUnion (stretch);
                currentBand.push_back (*joined);
            }
            else
            {
                areas.push_back (stretch);
                currentBand.push_back (areas.size() - 1);
            }
        }

        std::swap (previousBand, currentBand);
    }

    // Bands are whole rows high: drop the empty rows at the top and bottom of each area.
    const auto rowIsEmpty = [&] (const juce::Rectangle<int>& area, int y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels.holdsAnything (x, y))
                return false;

        return true;
    };

    for (auto& area : areas)
    {
        while (rowIsEmpty (area, area.getY()))
            area.setTop (area.getY() + 1);

        while (rowIsEmpty (area, area.getBottom() - 1))
            area.setBottom (area.getBottom() - 1);
    }

    return areas;
}

juce::Image copyOf (const Pixels& pixels, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)) = pixels.at (area.getX() + x, area.getY() + y);

    return image;
}
} // namespace

std::size_t PixelPieces::bytes() const noexcept
{
    auto total = sizeof (PixelPieces) + solids.size() * sizeof (Solid);

    for (const auto& piece : pieces)
        total += sizeof (Piece) + static_cast<std::size_t> (piece.image.getWidth() * piece.image.getHeight()) * 4;

    return total;
}

PixelPieces splitIntoPieces (const juce::Image& picture)
{
    Pixels pixels (picture.convertedToFormat (juce::Image::ARGB));
    PixelPieces split;
    split.solids = takeSolidRuns (pixels);

    for (const auto& area : occupiedAreas (pixels))
        split.pieces.push_back ({ copyOf (pixels, area), area.getPosition() });

    return split;
}

} // namespace Vorn::theme
