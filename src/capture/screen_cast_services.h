// The recording services of a Wayland session: the screen and the pointer
// come from the desktop portal's screen cast (platform/wayland), and there is
// no input hook, since such a session shows no program the clicks and keys
// meant for others. The recording then holds the screen and, where the
// portal sends it, the pointer track; never invented input.
#pragma once

#include "capture/capture_engine.h"
#include "platform/wayland/screen_cast_source.h"

#include <memory>

namespace kv {

// Both grabber roles read the one screen cast: the "DirectDraw" role opens
// it (its reduced-size comparisons work on it as on any screen); the "GDI"
// role, tried after a failed open, refuses at once rather than have the
// portal ask the user a second time.
CaptureServices screenCastCaptureServices(std::shared_ptr<ScreenCastSource> source);

} // namespace kv
