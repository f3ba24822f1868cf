#include "platform/desktop_session.h"

#include <cstdlib>

namespace kv {

DesktopSessionType desktopSessionFrom(
    std::string_view sessionType, std::string_view waylandDisplay, std::string_view x11Display)
{
    if (sessionType == "wayland")
        return DesktopSessionType::Wayland;
    if (sessionType == "x11")
        return DesktopSessionType::X11;
    if (!waylandDisplay.empty())
        return DesktopSessionType::Wayland;
    if (!x11Display.empty())
        return DesktopSessionType::X11;
    return DesktopSessionType::None;
}

namespace {

std::string_view env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

DesktopSessionType desktopSession()
{
    static const DesktopSessionType session
        = desktopSessionFrom(env("XDG_SESSION_TYPE"), env("WAYLAND_DISPLAY"), env("DISPLAY"));
    return session;
}

} // namespace kv
