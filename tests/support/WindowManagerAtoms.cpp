// Linked into a GUI test, creates the window-manager atoms before JUCE connects to the display.
//
// A bare X server has no window manager, so atoms such as WM_PROTOCOLS do not exist until a client creates
// them, and JUCE, which only looks them up, then sets window properties with atom 0 and Xlib aborts. The
// connection stays open so that the server does not reset and forget them.
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        if (auto* display = openDisplay (nullptr))
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN" })
                internAtom (display, name, 0);
    }
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
