// Asks a window to close as its title bar's close button would: the
// WM_DELETE_WINDOW message that a window manager sends. On a Wayland
// desktop's X server the desktop keeps the keyboard, and Alt+F4 typed into
// the X server reaches no window manager; this message needs neither.
#pragma once

#include "support/gui/xdo.h"

#include <string>

namespace kvtest::xdo {

// False when the display cannot be opened or the message not sent.
bool requestClose(const std::string& display, WindowId window);

} // namespace kvtest::xdo
