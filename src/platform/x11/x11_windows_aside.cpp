#include "platform/windows_aside.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_window_tree.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>

namespace kv {

namespace {

// A window's property as it was read, to be written back unchanged.
struct SavedProperty {
    bool present = false;
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    int count = 0;
};

SavedProperty readProperty(Display* d, Window w, Atom property)
{
    SavedProperty saved;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            d, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != None && data) {
        // Xlib hands 32-bit items over as longs.
        const size_t itemSize = format == 32 ? sizeof(long) : size_t(format / 8);
        saved.present = true;
        saved.type = type;
        saved.format = format;
        saved.bytes.assign(data, data + count * itemSize);
        saved.count = int(count);
    }
    if (data)
        XFree(data);
    return saved;
}

// The X server's time now: the time of a change to a property of a window
// of our own, made for it, which the server reports.
Time serverTime(Display* d)
{
    XSetWindowAttributes attributes {};
    attributes.event_mask = PropertyChangeMask;
    const Window stamp = XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
        CopyFromParent, CWEventMask, &attributes);
    XChangeProperty(d, stamp, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(d, stamp, PropertyChangeMask, &event);
    XDestroyWindow(d, stamp);
    return event.xproperty.time;
}

// Marks the window as used at `time` (on the window that holds its user
// time, where it names one): a manager that keeps a window used earlier
// than the focused one from taking the focus then puts it above, as it
// comes back at the user's own action.
void markUsedAt(Display* d, Window w, Time time)
{
    if (time == CurrentTime)
        return;
    Window holder = w;
    const SavedProperty named = readProperty(d, w, XInternAtom(d, "_NET_WM_USER_TIME_WINDOW", False));
    if (named.present && named.format == 32 && named.count == 1)
        holder = Window(*reinterpret_cast<const long*>(named.bytes.data()));
    const long value = long(time);
    XChangeProperty(d, holder, XInternAtom(d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&value), 1);
}

} // namespace

struct WindowsAside::Impl {
    std::shared_ptr<x11::Connection> connection;
    struct Aside {
        Window window = None;
        Window frame = None; // the manager's frame, or the window itself
        SavedProperty states; // _NET_WM_STATE
        // Where the window and its frame lay on the screen, in root
        // coordinates.
        int windowX = 0, windowY = 0, frameX = 0, frameY = 0;
        bool off = false; // the frame's unmapping or end reported
        // What the frame showed of the screen and nothing has drawn over
        // since it went.
        std::vector<Rect> unpainted;
    };
    std::vector<Aside> windows;
    bool restored = false;
    // Reports of drawing on the screen, where the server keeps no picture
    // of a window that is covered (no compositing manager): a program
    // under the windows then draws what they covered as it can, and until
    // it has, the screen still shows them there. None elsewhere.
    Damage damage = 0;
    int damageEvent = 0;
    Display* display() const { return connection->display(); }
};

namespace {

// Where the window's origin lies on the screen.
bool rootOrigin(Display* d, Window window, int* x, int* y)
{
    Window child = None;
    return XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child);
}

// Asks for the window to come back where it was. A manager that took the
// window out of its frame left it where the frame was, and places a window
// mapped again by its position and gravity: with the window's own gravity
// (static) the position is the window's, with any other the frame's.
void putWhereItWas(Display* d, const WindowsAside::Impl::Aside& aside)
{
    const Window parent = x11::ParentOf(d, aside.window);
    if (parent == aside.frame)
        return; // the manager kept it in its frame, which stayed
    XSizeHints hints {};
    long supplied = 0;
    if (!XGetWMNormalHints(d, aside.window, &hints, &supplied))
        hints.flags = 0;
    const bool own = (hints.flags & PWinGravity) && hints.win_gravity == StaticGravity;
    // The position is in the parent's coordinates.
    int parentX = 0, parentY = 0;
    if (parent != None && !rootOrigin(d, parent, &parentX, &parentY))
        return;
    XMoveWindow(d, aside.window, (own ? aside.windowX : aside.frameX) - parentX,
        (own ? aside.windowY : aside.frameY) - parentY);
    // A position the program gave, so that the manager does not place the
    // window anew.
    if (!(hints.flags & (USPosition | PPosition))) {
        hints.flags |= PPosition;
        XSetWMNormalHints(d, aside.window, &hints);
    }
}

// `pieces` less `cut`.
void cutAway(std::vector<Rect>& pieces, const Rect& cut)
{
    std::vector<Rect> left;
    for (const Rect& p : pieces)
        for (const Rect& part : Outside(p, cut))
            left.push_back(part);
    pieces = std::move(left);
}

// Whether the server keeps every window's picture: a compositing manager
// runs, or the server is XWayland, whose windows the Wayland desktop
// composes.
bool composited(Display* d)
{
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    int opcode = 0, event = 0, error = 0;
    return XGetSelectionOwner(d, XInternAtom(d, selection.c_str(), False)) != None
        || XQueryExtension(d, "XWAYLAND", &opcode, &event, &error);
}

// What each frame shows of the screen: the frame on the screen, less the
// windows of other programs stacked above it.
void findShownParts(Display* d, std::vector<WindowsAside::Impl::Aside>& windows)
{
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &count))
        return;
    XWindowAttributes screen {};
    XGetWindowAttributes(d, DefaultRootWindow(d), &screen);
    const Rect screenRect = Rect::fromSize(0, 0, screen.width, screen.height);
    auto rectOf = [](const XWindowAttributes& a) {
        return Rect::fromSize(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
    };
    auto ours = [&](Window w) {
        return std::any_of(windows.begin(), windows.end(), [w](const auto& a) { return a.frame == w; });
    };
    // Bottom to top.
    for (unsigned i = 0; i < count; ++i) {
        auto aside = std::find_if(
            windows.begin(), windows.end(), [&](const auto& a) { return a.frame == children[i]; });
        XWindowAttributes attributes;
        // (A frame already off the screen, minimized or on another
        // workspace, shows nothing.)
        if (aside == windows.end() || !XGetWindowAttributes(d, children[i], &attributes)
            || attributes.map_state != IsViewable)
            continue;
        aside->unpainted = { rectOf(attributes).intersected(screenRect) };
        for (unsigned above = i + 1; above < count; ++above)
            if (!ours(children[above]) && XGetWindowAttributes(d, children[above], &attributes)
                && attributes.map_state == IsViewable && attributes.c_class == InputOutput)
                cutAway(aside->unpainted, rectOf(attributes));
    }
    if (children)
        XFree(children);
}

} // namespace

WindowsAside::WindowsAside(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

WindowsAside::~WindowsAside()
{
    Restore();
}

std::unique_ptr<WindowsAside> WindowsAside::open(
    const std::vector<ScreenWindowId>& windows, const std::string& display)
{
    auto impl = std::make_unique<Impl>();
    impl->connection = x11::Connection::open(display);
    if (!impl->connection)
        return nullptr;
    Display* d = impl->display();
    const Atom states = XInternAtom(d, "_NET_WM_STATE", False);
    {
        x11::ErrorTrap trap(d);
        for (ScreenWindowId id : windows) {
            Impl::Aside aside;
            aside.window = Window(id);
            aside.frame = x11::TopLevelOf(d, aside.window);
            if (aside.frame == None)
                continue;
            aside.states = readProperty(d, aside.window, states);
            if (!rootOrigin(d, aside.window, &aside.windowX, &aside.windowY)
                || !rootOrigin(d, aside.frame, &aside.frameX, &aside.frameY))
                continue;
            // Told of the frame's unmapping before anything is unmapped.
            XSelectInput(d, aside.frame, StructureNotifyMask);
            impl->windows.push_back(std::move(aside));
        }
        int damageError = 0;
        if (!impl->windows.empty() && !composited(d)
            && XDamageQueryExtension(d, &impl->damageEvent, &damageError)) {
            findShownParts(d, impl->windows);
            // Each drawing reported on its own, in order with the frames'
            // unmapping: what is drawn before a frame went is not what
            // it covered.
            impl->damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
        }
    }
    {
        // The first trap's round trip has passed: the server reports every
        // unmapping from here on.
        x11::ErrorTrap trap(d);
        for (const Impl::Aside& aside : impl->windows)
            XWithdrawWindow(d, aside.window, DefaultScreen(d));
    }
    return std::unique_ptr<WindowsAside>(new WindowsAside(std::move(impl)));
}

int WindowsAside::fd() const
{
    return ConnectionNumber(m_impl->display());
}

bool WindowsAside::Gone()
{
    Display* d = m_impl->display();
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == UnmapNotify || event.type == DestroyNotify) {
            const Window went = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
            for (Impl::Aside& aside : m_impl->windows)
                aside.off = aside.off || aside.frame == went;
        } else if (m_impl->damage && event.type == m_impl->damageEvent + XDamageNotify) {
            const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            for (Impl::Aside& aside : m_impl->windows)
                if (aside.off)
                    cutAway(aside.unpainted, Rect::fromSize(area.x, area.y, area.width, area.height));
        }
    }
    x11::ErrorTrap trap(d);
    bool gone = true;
    for (const Impl::Aside& aside : m_impl->windows) {
        XWindowAttributes attributes;
        // A frame the manager destroyed fails: gone as well.
        if (XGetWindowAttributes(d, aside.frame, &attributes) && attributes.map_state == IsViewable)
            gone = false;
        // Still showing there until what lies under has been drawn.
        if (m_impl->damage && !aside.unpainted.empty())
            gone = false;
    }
    return gone;
}

void WindowsAside::Restore()
{
    if (m_impl->restored)
        return;
    m_impl->restored = true;
    Display* d = m_impl->display();
    const Atom states = XInternAtom(d, "_NET_WM_STATE", False);
    x11::ErrorTrap trap(d);
    if (m_impl->damage) {
        XDamageDestroy(d, m_impl->damage);
        m_impl->damage = 0;
    }
    // The windows come back at the user's action (the area chosen, say).
    const Time now = m_impl->windows.empty() ? CurrentTime : serverTime(d);
    for (Impl::Aside& aside : m_impl->windows) {
        XSelectInput(d, aside.frame, NoEventMask);
        markUsedAt(d, aside.window, now);
        // A program that maps a window says its states first.
        const SavedProperty& saved = aside.states;
        if (saved.present)
            XChangeProperty(d, aside.window, states, saved.type, saved.format, PropModeReplace,
                saved.bytes.data(), saved.count);
        putWhereItWas(d, aside);
        XMapRaised(d, aside.window);
    }
}

} // namespace kv
