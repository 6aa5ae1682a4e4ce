// The cached pictures change no pixel: every named state of the window, at display scales 1, 1.5 and 2, painted
// through the caches (when they are first built and when they are replayed) and after the state, the children or
// the scale changed under them, matches the same window painted directly.
#include "EditorScenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using VornTest::EditorScene;

// The number of differing pixels, and where the first one is.
std::string differences (const juce::Image& expected, const juce::Image& actual)
{
    // Compared first because the loops below use the size of the first image for both, and
    // getPixelColour must not be asked for a pixel outside the second.
    if (expected.getBounds() != actual.getBounds())
        return "sizes differ: " + expected.getBounds().toString().toStdString() + " and " + actual.getBounds().toString().toStdString();

    const juce::Image::BitmapData a (expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (actual, juce::Image::BitmapData::readOnly);
    int count = 0;
    std::string first;

    for (int y = 0; y < a.height; ++y)
    {
        for (int x = 0; x < a.width; ++x)
        {
            // Compares the full 32-bit value, alpha included, with no tolerance.
            const auto pa = a.getPixelColour (x, y).getARGB(), pb = b.getPixelColour (x, y).getARGB();

            // The count goes up just for differing pixels, and the old value is 0 for the first of
            // them alone. With three differing pixels the count ends at 3 and the text names the
            // first, going row by row from the top.
            if (pa != pb && count++ == 0)
                first = " first at (" + std::to_string (x) + ", " + std::to_string (y) + "): "
                      + juce::String::toHexString ((int) pa).toStdString() + " directly, "
                      + juce::String::toHexString ((int) pb).toStdString() + " cached";
        }
    }

    // Returning text rather than a bool lets a failed EXPECT_EQ print how many pixels differ and
    // where the first one is.
    return count == 0 ? std::string() : std::to_string (count) + " pixels differ;" + first;
}

// Leaves the cache enabled again, so the next render of the same scene goes through it.
juce::Image renderDirectly (EditorScene& scene, float scale)
{
    scene.editor->paintCache.setEnabled (false);
    auto image = scene.render (scale);
    scene.editor->paintCache.setEnabled (true);
    return image;
}

void expectSameAsDirect (EditorScene& scene, float scale, const std::string& what)
{
    // The cached image is taken before renderDirectly switches the cache off and on, so it shows
    // the pictures in the state the caller left them.
    const auto cached = scene.render (scale);
    EXPECT_EQ (differences (renderDirectly (scene, scale), cached), "") << what << " at scale " << scale;
}

// At 1.5 a whole coordinate can fall between device pixels, as x = 1 lands on 1.5, which makes
// rounding errors in a cached picture visible.
constexpr float scales[] = { 1.0f, 1.5f, 2.0f };

TEST (PaintCache, EveryNamedStateMatchesTheDirectPaintWhenBuiltAndWhenReplayed)
{
    for (const auto& named : VornTest::namedScenes())
    {
        for (const auto scale : scales)
        {
            // A new scene for each state and scale, so the first cached render has no pictures
            // from another case to reuse.
            EditorScene scene;
            named.set (scene);
            const auto direct = renderDirectly (scene, scale);
            const auto built = scene.render (scale);
            // Nothing changes between the two cached renders, so this one can use the pictures
            // made by the one before.
            const auto replayed = scene.render (scale);
            EXPECT_EQ (differences (direct, built), "") << named.name << " built at scale " << scale;
            EXPECT_EQ (differences (direct, replayed), "") << named.name << " replayed at scale " << scale;
        }
    }
}

TEST (PaintCache, StateChangedAfterTheCachesWereBuiltMatchesTheDirectPaint)
{
    for (const auto& named : VornTest::namedScenes())
    {
        for (const auto scale : scales)
        {
            EditorScene scene;
            // Fills the caches with the default state before the named one is set. A picture that
            // missed the change would still show the default.
            scene.render (scale);
            named.set (scene);
            expectSameAsDirect (scene, scale, std::string ("default, then ") + named.name);
        }
    }
}

TEST (PaintCache, PointerStatesAndSubPixelScrollsMatchTheDirectPaint)
{
    for (const auto& named : VornTest::interactionScenes())
    {
        for (const auto scale : scales)
        {
            EditorScene scene;
            named.set (scene);
            expectSameAsDirect (scene, scale, named.name);
            // Same state once more, to cover a paint with nothing changed since the last
            // comparison.
            expectSameAsDirect (scene, scale, std::string (named.name) + " replayed");
        }
    }
}

TEST (PaintCache, PointerAndScrollChangesBetweenPaintsMatchTheDirectPaint)
{
    for (const auto scale : scales)
    {
        // One scene goes through all the interaction states in turn, unlike the test above, so
        // each state is painted over caches left by the previous one.
        EditorScene scene;
        scene.render (scale);

        for (const auto& named : VornTest::interactionScenes())
        {
            named.set (scene);
            expectSameAsDirect (scene, scale, std::string ("then ") + named.name);
        }

        // Clears by hand what the scenes may have set: -1 in the index fields means no item, and
        // the scroll drag is switched off. The last comparison then catches a highlight that stays
        // behind in a cached picture.
        scene.editor->hoveredCard = scene.editor->hoveredMenu = scene.editor->hoveredPlay = -1;
        scene.editor->hoveredLock = scene.editor->hoveredEdge = scene.editor->resizingEdge = scene.editor->pressedCard = -1;
        scene.editor->scrollDragging = false;
        expectSameAsDirect (scene, scale, "pointer gone");
    }
}

TEST (PaintCache, ChildrenThatRepaintThemselvesAreRedrawn)
{
    // Each entry alters a child component after the window has been painted. With
    // dontSendNotification no listener runs, so those changes have to be noticed without the
    // editor's own handlers.
    const std::pair<const char*, std::function<void (EditorScene&)>> changes[] = {
        { "knob value", [] (EditorScene& s) { s.editor->spiceKnob.setValue (0.91, juce::dontSendNotification); } },
        { "combo box choice", [] (EditorScene& s) { s.editor->playStyleBox.setSelectedItemIndex (2, juce::dontSendNotification); } },
        { "toggle button", [] (EditorScene& s) { s.editor->loopButton.setToggleState (! s.editor->loopButton.getToggleState(), juce::dontSendNotification); } },
        { "button disabled", [] (EditorScene& s) { s.editor->mutateButton.setEnabled (false); } },
        { "octave readout and its buttons", [] (EditorScene& s) { s.processor.octaveShift.store (2); s.settle(); } },
        { "child hidden", [] (EditorScene& s) { s.editor->exportButton.setVisible (false); } },
        { "child moved", [] (EditorScene& s) { s.editor->generateButton.setTopLeftPosition (s.editor->generateButton.getPosition() + juce::Point<int> (3, 1)); } },
    };

    for (const auto& [what, change] : changes)
    {
        for (const auto scale : scales)
        {
            EditorScene scene;
            // Painted twice so that the caches have been built and used again before the child
            // changes.
            scene.render (scale);
            scene.render (scale);
            change (scene);
            expectSameAsDirect (scene, scale, what);
        }
    }
}

TEST (PaintCache, ScaleChangesRebuildThePictures)
{
    // The scene is kept through the scales 1, 2, 1.5 and 1 again, so each step after the first
    // follows a paint at another scale, and the last returns to one used before.
    EditorScene scene;
    scene.playAt (5.5);
    scene.settle();

    for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.0f })
        expectSameAsDirect (scene, scale, "after another scale");
}

TEST (PaintCache, TheEditorsOwnPaintHoldsNoChildren)
{
    EditorScene scene;
    // Calls paint itself instead of rendering the window, and in JUCE that draws the component
    // without its children.
    const auto paintOwn = [&scene]
    {
        // Cleared on creation, so areas that paint leaves alone are equal in both images.
        juce::Image image (juce::Image::ARGB, 1140, 660, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        scene.editor->paint (g);
        return image;
    };

    scene.editor->paintCache.setEnabled (false);
    const auto direct = paintOwn();
    scene.editor->paintCache.setEnabled (true);
    // The result is dropped: this call fills the caches and the next one is compared. A child
    // drawn into a cached picture would show up as a difference from the direct paint.
    paintOwn();
    EXPECT_EQ (differences (direct, paintOwn()), "");
}
} // namespace
