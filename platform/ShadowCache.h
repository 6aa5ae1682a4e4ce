#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Vorn::platform
{

// A finished set of shadows in device pixels, split into the rectangles that hold anything at all so
// that drawing skips the empty middle of a shape. Positions are relative to the shape's pixel origin.
struct RenderedShadow
{
    struct Piece
    {
        juce::Image image;
        juce::Point<int> topLeft;
    };

    std::vector<Piece> pieces;

    std::size_t bytes() const noexcept;
};

// Identifies a rendered shadow: the shape in device pixels (quantised path elements relative to its pixel
// origin) and every shadow parameter in device pixels. Equal keys give identical pixels.
struct ShadowKey
{
    bool inner = false;
    std::vector<std::int32_t> shape;
    std::vector<std::int32_t> shadows;

    bool operator== (const ShadowKey& other) const noexcept
    {
        return inner == other.inner && shape == other.shape && shadows == other.shadows;
    }
};

struct ShadowKeyHash
{
    std::size_t operator() (const ShadowKey& key) const noexcept;
};

// Least-recently-used cache of rendered shadows within a byte budget. Safe to use from several threads.
class ShadowCache
{
public:
    explicit ShadowCache (std::size_t maximumBytes);

    std::shared_ptr<const RenderedShadow> find (const ShadowKey& key);

    // Stores the shadow and evicts the least recently used others until the budget holds again;
    // the newest entry always stays.
    void insert (const ShadowKey& key, std::shared_ptr<const RenderedShadow> shadow);

    std::size_t size() const;
    std::size_t bytesUsed() const;

private:
    struct Entry
    {
        ShadowKey key;
        std::shared_ptr<const RenderedShadow> shadow;
        std::size_t bytes = 0;
    };

    using EntryList = std::list<Entry>;

    const std::size_t maximumBytes;
    mutable std::mutex lock;
    EntryList entries; // most recently used first
    std::unordered_map<ShadowKey, EntryList::iterator, ShadowKeyHash> index;
    std::size_t usedBytes = 0;
};

} // namespace Vorn::platform
