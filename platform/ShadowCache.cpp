/*
 * Keeps rendered shadows in a list ordered by last use, with a hash index pointing into it.
 * Lookups move an entry to the front and inserts evict from the back, so list, index and byte
 * count must change together under the one lock.
 */
#include "ShadowCache.h"

namespace Vorn::platform
{

std::size_t RenderedShadow::bytes() const noexcept
{
    std::size_t total = sizeof (RenderedShadow);

    // Counts four bytes per pixel.
    for (const auto& piece : pieces)
        total += sizeof (Piece) + static_cast<std::size_t> (piece.image.getWidth() * piece.image.getHeight()) * 4;

    return total;
}

std::size_t ShadowKeyHash::operator() (const ShadowKey& key) const noexcept
{
    // FNV-1a over the key's integers.
    std::uint64_t hash = key.inner ? 0xcbf29ce484222325ull : 0x84222325cbf29ce4ull;

    const auto mix = [&hash] (const std::vector<std::int32_t>& values)
    {
        for (auto value : values)
        {
            // The unsigned cast keeps a negative value from sign-extending into the upper half of
            // the hash.
            hash ^= static_cast<std::uint32_t> (value);
            hash *= 0x100000001b3ull;
        }
    };

    mix (key.shape);
    mix (key.shadows);
    return static_cast<std::size_t> (hash);
}

ShadowCache::ShadowCache (std::size_t maximumBytesToUse)
    : maximumBytes (maximumBytesToUse)
{
}

std::shared_ptr<const RenderedShadow> ShadowCache::find (const ShadowKey& key)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = index.find (key);

    if (found == index.end())
        return {};

    // Splicing relinks the node without invalidating iterators, so the index needs no update.
    entries.splice (entries.begin(), entries, found->second);
    return found->second->shadow;
}

void ShadowCache::insert (const ShadowKey& key, std::shared_ptr<const RenderedShadow> shadow)
{
    const std::lock_guard<std::mutex> guard (lock);

    // Replaces an equal key, taking its bytes off first so they aren't counted twice.
    if (const auto existing = index.find (key); existing != index.end())
    {
        usedBytes -= existing->second->bytes;
        entries.erase (existing->second);
        index.erase (existing);
    }

    const auto bytes = shadow->bytes() + (key.shape.size() + key.shadows.size()) * sizeof (std::int32_t);
    entries.push_front ({ key, std::move (shadow), bytes });
    index.emplace (key, entries.begin());
    usedBytes += bytes;

    // A shadow larger than the whole budget therefore stays until the next insert.
    while (usedBytes > maximumBytes && entries.size() > 1)
    {
        const auto& oldest = entries.back();
        usedBytes -= oldest.bytes;
        // The index entry goes first, because oldest refers into the node that pop_back destroys.
        index.erase (oldest.key);
        entries.pop_back();
    }
}

std::size_t ShadowCache::size() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return entries.size();
}

std::size_t ShadowCache::bytesUsed() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return usedBytes;
}

} // namespace Vorn::platform
