/*
 * Chooses Qt's window platform from the environment's session values.
 */
#include "shell/app/qt_platform.h"

#include "platform/desktop_session.h"

#include <cstdlib>

namespace kv {

std::string QtPlatformFor(std::string_view qtPlatform, std::string_view sessionType,
    std::string_view waylandDisplay, std::string_view x11Display)
{
    if (!qtPlatform.empty() || x11Display.empty())
        return {};
    if (desktopSessionFrom(sessionType, waylandDisplay, x11Display) != DesktopSessionType::Wayland)
        return {};
    return "xcb";
}

void ChooseQtPlatform()
{
    // The views point into the environment itself, so they are used before setenv changes it.
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string_view(value) : std::string_view();
    };
    const std::string platform = QtPlatformFor(
        env("QT_QPA_PLATFORM"), env("XDG_SESSION_TYPE"), env("WAYLAND_DISPLAY"), env("DISPLAY"));
    // Overwriting matters for a variable that is set but empty, which the rule counts as unset.
    if (!platform.empty())
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

} // namespace kv
