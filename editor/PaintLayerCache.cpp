#include "PaintLayerCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorn
{

struct PaintLayerCache::State
{
    enum class Mode
    {
        direct,             // children paint themselves
        replaying,          // the window blitted the backdrop; children blit their part of the composite
        renderingComposite  // the cache paints the children that it keeps into the composite
    };

    Mode mode = Mode::direct;
    float scale = 0.0f;
    std::vector<std::int32_t> backdropKey, compositeKey;
    juce::Image backdrop, composite;             // rendered, on the paint's own pixel format
    juce::Image backdropPixels, compositePixels; // their opaque pixels, which blit as plain copies
    juce::RectangleList<int> staleArea; // of the composite, in the window's coordinates
    std::vector<const juce::Component*> liveChildren;

    bool isLive (const juce::Component& child) const
    {
        return std::find (liveChildren.begin(), liveChildren.end(), &child) != liveChildren.end();
    }
};

namespace
{
using State = PaintLayerCache::State;

std::int32_t bitsOf (float value)
{
    std::int32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

void addRectangle (std::vector<std::int32_t>& key, juce::Rectangle<int> r)
{
    key.insert (key.end(), { r.getX(), r.getY(), r.getWidth(), r.getHeight() });
}

juce::Rectangle<int> deviceArea (juce::Rectangle<float> area, float scale)
{
    return (area * scale).getSmallestIntegerContainer();
}

// Draws the part `area` (device pixels) of an opaque picture of the window, whose top left sits at `origin` in
// the context's logical pixels, on whole device pixels, replacing what is under it.
void blit (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area, juce::Point<int> origin, float scale)
{
    area = area.getIntersection (picture.getBounds());

    if (area.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState savedState (g);
    g.setColour (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto part = area == picture.getBounds() ? picture : picture.getClippedImage (area);

    if (juce::exactlyEqual (scale, 1.0f))
        g.drawImageAt (part, origin.x + area.getX(), origin.y + area.getY());
    else
        g.drawImageTransformed (part, juce::AffineTransform::translation (area.getPosition().toFloat())
                                          .scaled (1.0f / scale)
                                          .translated (origin.toFloat()));
}

// Copies opaque premultiplied pixels into an RGB picture of the same size: with every alpha at 255 the colour
// channels are the same numbers, and an RGB picture blits onto any target as a plain copy.
void copyOpaquePixels (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area)
{
    area = area.getIntersection (from.getBounds());

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const juce::Image::BitmapData target (to, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* in = source.getLinePointer (y);
        auto* out = target.getLinePointer (y);

        for (int x = 0; x < area.getWidth(); ++x)
            reinterpret_cast<juce::PixelRGB*> (out + x * target.pixelStride)
                ->set (*reinterpret_cast<const juce::PixelARGB*> (in + x * source.pixelStride));
    }
}

// Stands in for a child's own painting: blits the child's part of the composite while the window replays it, and
// tells the cache which part went stale when the child repaints.
class ChildStandIn final : public juce::CachedComponentImage
{
public:
    ChildStandIn (juce::Component& child, std::shared_ptr<State> cacheState)
        : owner (child), state (std::move (cacheState))
    {
    }

    void paint (juce::Graphics& g) override
    {
        const auto live = state->isLive (owner);

        if (state->mode == State::Mode::renderingComposite && live)
            return;

        if (state->mode == State::Mode::replaying && ! live && state->compositePixels.isValid()
            && juce::exactlyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), state->scale)
            && ! state->staleArea.intersects (owner.getBounds()))
        {
            blit (g, state->compositePixels, deviceArea (owner.getBounds().toFloat(), state->scale), -owner.getPosition(),
                  state->scale);
            return;
        }

        owner.paintEntireComponent (g, false);
    }

    bool invalidateAll() override
    {
        state->staleArea.add (owner.getBounds());
        return true;
    }

    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }

    void releaseResources() override {}

private:
    juce::Component& owner;
    std::shared_ptr<State> state;
};

bool hasStandIn (const juce::Component& child)
{
    return dynamic_cast<ChildStandIn*> (child.getCachedComponentImage()) != nullptr;
}

// Whether the window's origin lies on a device pixel, so that pictures rendered at the device origin replay exactly.
bool originOnDevicePixel (juce::Component& window, float scale)
{
    const auto* top = window.getTopLevelComponent();
    const auto origin = top == &window ? juce::Point<float>() : top->getLocalPoint (&window, juce::Point<float>()) * scale;
    return juce::exactlyEqual (origin.x, std::round (origin.x)) && juce::exactlyEqual (origin.y, std::round (origin.y));
}

// A picture of device pixels for the window, on the window's own transform.
juce::Image newPicture (juce::Rectangle<int> device)
{
    return juce::Image (juce::Image::ARGB, device.getWidth(), device.getHeight(), true, juce::SoftwareImageType());
}

void useScale (juce::Graphics& g, float scale)
{
    if (! juce::exactlyEqual (scale, 1.0f))
        g.addTransform (juce::AffineTransform::scale (scale));
}

constexpr int largestPictureSide = 8192;
} // namespace

PaintLayerCache::PaintLayerCache() : state (std::make_shared<State>())
{
}

void PaintLayerCache::setEnabled (bool shouldCache)
{
    enabled = shouldCache;

    if (! enabled)
        clear();
}

void PaintLayerCache::clear()
{
    state->backdrop = {};
    state->composite = {};
    state->backdropPixels = {};
    state->compositePixels = {};
    state->backdropKey.clear();
    state->compositeKey.clear();
    state->staleArea.clear();
    state->liveChildren.clear();
}

PaintLayers PaintLayerCache::beginPaint (juce::Graphics& g, juce::Component& window, const Geometry& geometry,
                                         const std::function<void (juce::Graphics&)>& paintStatic)
{
    if (state->mode == State::Mode::renderingComposite)
        return PaintLayers::none;

    state->mode = State::Mode::direct;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = deviceArea (window.getLocalBounds().toFloat(), scale);

    if (! enabled || ! (scale > 0.0f) || ! std::isfinite (scale) || device.isEmpty()
        || device.getWidth() > largestPictureSide || device.getHeight() > largestPictureSide
        || ! originOnDevicePixel (window, scale))
        return PaintLayers::everything;

    auto backdropKey = geometry.staticKey;
    backdropKey.insert (backdropKey.end(), { bitsOf (scale), device.getWidth(), device.getHeight() });

    if (backdropKey != state->backdropKey || ! state->backdrop.isValid())
    {
        renderBackdrop (scale, device, paintStatic);
        state->backdropKey = std::move (backdropKey);
        state->compositeKey.clear();
    }

    installStandIns (window);

    // Children that a live drawing reaches, that cover the window's drawing or that overlap a live child keep
    // painting themselves, after the live drawing as before.
    std::vector<juce::Rectangle<int>> liveDevice;

    for (const auto& area : geometry.liveAreas)
        liveDevice.push_back (deviceArea (area, scale));

    state->liveChildren.clear();
    auto compositeKey = state->backdropKey;

    for (const auto* child : window.getChildren())
    {
        const auto bounds = child->getBounds();
        const auto address = reinterpret_cast<std::uintptr_t> (child);
        compositeKey.insert (compositeKey.end(), { static_cast<std::int32_t> (address), static_cast<std::int32_t> (address >> 32),
                                                   child->isVisible() ? 1 : 0, child->isOpaque() ? 1 : 0 });
        addRectangle (compositeKey, bounds);

        if (! child->isVisible())
            continue;

        const auto childDevice = deviceArea (bounds.toFloat(), scale);
        const auto live = child->isOpaque() || ! hasStandIn (*child) || child->isTransformed()
                       || std::any_of (liveDevice.begin(), liveDevice.end(), [&] (auto r) { return r.intersects (childDevice); });

        if (live)
        {
            state->liveChildren.push_back (child);
            liveDevice.push_back (childDevice);
        }
    }

    if (compositeKey != state->compositeKey || ! state->composite.isValid() || ! state->staleArea.isEmpty())
    {
        state->compositeKey = std::move (compositeKey);
        renderComposite (window);
    }

    blit (g, state->backdropPixels, state->backdropPixels.getBounds(), {}, scale);
    state->mode = State::Mode::replaying;
    return PaintLayers::overBackdrop;
}

bool PaintLayerCache::paintsOverChildren() const noexcept
{
    return state->mode != State::Mode::renderingComposite;
}

void PaintLayerCache::endPaint() noexcept
{
    if (state->mode == State::Mode::replaying)
        state->mode = State::Mode::direct;
}

void PaintLayerCache::installStandIns (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage (new ChildStandIn (*child, state));
}

void PaintLayerCache::renderBackdrop (float scale, juce::Rectangle<int> device, const std::function<void (juce::Graphics&)>& paintStatic)
{
    state->scale = scale;
    state->backdrop = newPicture (device);
    {
        juce::Graphics g (state->backdrop);
        useScale (g, scale);
        paintStatic (g);
    }

    state->backdropPixels = juce::Image (juce::Image::RGB, device.getWidth(), device.getHeight(), false, juce::SoftwareImageType());
    copyOpaquePixels (state->backdrop, state->backdropPixels, state->backdrop.getBounds());
}

// Re-rendered whole: painting only the stale part under a clip would change the odd pixel at scales other than 1.
void PaintLayerCache::renderComposite (juce::Component& window)
{
    state->composite = state->backdrop.createCopy();
    state->staleArea.clear();

    {
        juce::Graphics g (state->composite);
        useScale (g, state->scale);
        state->mode = State::Mode::renderingComposite;
        window.paintEntireComponent (g, true);
    }

    state->mode = State::Mode::direct;
    state->compositePixels = juce::Image (juce::Image::RGB, state->composite.getWidth(), state->composite.getHeight(), false,
                                          juce::SoftwareImageType());
    copyOpaquePixels (state->composite, state->compositePixels, state->composite.getBounds());
}

} // namespace Vorn
