/*
 * Drives the plug-in's CLAP GUI extension as an X11 host would and checks the result on a live X
 * display. HostWindow provides the parent window and reads back child windows and pixels, while
 * TestHost supplies the timers and descriptors that keep the editor running. Embedding tests go
 * through create, get_size or set_parent, then pump the host's main loop, and finish with destroy.
 * Window state changes with some delay, so it is mostly polled through runMainLoopUntil rather
 * than checked once. Tests that need a HostWindow skip themselves when no display opens; the
 * others run without one.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace VornClapTest;

namespace
{

// Like any host, this one sets Xlib up for threads before anything touches it: the plug-in's JUCE talks to the
// X server from its own message thread while the host talks from the main thread.
[[maybe_unused]] const auto xlibThreadsReady = XInitThreads();

// Pure magenta: no editor paints all of itself in it, so a child window still in it has not been painted.
constexpr unsigned long parentBackground = 0xff00ff;

// A top-level window of the test host on the X display (a virtual one under Xvfb).
class HostWindow
{
public:
    HostWindow()
    {
        // Hosts handle X errors for their plug-ins, which leave that to them: on a bare X server without a
        // window manager some of the window properties JUCE sets name atoms that do not exist.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        // A null name makes Xlib take the display from the DISPLAY environment variable.
        display = XOpenDisplay (nullptr);

        // Without a display the window stays 0 and isOpen() answers false. The query methods pass
        // the display to Xlib unchecked, so a test must look at isOpen() first.
        if (display == nullptr)
            return;

        // At 1400 by 900 the parent has room for the whole 1140 by 660 editor, so no part of the
        // child is clipped when its pixels are read. The background goes in as a raw pixel value,
        // which equals 0xRRGGBB on a 24-bit TrueColor visual.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1400, 900, 0, 0, parentBackground);
        XMapWindow (display, window);
        // Waits until the server has handled the requests, so the window exists before its id is
        // handed to the plug-in, which talks to the server separately.
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;

        // This takes any remaining subwindows with it, and it needs the connection that the next
        // line closes.
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }
    clap_window clapWindow() const { clap_window w {}; w.api = CLAP_WINDOW_API_X11; w.x11 = window; return w; }

    // Lists the direct children only, which is where an embedded editor shows up. A failed query
    // gives an empty list, the same as a window without children.
    std::vector<Window> children() const
    {
        XSync (display, False);
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;

        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
            result.assign (list, list + count);

        // Xlib allocates the list and the caller frees it; with no children it stays null.
        if (list != nullptr)
            XFree (list);

        return result;
    }

    // The struct starts zeroed, so a failed query for a window that has gone reads as size 0 by 0
    // and IsUnmapped, which has the value 0.
    XWindowAttributes attributesOf (Window child) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, child, &attributes);
        return attributes;
    }

    // Samples every 16th pixel in both directions and stops at the first that is not magenta. For
    // 1140 by 660 that is at most 72 by 42, or 3024 points, instead of 752400.
    bool showsSomethingBesidesTheBackground (Window child, int width, int height) const
    {
        auto* image = XGetImage (display, child, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

        // The server refuses to read a window that is not viewable yet. Answering false lets a
        // polling caller simply try again.
        if (image == nullptr)
            return false;

        bool painted = false;

        for (int y = 0; y < height && ! painted; y += 16)
            for (int x = 0; x < width && ! painted; x += 16)
                painted = (XGetPixel (image, x, y) & 0xffffff) != parentBackground;

        XDestroyImage (image);
        return painted;
    }

    // The colour of one pixel of a child window, as 0xRRGGBB.
    unsigned long pixelAt (Window child, int x, int y) const
    {
        auto* image = XGetImage (display, child, x, y, 1, 1, AllPlanes, ZPixmap);

        // A failed read counts as unpainted. Magenta has red and blue both at 255, so isBluish()
        // rejects it and a poll goes on.
        if (image == nullptr)
            return parentBackground;

        const auto pixel = XGetPixel (image, 0, 0) & 0xffffff;
        XDestroyImage (image);
        return pixel;
    }

private:
    Display* display = nullptr;
    Window window = 0;
};

// Blue must exceed red by more than 20; green is ignored. 0x2060c0 passes with 192 against 32,
// while the grey 0x808080 fails because 128 is not above 148.
bool isBluish (unsigned long pixel)
{
    const auto red = static_cast<int> ((pixel >> 16) & 0xff);
    const auto blue = static_cast<int> (pixel & 0xff);
    return blue > red + 20;
}

// Runs the host's main loop until the condition holds or five seconds have passed.
bool runMainLoopUntil (const std::function<void()>& runOnce, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (std::chrono::steady_clock::now() < deadline)
    {
        // The loop runs before the condition is looked at, so even a condition that already holds
        // gets one pass.
        runOnce();

        if (condition())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // Catches a condition that came true during the last sleep, after the deadline had passed.
    return condition();
}

// Gives each test a fresh host and plug-in with no editor created. A fatal failure in SetUp keeps
// the test body from running, so bodies use gui without checking it.
class ClapGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (plugin.get(), nullptr);
        gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
    }

    bool runMainLoopUntil (const std::function<bool()>& condition)
    {
        // The leading :: is needed: inside the class the plain name finds this member, which hides
        // the free function.
        return ::runMainLoopUntil ([this] { host.runMainLoopOnce (*plugin); }, condition);
    }

    // Declared before the plug-in because the plug-in is built with it; members are destroyed in
    // reverse, so the host outlives the plug-in.
    TestHost host;
    PluginInstance plugin { loadedModule(), host };
    const clap_plugin_gui* gui = nullptr;
};

} // namespace

TEST_F (ClapGui, OffersOnlyAnEmbeddedX11Window)
{
    EXPECT_TRUE (gui->is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, false));

    // API names are compared as exact strings, so "X11" in capitals must be refused although "x11"
    // is accepted.
    for (const char* api : { CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA, CLAP_WINDOW_API_WAYLAND, "X11", "" })
        EXPECT_FALSE (gui->is_api_supported (plugin.get(), api, false)) << api;

    EXPECT_FALSE (gui->is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (plugin.get(), nullptr, false));
    // create has to refuse the same combinations by itself, for a host that never asked
    // is_api_supported.
    EXPECT_FALSE (gui->create (plugin.get(), CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, true));

    const char* api = nullptr;
    // Starts as true so that the check for false proves the plug-in wrote the value.
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin.get(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);
    EXPECT_FALSE (gui->get_preferred_api (plugin.get(), nullptr, &floating));
}

// No create comes first, so every call that returns a result must answer false.
TEST_F (ClapGui, CallsWithoutAnEditorAnswerNo)
{
    uint32_t width = 0, height = 0;
    clap_gui_resize_hints hints {};
    const auto window = clap_window { CLAP_WINDOW_API_X11, { nullptr } };

    EXPECT_FALSE (gui->get_size (plugin.get(), &width, &height));
    EXPECT_FALSE (gui->can_resize (plugin.get()));
    EXPECT_FALSE (gui->get_resize_hints (plugin.get(), &hints));
    EXPECT_FALSE (gui->adjust_size (plugin.get(), &width, &height));
    EXPECT_FALSE (gui->set_size (plugin.get(), 100, 100));
    EXPECT_FALSE (gui->set_parent (plugin.get(), &window));
    EXPECT_FALSE (gui->set_transient (plugin.get(), &window));
    EXPECT_FALSE (gui->show (plugin.get()));
    EXPECT_FALSE (gui->hide (plugin.get()));
    // These two return nothing; the test only requires that they come back without an editor to
    // act on.
    gui->suggest_title (plugin.get(), "Vorn");
    gui->destroy (plugin.get());
}

TEST (ClapGuiWithoutHostLoop, IsNotOfferedWhenTheHostCannotDriveTheMessageLoop)
{
    // The services are timers, descriptors and GUI in that order: this host supports a GUI but
    // offers no way to run the editor's message loop.
    const TestHost host (TestHost::Services { false, false, true });
    const PluginInstance plugin (loadedModule(), host);
    ASSERT_NE (plugin.get(), nullptr);

    // The extension itself is still handed out; the refusal comes from its is_api_supported and
    // create.
    const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    EXPECT_FALSE (gui->is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));
}

// A host that trusts the preferred API goes on to create a window of it: the answer is a supported API, or none.
TEST (ClapGuiWithoutHostLoop, PrefersAnApiOnlyWhenOneIsSupported)
{
    for (const auto services : { TestHost::Services { true, true, true }, TestHost::Services { true, false, true },
                                 TestHost::Services { false, true, true }, TestHost::Services { false, false, true } })
    {
        SCOPED_TRACE (::testing::Message() << "timers " << services.timers << ", fds " << services.fds);
        const TestHost host (services);
        const PluginInstance plugin (loadedModule(), host);
        ASSERT_NE (plugin.get(), nullptr);
        const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);

        // Either service is enough, so only the last of the four combinations expects a refusal.
        const bool hostCanRunTheEditor = services.timers || services.fds;
        EXPECT_EQ (gui->is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, false), hostCanRunTheEditor);

        const char* api = nullptr;
        bool floating = true;
        // With a refusal expected, api may still be null, so it is compared only in the branch
        // below.
        ASSERT_EQ (gui->get_preferred_api (plugin.get(), &api, &floating), hostCanRunTheEditor);

        if (hostCanRunTheEditor)
        {
            EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
            EXPECT_FALSE (floating);
        }
    }
}

TEST_F (ClapGui, EmbedsThePaintedEditorInTheHostsWindowUntilDestroyed)
{
    const HostWindow window;

    if (! window.isOpen())
        GTEST_SKIP() << "no X display";

    ASSERT_TRUE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));
    // One instance holds one editor: a second create is refused until destroy.
    EXPECT_FALSE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (host.timers.empty() && host.fds.empty());

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin.get(), &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);
    EXPECT_FALSE (gui->set_scale (plugin.get(), 2.0));

    const auto parent = window.clapWindow();
    const auto noWindow = clap_window { CLAP_WINDOW_API_X11, { nullptr } };
    // Carries a usable handle under the wrong API name, so the refusal must come from the name.
    const auto otherApi = clap_window { CLAP_WINDOW_API_WAYLAND, { parent.ptr } };
    EXPECT_FALSE (gui->set_parent (plugin.get(), &noWindow));
    EXPECT_FALSE (gui->set_parent (plugin.get(), &otherApi));
    EXPECT_FALSE (gui->set_parent (plugin.get(), nullptr));
    // Follows three refused parents, so it also shows that a refusal leaves the editor ready to be
    // embedded.
    ASSERT_TRUE (gui->set_parent (plugin.get(), &parent));
    EXPECT_TRUE (gui->show (plugin.get()));

    ASSERT_TRUE (runMainLoopUntil ([&] { return window.children().size() == 1; }));
    const auto child = window.children().front();
    const auto attributes = window.attributesOf (child);
    EXPECT_EQ ((uint32_t) attributes.width, width);
    EXPECT_EQ ((uint32_t) attributes.height, height);

    EXPECT_TRUE (runMainLoopUntil ([&]
    {
        // IsViewable requires the child and its ancestors to be mapped. It is tested first, so
        // pixels are read only from a window that can supply them.
        return window.attributesOf (child).map_state == IsViewable
            && window.showsSomethingBesidesTheBackground (child, (int) width, (int) height);
    }));

    EXPECT_TRUE (gui->set_size (plugin.get(), width, height));
    EXPECT_TRUE (gui->hide (plugin.get()));
    EXPECT_TRUE (runMainLoopUntil ([&] { return window.attributesOf (child).map_state != IsViewable; }));
    EXPECT_TRUE (gui->show (plugin.get()));

    // The main loop is not pumped between this call and the checks, so destroy must unregister its
    // timers and descriptors and remove the child window before it returns.
    gui->destroy (plugin.get());
    EXPECT_TRUE (host.timers.empty());
    EXPECT_TRUE (host.fds.empty());
    EXPECT_TRUE (window.children().empty());

    // A new editor can be created after destroy, which shows that the earlier one left nothing
    // behind that blocks it.
    EXPECT_TRUE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));
    gui->destroy (plugin.get());
}

TEST_F (ClapGui, TheRealEditorOpensAtItsSizeWithItsControls)
{
    const HostWindow window;

    if (! window.isOpen())
        GTEST_SKIP() << "no X display";

    ASSERT_TRUE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin.get(), &width, &height));
    EXPECT_EQ (width, 1140u);
    EXPECT_EQ (height, 660u);

    const auto parent = window.clapWindow();
    ASSERT_TRUE (gui->set_parent (plugin.get(), &parent));
    ASSERT_TRUE (gui->show (plugin.get()));
    ASSERT_TRUE (runMainLoopUntil ([&] { return window.children().size() == 1; }));
    const auto child = window.children().front();

    // The GENERATE button, lit in the theme's blue, sits in the lower left panel.
    EXPECT_TRUE (runMainLoopUntil ([&] { return isBluish (window.pixelAt (child, 46, 546)); }))
        << std::hex << window.pixelAt (child, 46, 546);
    // A point outside the button must not be blue, otherwise a window filled with blue would pass
    // the check above.
    EXPECT_FALSE (isBluish (window.pixelAt (child, 6, 300)));

    gui->destroy (plugin.get());
}

TEST_F (ClapGui, TheEditorKeepsItsOneSize)
{
    const HostWindow window;

    if (! window.isOpen())
        GTEST_SKIP() << "no X display";

    ASSERT_TRUE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin.get(), &width, &height));
    EXPECT_FALSE (gui->can_resize (plugin.get()));

    // Every flag starts as true, so the checks for false prove that the plug-in filled the struct
    // in.
    clap_gui_resize_hints hints { true, true, true, 4, 3 };
    ASSERT_TRUE (gui->get_resize_hints (plugin.get(), &hints));
    EXPECT_FALSE (hints.can_resize_horizontally);
    EXPECT_FALSE (hints.can_resize_vertically);
    EXPECT_FALSE (hints.preserve_aspect_ratio);

    // Asks for 1177 by 671 when the editor is 1140 by 660; only the exact current size is accepted
    // below.
    uint32_t askedWidth = width + 37, askedHeight = height + 11;
    EXPECT_FALSE (gui->adjust_size (plugin.get(), &askedWidth, &askedHeight));
    EXPECT_FALSE (gui->set_size (plugin.get(), width + 37, height + 11));
    EXPECT_TRUE (gui->set_size (plugin.get(), width, height));

    // Reads the size back to show that the refused requests changed nothing.
    uint32_t widthAfter = 0, heightAfter = 0;
    ASSERT_TRUE (gui->get_size (plugin.get(), &widthAfter, &heightAfter));
    EXPECT_EQ (widthAfter, width);
    EXPECT_EQ (heightAfter, height);

    gui->destroy (plugin.get());
}

TEST (ClapGuiInstances, TwoEditorsOpenSideBySide)
{
    const HostWindow window;

    if (! window.isOpen())
        GTEST_SKIP() << "no X display";

    // A host gives each instance a host object of its own.
    const TestHost firstHost, secondHost;
    const PluginInstance first (loadedModule(), firstHost);
    const PluginInstance second (loadedModule(), secondHost);
    // The extension is a table of functions that take the plug-in as an argument, so the first
    // instance's table serves both.
    const auto* gui = first.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    const auto parent = window.clapWindow();
    // Each instance registers with its own host, so both loops must run for both editors to make
    // progress.
    const auto runBoth = [&] { firstHost.runMainLoopOnce (*first); secondHost.runMainLoopOnce (*second); };

    ASSERT_TRUE (gui->create (first.get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->create (second.get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_parent (first.get(), &parent));
    ASSERT_TRUE (gui->set_parent (second.get(), &parent));
    // show is not called here, so the two children must appear from set_parent alone.
    EXPECT_TRUE (runMainLoopUntil (runBoth, [&] { return window.children().size() == 2; }));

    gui->destroy (first.get());
    EXPECT_TRUE (firstHost.timers.empty() && firstHost.fds.empty());
    // Destroying one editor must leave the other's registrations in place.
    EXPECT_FALSE (secondHost.timers.empty() && secondHost.fds.empty());
    EXPECT_TRUE (runMainLoopUntil ([&] { secondHost.runMainLoopOnce (*second); }, [&] { return window.children().size() == 1; }));

    gui->destroy (second.get());
    EXPECT_TRUE (window.children().empty());
}

namespace
{

class ClapGuiHostServices : public ::testing::TestWithParam<TestHost::Services> {};

} // namespace

TEST_P (ClapGuiHostServices, EitherServiceAloneKeepsTheEditorPainting)
{
    const HostWindow window;

    if (! window.isOpen())
        GTEST_SKIP() << "no X display";

    const TestHost host (GetParam());
    const PluginInstance plugin (loadedModule(), host);
    const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    const auto parent = window.clapWindow();

    ASSERT_TRUE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));
    // The editor must register with each service the host offers and with none that it withholds.
    EXPECT_EQ (host.timers.empty(), ! GetParam().timers);
    EXPECT_EQ (host.fds.empty(), ! GetParam().fds);

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin.get(), &width, &height));
    ASSERT_TRUE (gui->set_parent (plugin.get(), &parent));

    // Only the single offered service drives the editor here, so a painted child proves that it
    // suffices.
    EXPECT_TRUE (runMainLoopUntil ([&] { host.runMainLoopOnce (*plugin); }, [&]
    {
        const auto children = window.children();
        return children.size() == 1 && window.showsSomethingBesidesTheBackground (children.front(), (int) width, (int) height);
    }));

    gui->destroy (plugin.get());
}

// The suffix depends on timers alone and must be unique within the suite, so another set with
// timers on would need a different naming rule.
INSTANTIATE_TEST_SUITE_P (HostLoop, ClapGuiHostServices,
                          ::testing::Values (TestHost::Services { true, false, true }, TestHost::Services { false, true, true }),
                          [] (const auto& test) { return test.param.timers ? "TimersOnly" : "FdsOnly"; });
