// A small X window that accepts a text/uri-list drop through XDND, the way a host's timeline or a
// file manager does, and reports the dropped paths. Used by the drag tests.
//
// Usage: vorn_xdnd_drop_target REPORT_FILE X Y WIDTH HEIGHT TIMEOUT_SECONDS
// The report file gets "ready" once the window is mapped, "over" once it has accepted a drag passing
// over it, then one "path <path>" line per dropped file; it is replaced whole each time, so a reader never sees half a report. Exits 0 after a drop,
// 2 when the time runs out, 1 on bad arguments or no display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Declared long because Xlib reads format 32 property data as an array of long, even where a long
// has 64 bits; a 32-bit constant would be read past its end when the XdndAware property is set.
constexpr long xdndVersion = 5;

struct Atoms
{
    explicit Atoms (Display* display)
        : aware (XInternAtom (display, "XdndAware", False)),
          enter (XInternAtom (display, "XdndEnter", False)),
          position (XInternAtom (display, "XdndPosition", False)),
          status (XInternAtom (display, "XdndStatus", False)),
          leave (XInternAtom (display, "XdndLeave", False)),
          drop (XInternAtom (display, "XdndDrop", False)),
          finished (XInternAtom (display, "XdndFinished", False)),
          selection (XInternAtom (display, "XdndSelection", False)),
          typeList (XInternAtom (display, "XdndTypeList", False)),
          actionCopy (XInternAtom (display, "XdndActionCopy", False)),
          uriList (XInternAtom (display, "text/uri-list", False)),
          dropProperty (XInternAtom (display, "VORN_TEST_DROP", False))
    {
    }

    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, uriList, dropProperty;
};

void writeReport (const std::string& reportPath, const std::string& text)
{
    const auto partial = reportPath + ".partial";
    // The stream is a temporary, flushed and closed at the end of this statement, so the rename
    // below moves a finished file within one directory.
    std::ofstream (partial) << text;
    std::rename (partial.c_str(), reportPath.c_str());
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded (const std::string& text)
{
    std::string decoded;

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A percent sign counts only when two hex digits follow inside the string; otherwise it is
        // copied as it stands. For "%20" the digits give 2 * 16 + 0 = 32, a space, and i moves
        // past both digits before the loop steps on.
        if (text[i] == '%' && i + 2 < text.size() && hexValue (text[i + 1]) >= 0 && hexValue (text[i + 2]) >= 0)
        {
            decoded += static_cast<char> (hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]));
            i += 2;
        }
        else
        {
            decoded += text[i];
        }
    }

    return decoded;
}

// "path <p>" for each file:// line of a uri-list; other lines are reported as "uri <line>".
std::string reportOfUriList (const std::string& uriList)
{
    std::string report;
    std::size_t start = 0;

    while (start < uriList.size())
    {
        auto end = uriList.find ('\n', start);
        auto line = uriList.substr (start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? uriList.size() : end + 1;

        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        if (line.empty() || line[0] == '#')
            continue;

        const std::string scheme = "file://";
        // rfind from position 0 can match only at the very start, so this is a prefix test. The
        // scheme followed by /tmp/a%20b becomes "path /tmp/a b", while a line with another scheme
        // is passed on undecoded.
        report += line.rfind (scheme, 0) == 0 ? "path " + percentDecoded (line.substr (scheme.size())) : "uri " + line;
        report += "\n";
    }

    return report;
}

bool offersUriList (Display* display, const Atoms& atoms, const XClientMessageEvent& enter)
{
    std::vector<Atom> types;
    const auto source = static_cast<Window> (enter.data.l[0]);

    // The low bit of l[1] says that the source offers more than three types and lists them in a
    // property on its own window. Otherwise l[2] to l[4] hold them directly, with None in unused
    // places, which can never equal the uri-list atom.
    if ((enter.data.l[1] & 1) != 0)
    {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, source, atoms.typeList, 0, 1024, False, XA_ATOM, &actualType, &actualFormat,
                                &count, &remaining, &data) == Success && data != nullptr)
        {
            // Xlib hands back format 32 items as longs, the size of an Atom, so the buffer can be
            // read as an array of atoms. If the read fails, types stays empty and the drag is not
            // accepted.
            const auto* list = reinterpret_cast<const Atom*> (data);
            types.assign (list, list + count);
            XFree (data);
        }
    }
    else
    {
        for (int i = 2; i < 5; ++i)
            types.push_back (static_cast<Atom> (enter.data.l[i]));
    }

    for (auto type : types)
        if (type == atoms.uriList)
            return true;

    return false;
}

// The XDND replies share one shape: l[0] names this window and the other four values depend on the
// message. With an empty event mask the X server delivers it to the client that created the source
// window.
void sendToSource (Display* display, Window source, Window self, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (self);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent (display, source, False, NoEventMask, &event);
    XFlush (display);
}

std::string readProperty (Display* display, Window window, Atom property)
{
    std::string text;
    long offset = 0;

    for (;;)
    {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, window, property, offset, 65536, False, AnyPropertyType, &actualType,
                                &actualFormat, &count, &remaining, &data) != Success || data == nullptr)
            break;

        text.append (reinterpret_cast<const char*> (data), count * static_cast<unsigned long> (actualFormat / 8));
        // Offsets count in 32-bit units, not bytes, so one read covers up to 65536 * 4 = 262144
        // bytes. A text of 300000 bytes takes two reads: the first moves offset to 65536 and
        // leaves 37856 bytes for the second.
        offset += static_cast<long> (count * static_cast<unsigned long> (actualFormat / 8) / 4);
        XFree (data);

        if (remaining == 0)
            break;
    }

    // Deleted only after the last part is read; removing it also tells the selection owner that
    // the data has been taken.
    XDeleteProperty (display, window, property);
    return text;
}

bool waitForEvent (Display* display, std::chrono::steady_clock::time_point deadline)
{
    // XPending comes before select because events may already sit in Xlib's own queue, where the
    // socket shows nothing. The result of select is not needed: after a wake-up or a timeout, the
    // queue and the clock are looked at again.
    while (XPending (display) == 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds> (deadline - std::chrono::steady_clock::now());

        if (left.count() <= 0)
            return false;

        const int fd = ConnectionNumber (display);
        fd_set readable;
        FD_ZERO (&readable);
        FD_SET (fd, &readable);
        timeval timeout { static_cast<time_t> (left.count() / 1000000), static_cast<suseconds_t> (left.count() % 1000000) };
        select (fd + 1, &readable, nullptr, nullptr, &timeout);
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 7)
        return 1;

    const std::string reportPath = argv[1];
    const int x = std::atoi (argv[2]), y = std::atoi (argv[3]);
    const auto width = static_cast<unsigned> (std::atoi (argv[4])), height = static_cast<unsigned> (std::atoi (argv[5]));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::atoi (argv[6]));

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 1;

    const Atoms atoms (display);
    const int screen = DefaultScreen (display);

    XSetWindowAttributes attributes {};
    // Keeps the window manager from moving or decorating the window, so it lies where the
    // arguments say.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel (display, screen);
    // MapNotify arrives only with this mask; client messages and SelectionNotify come without one.
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow (display, RootWindow (display, screen), x, y, width, height, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                                         &attributes);
    XStoreName (display, window, "Vorn drop target");
    XChangeProperty (display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&xdndVersion), 1);
    XMapRaised (display, window);

    Window source = None;
    // accepting is decided on enter and used by each later position and by the drop. reportedOver
    // is not reset on leave, so the over line is added once however many positions follow.
    bool accepting = false, reportedOver = false;
    int exitCode = 2;

    while (waitForEvent (display, deadline))
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type == MapNotify && event.xmap.window == window)
        {
            writeReport (reportPath, "ready\n");
        }
        else if (event.type == ClientMessage)
        {
            const auto& message = event.xclient;

            if (message.message_type == atoms.enter)
            {
                source = static_cast<Window> (message.data.l[0]);
                accepting = offersUriList (display, atoms, message);
            }
            else if (message.message_type == atoms.position)
            {
                source = static_cast<Window> (message.data.l[0]);
                // Bit 1: keep sending positions; the action is copy, the only one offered for files.
                sendToSource (display, source, window, atoms.status, (accepting ? 1 : 0) | 2, 0, 0,
                              accepting ? static_cast<long> (atoms.actionCopy) : static_cast<long> (None));

                if (accepting && ! reportedOver)
                {
                    writeReport (reportPath, "ready\nover\n");
                    reportedOver = true;
                }
            }
            else if (message.message_type == atoms.leave)
            {
                source = None;
                accepting = false;
            }
            else if (message.message_type == atoms.drop)
            {
                source = static_cast<Window> (message.data.l[0]);

                // The data comes later as a SelectionNotify, so an accepted drop is finished
                // there. A refused drop is finished at once with 0, and the loop goes on waiting
                // for another drag.
                if (accepting)
                    XConvertSelection (display, atoms.selection, atoms.uriList, atoms.dropProperty, window,
                                       static_cast<Time> (message.data.l[2]));
                else
                    sendToSource (display, source, window, atoms.finished, 0, 0, 0, 0);
            }
        }
        else if (event.type == SelectionNotify && event.xselection.requestor == window)
        {
            // A property of None means the source could not deliver the text; the program then
            // reports no path and exits with 3.
            const bool received = event.xselection.property != None;
            const auto uriList = received ? readProperty (display, window, atoms.dropProperty) : std::string();

            // Sent after the property has been read, because the source may drop its data once it
            // hears that the transfer is finished.
            sendToSource (display, source, window, atoms.finished, received ? 1 : 0,
                          received ? static_cast<long> (atoms.actionCopy) : 0, 0, 0);
            writeReport (reportPath, "ready\nover\n" + reportOfUriList (uriList));
            exitCode = received ? 0 : 3;
            break;
        }
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return exitCode;
}
