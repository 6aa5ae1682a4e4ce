#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Vorn
{

// Which of the processor's players hold each key of its MIDI output. A receiver keeps one on/off state per
// key, so a key sounds at most once: a player that strikes a held key takes it over, players that strike it
// at the same sample share it, and it ends when the last player holding it lets go.
class KeyOwners
{
public:
    enum Player : std::uint8_t
    {
        playback = 1,
        audition = 2,
        preview = 4,
        ending = 8 // a key let go at the sample where it was struck: it ends a sample later
    };

    KeyOwners()
    {
        std::fill (std::begin (holders), std::end (holders), std::uint8_t { 0 });
        beginBlock();
    }

    bool isHeld (int pitch) const { return holders[pitch & 127] != 0; }

    // The block sample where the key was last struck, or -1 when that was in an earlier block.
    int startSample (int pitch) const { return startSamples[pitch & 127]; }

    // Sample positions count from each block's start, so they are forgotten when a block begins.
    void beginBlock() { std::fill (std::begin (startSamples), std::end (startSamples), -1); }

    void strike (int pitch, Player player, int sample)
    {
        holders[pitch & 127] = player;
        startSamples[pitch & 127] = sample;
    }

    void share (int pitch, Player player)
    {
        auto& held = holders[pitch & 127];
        held = static_cast<std::uint8_t> ((held & ~ending) | player);
    }

    // True when the player was the key's last holder, so that the key now ends.
    bool release (int pitch, Player player)
    {
        auto& held = holders[pitch & 127];

        if ((held & player) == 0)
            return false;

        held = static_cast<std::uint8_t> (held & ~player);
        return held == 0;
    }

private:
    std::uint8_t holders[128];
    int startSamples[128];
};

// A note-on or note-off that one player asks for in a block; the block sends them in time order.
struct PlayerNoteEvent
{
    int sample = 0;
    int order = 0; // the order of asking, which keeps events at one sample as they were asked for
    int pitch = 0;
    int velocity = 0;
    int lane = 0;
    KeyOwners::Player player = KeyOwners::playback;
    bool isNoteOn = false;
};

} // namespace Vorn
