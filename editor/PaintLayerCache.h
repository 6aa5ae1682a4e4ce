#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Vorn
{

// Which of the window's drawings a paint draws: all of them, only the static ones that the backdrop holds, only
// the live ones drawn over a replayed backdrop, or none (while the cache paints the children into its composite).
enum class PaintLayers
{
    everything,
    backdrop,
    overBackdrop,
    none
};

// Replays what does not change from frame to frame as device pixels.
//
// The backdrop: the window's static drawing (backgrounds, panels, frames, captions, the timeline's well), rendered
// once per display scale and layout into an opaque picture and blitted. The composite: the backdrop with the child
// components painted over it. Each child gets a stand-in painter (a CachedComponentImage) that blits its area of
// the composite; a child that repaints itself has the composite rendered again. Children that touch a live
// drawing, that are opaque or that overlap a live child are painted as usual, after the live drawing, as before.
//
// Replaying a picture is exact where it is rendered with the very transform of the paint: the window's origin on
// the device origin at any scale (component snapshots, images, a plug-in window). Where the window's origin falls
// between device pixels, everything is painted directly.
class PaintLayerCache
{
public:
    struct Geometry
    {
        std::vector<std::int32_t> staticKey;          // everything the static drawing depends on, beside the scale
        std::vector<juce::Rectangle<float>> liveAreas; // where live drawing can reach, in the window's coordinates
    };

    PaintLayerCache();

    // Off: every paint draws everything directly (for comparing against the cached pictures).
    void setEnabled (bool shouldCache);
    bool isEnabled() const noexcept { return enabled; }

    // Called at the start of the window's paint. Blits the backdrop (rendering it first when it is missing or stale,
    // with `paintStatic`) and returns the layers still to be drawn; returns `everything` when nothing is cached.
    PaintLayers beginPaint (juce::Graphics& g, juce::Component& window, const Geometry& geometry,
                            const std::function<void (juce::Graphics&)>& paintStatic);

    // Whether the window's paintOverChildren draws (not while the cache renders the composite).
    bool paintsOverChildren() const noexcept;

    // Called at the end of paintOverChildren: the children of this paint have been drawn.
    void endPaint() noexcept;

    // Drops every picture.
    void clear();

    struct State;

private:
    bool enabled = true;
    std::shared_ptr<State> state;

    void installStandIns (juce::Component& window);
    void renderBackdrop (float scale, juce::Rectangle<int> device, const std::function<void (juce::Graphics&)>& paintStatic);
    void renderComposite (juce::Component& window);
};

} // namespace Vorn
