// Error traps on a private X server: a trap whose last request was answered
// ends without another round trip, yet still holds the error of an earlier
// request or of the answered one, and lets none reach the handler behind it.
#include "platform/x11/x11_connection.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kv::x11 {
namespace {

int g_passedOn = 0;

int countError(Display*, XErrorEvent*)
{
    ++g_passedOn;
    return 0;
}

TEST(ErrorTrap, AnAnsweredTrapKeepsEveryErrorOfItsRequests)
{
    std::unique_ptr<kvtest::XvfbServer> server = kvtest::XvfbServer::start("320x240x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    Display* d = XOpenDisplay(server->displayName().c_str());
    ASSERT_TRUE(d);
    XSetErrorHandler(countError);
    const Window missing = 0x3FFFFF; // no such window on a fresh server
    struct Case {
        const char* name;
        void (*requests)(Display*, Window);
    };
    const Case cases[] = {
        { "an error before the answered request",
            [](Display* display, Window w) {
                XUnmapWindow(display, w); // no reply: its error comes later
                XInternAtom(display, "KV_TRAP_TEST", False);
            } },
        { "the answered request's own error",
            [](Display* display, Window w) {
                XWindowAttributes attributes;
                XGetWindowAttributes(display, w, &attributes);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_passedOn = 0;
        {
            ErrorTrap trap(d);
            c.requests(d, missing);
            trap.answered();
            EXPECT_EQ(trap.errorCode(), BadWindow);
        }
        XSync(d, False);
        EXPECT_EQ(g_passedOn, 0);
    }
    XCloseDisplay(d);
}

} // namespace
} // namespace kv::x11
