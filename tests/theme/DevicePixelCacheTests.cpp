/*
 * Checks that drawings replayed through a pixel cache equal the same drawings painted straight
 * into a context. One synthetic picture, made with the software renderer, feeds both the splitting
 * test and the first replay test. The cache keeps its entries between paints, so the tests pass
 * keys of their own and paint twice where they want the replay as well as the first rendering.
 * Render counters in captured lambdas show when the cache calls the drawing code again. The last
 * part holds the grain fill to a plain tiled fill in the same way.
 */
#include "DevicePixelCache.h"
#include "GrainTexture.h"
#include "PixelPieces.h"
#include "ThemePalette.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vorn::theme;
using namespace Vorn::theme::testing;

// A picture with a bit of everything: an opaque gradient body, translucent strokes, a translucent fill that
// shows what lies under it, and empty space around and between.
juce::Image samplePicture()
{
    juce::Image picture (juce::Image::ARGB, 120, 90, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    // The gradient runs only in y, so within a row the inside of the body has one colour. That is
    // what gives the splitter long opaque runs to find.
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 10.0f, juce::Colours::darkblue, 0.0f, 60.0f, false));
    // The fractional position leaves partly covered pixels along the edges, which cannot belong to
    // an opaque run.
    g.fillRoundedRectangle (10.3f, 10.6f, 70.0f, 50.0f, 9.0f);
    g.setColour (juce::Colour (0x80ffffffu));
    g.drawRoundedRectangle (9.5f, 9.5f, 72.0f, 52.0f, 10.0f, 1.2f);
    g.setColour (juce::Colour (0x4000ff00u));
    g.fillEllipse (85.0f, 50.0f, 30.0f, 30.0f);
    return picture;
}

TEST (PixelPieces, KeepOpaqueRunsAsRectanglesAndSkipEmptySpace)
{
    const auto picture = samplePicture();
    const auto split = splitIntoPieces (picture);

    // Without a solid the loop below would pass without checking anything.
    ASSERT_FALSE (split.solids.empty());

    for (const auto& solid : split.solids)
    {
        EXPECT_TRUE (solid.colour.isOpaque());
        EXPECT_GE (solid.area.getWidth(), 16);

        // A solid stands for its whole area in one colour, so a single differing pixel inside it
        // would change the picture when replayed.
        for (int y = solid.area.getY(); y < solid.area.getBottom(); ++y)
            for (int x = solid.area.getX(); x < solid.area.getRight(); ++x)
                ASSERT_EQ (picture.getPixelAt (x, y), solid.colour) << x << ", " << y;
    }

    int piecePixels = 0;

    for (const auto& piece : split.pieces)
        piecePixels += piece.image.getWidth() * piece.image.getHeight();

    // The picture has 10800 pixels, so the pieces may hold fewer than 3600 in total. Storing the
    // empty space or the gradient body as image data as well would break this limit.
    EXPECT_LT (piecePixels, picture.getWidth() * picture.getHeight() / 3);
}

// Replaying a drawing from the cache gives exactly what drawing it gives, over any background.
TEST (PaintThroughCache, ReplaysThePixelsOfTheDrawing)
{
    const auto picture = samplePicture();

    // Opaque, fully transparent and half transparent backgrounds are all needed, because blending
    // translucent pixels also has to leave the right alpha in the target.
    for (auto background : { bgWindow, juce::Colours::white, juce::Colour (0x00000000u), juce::Colour (0x80402010u) })
    {
        for (int paint = 0; paint < 2; ++paint)
        {
            const auto replayed = paintImage (160, 120, [&] (juce::Graphics& g)
            {
                // The area matches the picture exactly: 120 by 90 with its corner at 15, 10. The
                // key says nothing about the picture, so the lambda has to draw the same thing on
                // each call.
                paintThroughCache (g, { 15.0f, 10.0f, 120.0f, 90.0f }, PaintKey (CachedDrawing::panelFill).add (-1),
                                   [&] (juce::Graphics& c) { c.drawImageAt (picture, 15, 10); });
            }, background);
            const auto drawn = paintImage (160, 120, [&] (juce::Graphics& g) { g.drawImageAt (picture, 15, 10); }, background);

            EXPECT_TRUE (sameImages (replayed, drawn)) << background.toDisplayString (true) << ", paint " << paint;
        }
    }
}

TEST (PaintThroughCache, DrawsAPathLayerAsTheContextWould)
{
    juce::Path shape;
    shape.addRoundedRectangle (12.4f, 8.7f, 90.0f, 40.0f, 7.0f);
    const juce::ColourGradient gradient (juce::Colours::red, 0.0f, 8.7f, juce::Colours::blue, 0.0f, 48.7f, false);
    // A layer with an empty stroke is filled; the other two are stroked, one thin and translucent,
    // one wide with the gradient.
    const PathLayer layers[] = { { shape, gradient, {} },
                                 { shape, juce::Colour (0xc0102030u), juce::PathStrokeType (0.9f) },
                                 { shape, gradient, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded) } };
    auto id = 0;

    for (const auto& layer : layers)
    {
        // The layers share one area and one kind of drawing, so only this number keeps their keys
        // apart. With equal keys the second layer would replay the pixels of the first.
        ++id;

        for (auto scale : { 1.0f, 1.5f, 2.0f })
        {
            const auto cached = paintImage (120, 60, [&] (juce::Graphics& g)
            {
                // The area leaves room for the widest stroke: 2.5 wide, it reaches 1.25 beyond the
                // shape, to about 11.15 on the left, where the area starts at 8.
                paintThroughCache (g, { 8.0f, 4.0f, 100.0f, 50.0f }, PaintKey (CachedDrawing::panelRim).add (-id), layer);
            }, bgWindow, scale);
            const auto direct = paintImage (120, 60, [&] (juce::Graphics& g)
            {
                g.setFillType (layer.fill);

                if (layer.stroke.has_value())
                    g.strokePath (layer.path, *layer.stroke);
                else
                    g.fillPath (layer.path);
            }, bgWindow, scale);

            EXPECT_TRUE (sameImages (cached, direct)) << "layer " << id << ", scale " << scale;
        }
    }
}

// A drawing is rendered once for its key, display scale and sub-pixel position, and drawings that differ only by
// whole pixels share it.
TEST (PaintThroughCache, RendersOncePerKeyScaleAndSubPixelPosition)
{
    auto renders = 0;
    const auto paintAt = [&] (juce::Rectangle<float> area, int keyValue, float scale)
    {
        // The painted image is dropped, as only the number of renders matters here.
        paintImage (200, 100, [&] (juce::Graphics& g)
        {
            paintThroughCache (g, area, PaintKey (CachedDrawing::wellLip).add (keyValue).add (0.5f), [&] (juce::Graphics& c)
            {
                ++renders;
                c.setColour (juce::Colours::white);
                // The drawing follows the area, so a cached copy is right at another place only if
                // it has the same sub-pixel offset.
                c.fillRect (area.reduced (2.0f));
            });
        }, juce::Colours::black, scale);
    };

    const juce::Rectangle<float> area (10.25f, 10.0f, 50.0f, 30.0f);
    paintAt (area, -7, 1.0f);
    paintAt (area, -7, 1.0f);
    EXPECT_EQ (renders, 1);
    // At scale 1 the left edge goes from 10.25 to 41.25. The fraction stays 0.25, so the first
    // rendering is used again.
    paintAt (area.translated (31.0f, 2.0f), -7, 1.0f);
    EXPECT_EQ (renders, 1) << "moved by whole pixels";
    // The left edge is now at 10.75, and the new fraction needs its own antialiased edges.
    paintAt (area.translated (0.5f, 0.0f), -7, 1.0f);
    EXPECT_EQ (renders, 2) << "moved by half a pixel";
    paintAt (area, -7, 2.0f);
    EXPECT_EQ (renders, 3) << "another scale";
    paintAt (area, -8, 1.0f);
    EXPECT_EQ (renders, 4) << "another key";
}

TEST (PaintThroughCache, PaintsHugeAreasDirectly)
{
    auto paints = 0;

    for (int i = 0; i < 2; ++i)
        paintImage (50, 50, [&] (juce::Graphics& g)
        {
            paintThroughCache (g, { 0.0f, 0.0f, 5000.0f, 5000.0f }, PaintKey (CachedDrawing::wellFill).add (-1),
                               [&] (juce::Graphics&) { ++paints; });
        });

    // Two paints call the drawing twice, so an area of this size is not kept even when its key
    // repeats.
    EXPECT_EQ (paints, 2);
}

// The reference for fillWithGrain: the texture tiled from the origin, whatever the position of the
// path.
void tiledGrain (juce::Graphics& g, const juce::Path& area, float opacity)
{
    g.setTiledImageFill (grainTexture(), 0, 0, opacity);
    g.fillPath (area);
}

// fillWithGrain draws nothing at the theme's low opacities because the tiled fill changes no pixel there.
TEST (FillWithGrain, GivesThePixelsOfTheTiledFill)
{
    juce::Path area;
    area.addRoundedRectangle (3.5f, 2.25f, 150.0f, 140.0f, 9.0f);

    // The three low opacities must leave the target untouched and 1.0 must change it. At 0.6 only
    // the match with the tiled fill is checked.
    for (auto opacity : { 0.2025f, 0.225f, 0.2475f, 0.6f, 1.0f })
    {
        for (auto background : { juce::Colours::black, juce::Colours::white, bgWindow, juce::Colour (0xff808080u), juce::Colour (0x40ff8000u) })
        {
            for (auto scale : { 1.0f, 2.0f })
            {
                const auto grained = paintImage (160, 150, [&] (juce::Graphics& g) { fillWithGrain (g, area, opacity); }, background, scale);
                const auto tiled = paintImage (160, 150, [&] (juce::Graphics& g) { tiledGrain (g, area, opacity); }, background, scale);
                const auto untouched = paintImage (160, 150, [] (juce::Graphics&) {}, background, scale);

                EXPECT_TRUE (sameImages (grained, tiled)) << opacity << " over " << background.toDisplayString (true) << " at " << scale;

                if (opacity < 0.5f)
                {
                    EXPECT_TRUE (sameImages (tiled, untouched)) << opacity;
                }
                else if (juce::exactlyEqual (opacity, 1.0f))
                {
                    // Visible grain at full opacity proves that the comparisons above can notice
                    // grain at all.
                    EXPECT_FALSE (sameImages (tiled, untouched));
                }
            }
        }
    }
}
} // namespace
