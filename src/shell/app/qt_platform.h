// Which of Qt's window-system platforms the program's own windows use. On a
// Wayland desktop that also runs XWayland (DISPLAY set, as GNOME and KDE
// have by default) they go through XWayland: there the desktop honours a
// window's own position and stay-on-top, which it ignores for native Wayland
// windows, so the recording window stays where the program puts it, beside
// the recorded area and above the recorded program. The screen is still read
// through the desktop portal and the hotkeys are the portal's either way.
// Without XWayland the windows are native. A platform the user chose
// (QT_QPA_PLATFORM) is kept.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The platform to ask Qt for, given the environment's values (empty when
// unset); empty to leave Qt's own choice (or the user's) alone.
std::string QtPlatformFor(std::string_view qtPlatform, std::string_view sessionType,
    std::string_view waylandDisplay, std::string_view x11Display);

// Sets QT_QPA_PLATFORM from the process's environment by that rule; before
// the application object is made.
void ChooseQtPlatform();

} // namespace kv
