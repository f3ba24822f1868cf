/*
 * Checks how the session type and the two display names together decide the kind of desktop
 * session.
 */
#include "platform/desktop_session.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DesktopSession, TheSessionTypeWinsThenTheDisplaysDecide)
{
    struct Case {
        const char* sessionType;
        const char* wayland;
        const char* x11;
        DesktopSessionType expected;
    };
    // The type tty names no display system, so the displays decide, Wayland before X11; a named
    // x11 wins even with a Wayland display set.
    const Case cases[] = {
        { "wayland", "", ":0", DesktopSessionType::Wayland },
        { "x11", "wayland-0", ":0", DesktopSessionType::X11 },
        { "tty", "wayland-0", ":0", DesktopSessionType::Wayland },
        { "", "", ":1", DesktopSessionType::X11 },
        { "", "", "", DesktopSessionType::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopSessionFrom(c.sessionType, c.wayland, c.x11), c.expected)
            << c.sessionType << " / " << c.wayland << " / " << c.x11;
}

} // namespace
} // namespace kv
