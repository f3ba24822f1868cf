// Which window-system platform the program's own windows use: XWayland on a
// Wayland desktop that has it, unless the user chose a platform.
#include "shell/app/qt_platform.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(QtPlatform, WaylandWithXWaylandGoesThroughItUnlessTheUserChose)
{
    const struct {
        const char *qt, *session, *wayland, *x11, *platform;
    } cases[] = {
        { "", "wayland", "wayland-0", ":0", "xcb" }, // GNOME and KDE as installed
        { "", "", "wayland-0", ":1", "xcb" }, // no session type: the Wayland display tells
        { "", "wayland", "wayland-0", "", "" }, // no XWayland: native
        { "wayland", "wayland", "wayland-0", ":0", "" }, // the user's choice stays
        { "xcb", "wayland", "wayland-0", ":0", "" },
        { "", "x11", "", ":0", "" }, // X11: Qt's own choice is xcb already
        { "", "x11", "wayland-0", ":0", "" }, { "", "", "", "", "" }, // no display at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtPlatformFor(c.qt, c.session, c.wayland, c.x11), c.platform)
            << "QT_QPA_PLATFORM=" << c.qt << " XDG_SESSION_TYPE=" << c.session
            << " WAYLAND_DISPLAY=" << c.wayland << " DISPLAY=" << c.x11;
}

} // namespace
} // namespace kv
