// What the capture pages tell of a recording on a Wayland desktop, from what
// its desktop portal offers: why it cannot record at all (no screen casting,
// or no single windows for the window mode), and what will happen instead of
// the program's own window picking and input recording.
#pragma once

#include "platform/wayland/portal_screen_cast.h"

#include <string>

namespace kv {

// Empty when a recording of mode (kCaptureWindow, …) can be made; else the
// message for the user, and Finish is refused.
std::string ScreenCastProblem(int mode, const PortalScreenCast::Offer& offer);

// The lines added to the page's instruction on a Wayland desktop.
std::string ScreenCastNote(int mode, const PortalScreenCast::Offer& offer);

} // namespace kv
