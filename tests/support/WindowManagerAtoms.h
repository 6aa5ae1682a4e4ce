#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace VornTestSupport
{

// A bare X server has no window manager, so atoms such as WM_PROTOCOLS do not exist until a client creates
// them; JUCE only looks them up and would set and read properties with atom 0, which ends the program. Create
// them before JUCE connects, from a connection kept open so that the server does not forget them.
inline const bool windowManagerAtoms = []
{
    auto* x11 = std::getenv ("DISPLAY") != nullptr ? dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL) : nullptr;

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto* display = openDisplay != nullptr && internAtom != nullptr ? openDisplay (nullptr) : nullptr;

    if (display == nullptr)
        return false;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, 0);

    return true;
}();

} // namespace VornTestSupport
