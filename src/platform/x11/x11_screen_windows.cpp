/*
 * Answers questions about the windows of a display: which one lies under a point, where one is on
 * the screen and what its title is. Each ScreenWindows opens a connection of its own. Windows can
 * belong to other programs and vanish between two requests, so each query runs under an error trap
 * and gives an empty answer instead of ending the process.
 */
#include "platform/screen_windows.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_window_tree.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kv {

namespace {

// The window's rectangle on the screen; none when it is gone. Errors must
// be trapped by the caller.
std::optional<Rect> rectOnScreen(Display* d, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes))
        return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own origin is translated to the root instead. The result leaves out the window's X border.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return Rect::fromSize(x, y, attributes.width, attributes.height);
}

} // namespace

struct ScreenWindows::Impl {
    std::shared_ptr<x11::Connection> connection;
    Display* display() const { return connection->display(); }
};

ScreenWindows::ScreenWindows(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

ScreenWindows::~ScreenWindows() = default;

std::unique_ptr<ScreenWindows> ScreenWindows::open(const std::string& display)
{
    auto impl = std::make_unique<Impl>();
    impl->connection = x11::Connection::open(display);
    if (!impl->connection)
        return nullptr;
    return std::unique_ptr<ScreenWindows>(new ScreenWindows(std::move(impl)));
}

std::optional<ScreenWindowId> ScreenWindows::WindowAt(Point point)
{
    Display* d = m_impl->display();
    const Window root = DefaultRootWindow(d);
    x11::ErrorTrap trap(d);
    Window current = root;
    Window found = None;
    // Descend through the children under the point, top-most first.
    for (int depth = 0; depth < 64; ++depth) {
        Window child = None;
        int cx = 0, cy = 0;
        if (!XTranslateCoordinates(d, root, current, point.x, point.y, &cx, &cy, &child) || child == None)
            break;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(d, child, &attributes) || attributes.map_state != IsViewable)
            break;
        // A window manager's frame belongs to the program it frames: over
        // its title bar or borders the pick is the program's window.
        if (current == root && !x11::HasWmState(d, child))
            if (const Window client = x11::ClientInside(d, child); client != None) {
                // With a client at 10,30 to 210,130, a point at 50,10 is on the title bar and
                // picks the client; a point at 50,60 goes on down through the frame.
                const std::optional<Rect> inner = rectOnScreen(d, client);
                if (inner && !inner->contains(point)) {
                    found = client;
                    break;
                }
            }
        found = child;
        current = child;
    }
    trap.sync();
    // An error at any step discards the pick, even when a window was already found.
    if (found == None || trap.errorCode() != 0)
        return std::nullopt;
    return ScreenWindowId(found);
}

std::optional<Rect> ScreenWindows::WindowRect(ScreenWindowId window)
{
    Display* d = m_impl->display();
    x11::ErrorTrap trap(d);
    const std::optional<Rect> rect = rectOnScreen(d, Window(window));
    trap.sync();
    if (trap.errorCode() != 0)
        return std::nullopt;
    return rect;
}

std::string ScreenWindows::Title(ScreenWindowId window)
{
    Display* d = m_impl->display();
    x11::ErrorTrap trap(d);
    Window current = Window(window);
    const Window root = DefaultRootWindow(d);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    // A window without a title gets that of its nearest ancestor that has one; the root itself is
    // not asked.
    for (int depth = 0; depth < 64 && current != None && current != root; ++depth) {
        // _NET_WM_NAME comes first and counts only as UTF-8; WM_NAME is the fallback, in whatever
        // encoding it has.
        for (Atom property : { netName, Atom(XA_WM_NAME) }) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The length is in units of 4 bytes: 1024 reads at most 4096 bytes of title, and a
            // longer one is cut.
            if (XGetWindowProperty(d, current, property, 0, 1024, False,
                    property == netName ? utf8 : AnyPropertyType, &type, &format, &count, &after, &data)
                    == Success
                && data) {
                std::string title(reinterpret_cast<char*>(data), count);
                XFree(data);
                if (format == 8 && !title.empty())
                    return title;
            }
        }
        current = x11::ParentOf(d, current);
    }
    return {};
}

} // namespace kv
