// DesktopSession: the kind of graphical session the program runs in, read
// once from the environment at first use. A Wayland session lets no program
// read the screen or the input devices through X11 (XWayland sees only its
// own clients), so recording goes through the desktop portal there.
#pragma once

#include <string_view>

namespace kv {

enum class DesktopSessionType {
    X11,
    Wayland,
    None, // no display at all (tests on the offscreen platform)
};

// The session this process runs in; the same value for the whole run.
DesktopSessionType desktopSession();

// What decides it, given the environment's values (empty when unset):
// XDG_SESSION_TYPE when it names x11 or wayland, else WAYLAND_DISPLAY before
// DISPLAY.
DesktopSessionType desktopSessionFrom(
    std::string_view sessionType, std::string_view waylandDisplay, std::string_view x11Display);

} // namespace kv
