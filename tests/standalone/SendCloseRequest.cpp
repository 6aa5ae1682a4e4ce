// Asks an X window to close the way a window manager's close button does: a WM_DELETE_WINDOW message.
//
//   vorn_send_close_request hold        creates the window-manager atoms and keeps them alive until stdin closes
//   vorn_send_close_request <window id> sends the close request
//
// A bare test display has no window manager, so those atoms do not exist when a program starts, and a program
// that looks them up instead of creating them (JUCE) could neither set its window's properties nor recognise
// the request. The holder keeps a connection
// open so that the server does not reset and forget them.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
Atom protocolsAtom (Display* display) { return XInternAtom (display, "WM_PROTOCOLS", False); }
Atom deleteWindowAtom (Display* display) { return XInternAtom (display, "WM_DELETE_WINDOW", False); }

int holdAtoms (Display* display)
{
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    XSync (display, False);
    std::puts ("ready");
    std::fflush (stdout);

    while (std::getchar() != EOF) {}
    return 0;
}

int sendCloseRequest (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocolsAtom (display);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (deleteWindowAtom (display));
    event.xclient.data.l[1] = CurrentTime;

    const Status sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    return sent != 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: vorn_send_close_request hold | <window id>\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the X display\n");
        return 1;
    }

    const int status = std::strcmp (argv[1], "hold") == 0
                           ? holdAtoms (display)
                           : sendCloseRequest (display, static_cast<Window> (std::strtoul (argv[1], nullptr, 0)));
    XCloseDisplay (display);
    return status;
}
