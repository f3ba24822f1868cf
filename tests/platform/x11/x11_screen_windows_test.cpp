// The window picker's view of a private X server laid out as a reparenting
// window manager leaves it: a frame with a title bar holding a program's
// window (the one with WM_STATE), which holds a child window of its own;
// beside it a window without a frame and a pop-up that has no client.
#include "platform/screen_windows.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <string>

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using kv::Point;
using kv::Rect;

class FramedDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        m_server = kvtest::XvfbServer::start("640x480x24");
        ASSERT_TRUE(m_server) << "Xvfb did not start";
        m_x = XOpenDisplay(m_server->displayName().c_str());
        ASSERT_TRUE(m_x);
        const Window root = DefaultRootWindow(m_x);
        // The manager's frame at (100, 100): a 20-pixel title bar over the
        // program's 300 × 200 window, which holds a 100 × 40 child.
        frame = window(root, { 100, 100, 400, 320 }, true);
        titleBar = window(frame, { 0, 0, 300, 20 });
        client = window(frame, { 0, 20, 300, 220 });
        setWmState(client);
        XStoreName(m_x, client, "Framed program");
        child = window(client, { 50, 50, 150, 90 });
        // A program's window that no manager framed, and a pop-up menu.
        bare = window(root, { 450, 100, 600, 200 });
        setWmState(bare);
        popup = window(root, { 450, 300, 550, 400 }, true);
        XSync(m_x, False);
        m_windows = kv::ScreenWindows::open(m_server->displayName());
        ASSERT_TRUE(m_windows);
    }

    void TearDown() override
    {
        m_windows.reset();
        if (m_x)
            XCloseDisplay(m_x);
    }

    Window window(Window parent, const Rect& r, bool unmanaged = false)
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = unmanaged ? True : False;
        const Window w = XCreateWindow(m_x, parent, r.left, r.top, unsigned(r.width()), unsigned(r.height()),
            0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(m_x, w);
        return w;
    }

    void setWmState(Window w)
    {
        const Atom state = XInternAtom(m_x, "WM_STATE", False);
        const long normal[2] = { NormalState, None };
        XChangeProperty(
            m_x, w, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(normal), 2);
    }

    std::unique_ptr<kvtest::XvfbServer> m_server;
    Display* m_x = nullptr;
    std::unique_ptr<kv::ScreenWindows> m_windows;
    Window frame = None, titleBar = None, client = None, child = None, bare = None, popup = None;
};

TEST_F(FramedDesktop, AFramesDecorationPicksTheProgramsWindowAndItsChildrenStayPickable)
{
    struct Case {
        const char* where;
        Point at;
        Window want;
    };
    const Case cases[] = {
        { "the title bar", { 250, 110 }, client },
        { "the program's window", { 120, 300 }, client },
        { "its child window", { 200, 190 }, child },
        { "a window without a frame", { 500, 150 }, bare },
        { "a pop-up without a client", { 500, 350 }, popup },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(m_windows->WindowAt(c.at), std::optional<kv::ScreenWindowId>(c.want));
    }
    EXPECT_EQ(m_windows->WindowAt({ 20, 20 }), std::nullopt) << "the bare desktop";

    // The picked window's rectangle is the program's own, without the
    // title bar, and a child is named after the program.
    EXPECT_EQ(m_windows->WindowRect(client), (Rect { 100, 120, 400, 320 }));
    EXPECT_EQ(m_windows->Title(client), "Framed program");
    EXPECT_EQ(m_windows->Title(child), "Framed program");
}

TEST_F(FramedDesktop, AWindowGoneIsNoneEverywhere)
{
    XDestroyWindow(m_x, frame);
    XSync(m_x, False);
    EXPECT_EQ(m_windows->WindowAt({ 250, 110 }), std::nullopt);
    EXPECT_FALSE(m_windows->Exists(client));
    EXPECT_EQ(m_windows->Title(child), "");
}

} // namespace
