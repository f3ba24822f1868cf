// Windows taken aside on a private X server where the test plays the window
// manager: one window without a frame, and a program's window inside a
// frame that only the manager unmaps, once it hears of the withdrawal. The
// windows are gone once both are off the screen, and come back with the
// states the manager took from them, marked as used just now (where a window
// names another to hold its user time, on that one), so that a manager that
// keeps windows used long ago below the focused one lets them show. Where
// nothing keeps a covered window's picture, they are gone only once what they
// covered has been drawn again.
#include "platform/windows_aside.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

TEST(WindowsAside, GoneOnceEveryFrameIsUnmappedAndBackWithTheirStates)
{
    std::unique_ptr<kvtest::XvfbServer> server = kvtest::XvfbServer::start("320x240x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    Display* x = XOpenDisplay(server->displayName().c_str());
    ASSERT_TRUE(x);
    const Window root = DefaultRootWindow(x);
    auto window = [x](Window parent, int left, int top) {
        const Window w = XCreateSimpleWindow(x, parent, left, top, 100, 80, 0, 0, 0);
        XMapWindow(x, w);
        return w;
    };
    const Window plain = window(root, 10, 10);
    const Window frame = window(root, 150, 10);
    const Window client = window(frame, 0, 20);
    const Atom states = XInternAtom(x, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(x, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(
        x, client, states, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&modal), 1);
    const Atom userTime = XInternAtom(x, "_NET_WM_USER_TIME", False);
    const Window timeHolder = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(x, plain, XInternAtom(x, "_NET_WM_USER_TIME_WINDOW", False), XA_WINDOW, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&timeHolder), 1);
    // The manager hears of windows that are withdrawn.
    XSelectInput(x, root, SubstructureNotifyMask);
    XSync(x, False);

    std::unique_ptr<kv::WindowsAside> aside
        = kv::WindowsAside::open({ plain, client }, server->displayName());
    ASSERT_TRUE(aside);
    // The program's window is unmapped, but its frame still shows.
    EXPECT_FALSE(aside->Gone());

    // The manager unmaps the frame of the window withdrawn and takes its
    // states away.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool told = false;
    while (!told && Clock::now() < deadline) {
        if (XPending(x) == 0) {
            pollfd readable { ConnectionNumber(x), POLLIN, 0 };
            poll(&readable, 1, 1000);
            continue;
        }
        XEvent event;
        XNextEvent(x, &event);
        told = event.type == UnmapNotify && event.xunmap.send_event && event.xunmap.window == client;
    }
    ASSERT_TRUE(told) << "the window manager was not told of the withdrawal";
    XUnmapWindow(x, frame);
    XDeleteProperty(x, client, states);
    XSync(x, False);

    // The descriptor wakes whoever waits, and the windows are gone.
    bool gone = false;
    while (!(gone = aside->Gone()) && Clock::now() < deadline) {
        pollfd readable { aside->fd(), POLLIN, 0 };
        poll(&readable, 1, 1000);
    }
    EXPECT_TRUE(gone);

    aside->Restore();
    XSync(x, False);
    for (Window w : { plain, client }) {
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(x, w, &attributes));
        EXPECT_NE(attributes.map_state, IsUnmapped) << "window " << w << " did not come back";
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(
        XGetWindowProperty(x, client, states, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data),
        Success);
    ASSERT_EQ(count, 1u) << "the window came back without its states";
    EXPECT_EQ(reinterpret_cast<const Atom*>(data)[0], modal);
    XFree(data);
    for (Window holder : { timeHolder, client }) {
        data = nullptr;
        ASSERT_EQ(XGetWindowProperty(
                      x, holder, userTime, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
        ASSERT_EQ(count, 1u) << "window " << holder << " holds no time of use";
        EXPECT_NE(reinterpret_cast<const long*>(data)[0], 0) << "window " << holder << " was used at no time";
        XFree(data);
    }
    aside.reset();
    XCloseDisplay(x);
}

// A manager that takes a withdrawn window out of its frame leaves it where
// the frame was, and places it by its position when it is mapped again. The
// window asks to come back where it was: at its own place under static
// gravity, at its frame's under any other, as a position the program gave.
TEST(WindowsAside, ComesBackWhereItWasWhenTheManagerTookItOutOfItsFrame)
{
    std::unique_ptr<kvtest::XvfbServer> server = kvtest::XvfbServer::start("320x240x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    Display* x = XOpenDisplay(server->displayName().c_str());
    ASSERT_TRUE(x);
    const Window root = DefaultRootWindow(x);
    struct Case {
        const char* name;
        bool staticGravity;
        int x, y; // where the window asks to be
    };
    const Case cases[] = {
        { "static gravity", true, 150, 30 },
        { "north-west gravity", false, 150, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window frame = XCreateSimpleWindow(x, root, 150, 10, 100, 100, 0, 0, 0);
        const Window client = XCreateSimpleWindow(x, frame, 0, 20, 100, 80, 0, 0, 0);
        if (c.staticGravity) {
            XSizeHints hints {};
            hints.flags = PWinGravity;
            hints.win_gravity = StaticGravity;
            XSetWMNormalHints(x, client, &hints);
        }
        XMapWindow(x, client);
        XMapWindow(x, frame);
        XSync(x, False);

        std::unique_ptr<kv::WindowsAside> aside = kv::WindowsAside::open({ client }, server->displayName());
        ASSERT_TRUE(aside);
        XSync(x, False);
        XUnmapWindow(x, frame);
        XReparentWindow(x, client, root, 150, 10);
        XSync(x, False);
        aside->Restore();
        XSync(x, False);

        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(x, client, &attributes));
        EXPECT_EQ(attributes.x, c.x);
        EXPECT_EQ(attributes.y, c.y);
        XSizeHints hints {};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(x, client, &hints, &supplied));
        EXPECT_TRUE(hints.flags & (USPosition | PPosition));
        aside.reset();
        XDestroyWindow(x, frame);
        XDestroyWindow(x, client);
        XSync(x, False);
    }
    XCloseDisplay(x);
}

// Without a compositing manager the server keeps no picture of a covered
// window: where another program's window lay under ours, the screen shows
// ours until that program draws there again (a window without a background
// of its own, as toolkits make them, keeps what the screen showed). The
// windows are gone once it has; the server draws the screen's own background
// itself, and what a window of another program above ours covered was never
// shown. With a compositing manager nothing is to be drawn anew, nor where
// the window was off the screen already (minimized, say).
TEST(WindowsAside, GoneOnceWhatTheyCoveredIsDrawnAgain)
{
    std::unique_ptr<kvtest::XvfbServer> server = kvtest::XvfbServer::start("320x240x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    Display* x = XOpenDisplay(server->displayName().c_str());
    ASSERT_TRUE(x);
    const Window root = DefaultRootWindow(x);
    const struct {
        const char* name;
        bool composited;
        bool offAlready;
    } cases[] = {
        { "not composited", false, false },
        { "composited", true, false },
        { "off the screen already", false, true },
    };
    for (const auto& [name, composited, offAlready] : cases) {
        SCOPED_TRACE(name);
        const Atom manager = XInternAtom(x, "_NET_WM_CM_S0", False);
        const Window managerWindow = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
        if (composited)
            XSetSelectionOwner(x, manager, managerWindow, CurrentTime);
        // Another program's window, without a background; ours half over
        // it and half over the screen's background; a third program's
        // above a corner of ours.
        XSetWindowAttributes none {};
        none.background_pixmap = None;
        const Window under = XCreateWindow(
            x, root, 0, 0, 200, 200, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap, &none);
        const Window mine = XCreateSimpleWindow(x, root, 150, 50, 100, 80, 0, 0, 0xFFFFFF);
        const Window above = XCreateSimpleWindow(x, root, 230, 110, 40, 40, 0, 0, 0x00FF00);
        for (Window w : { under, mine, above })
            XMapWindow(x, w);
        const GC gc = XCreateGC(x, under, 0, nullptr);
        XSetForeground(x, gc, 0xFF0000);
        XFillRectangle(x, under, gc, 0, 0, 200, 200);
        if (offAlready)
            XUnmapWindow(x, mine);
        XSync(x, False);

        std::unique_ptr<kv::WindowsAside> aside = kv::WindowsAside::open({ mine }, server->displayName());
        ASSERT_TRUE(aside);
        auto goneWithin = [&](std::chrono::milliseconds wait) {
            const auto deadline = Clock::now() + wait;
            bool gone = false;
            while (!(gone = aside->Gone()) && Clock::now() < deadline) {
                pollfd readable { aside->fd(), POLLIN, 0 };
                poll(&readable, 1, 50);
            }
            return gone;
        };
        if (!composited && !offAlready) {
            EXPECT_FALSE(goneWithin(std::chrono::milliseconds(500)))
                << "gone while the other program's window still shows ours";
            XWindowAttributes attributes;
            ASSERT_TRUE(XGetWindowAttributes(x, mine, &attributes));
            EXPECT_EQ(attributes.map_state, IsUnmapped);
            // The other program draws what it shows.
            XFillRectangle(x, under, gc, 0, 0, 200, 200);
            XSync(x, False);
        }
        EXPECT_TRUE(goneWithin(std::chrono::seconds(10)));
        aside.reset();
        XFreeGC(x, gc);
        for (Window w : { under, mine, above, managerWindow })
            XDestroyWindow(x, w);
        XSync(x, False);
    }
    XCloseDisplay(x);
}

} // namespace
