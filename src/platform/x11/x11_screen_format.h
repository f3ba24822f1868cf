// Reading the screen format of an X display, shared by both X11 grabbers.
#pragma once

#include "platform/screen_format.h"

#include <string>

struct _XDisplay;

namespace kv::x11 {

// Fills format from the default screen of display: its size, the bits per
// pixel of its depth's images, the visual's masks and, for 8-bit screens, the
// default colour map as palette. False with a reason for a screen we cannot
// read (image byte order other than least significant first, an odd depth).
bool readScreenFormat(_XDisplay* display, ScreenFormat& format, std::string& error);

} // namespace kv::x11
