// ScreenWindows: the windows of the desktop as the window picker and a
// window recording see them: the deepest window under a point, a window's
// rectangle on the screen, its title, whether it still exists. Screen
// pixels. One connection of its own to the X display; use an instance on one
// thread at a time.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kv {

using ScreenWindowId = uint64_t;

class ScreenWindows {
public:
    // Null when the display (empty: $DISPLAY) cannot be opened.
    static std::unique_ptr<ScreenWindows> open(const std::string& display = {});
    ~ScreenWindows();
    ScreenWindows(const ScreenWindows&) = delete;
    ScreenWindows& operator=(const ScreenWindows&) = delete;

    // The deepest viewable window under the point (child windows included);
    // over a window manager's frame around a program's window (its title
    // bar, its borders) that program's window; none over the bare desktop.
    std::optional<ScreenWindowId> WindowAt(Point point);
    // The window's rectangle on the screen; none when it is gone.
    std::optional<Rect> WindowRect(ScreenWindowId window);
    bool Exists(ScreenWindowId window) { return WindowRect(window).has_value(); }
    // The window's title, or that of the nearest ancestor that has one.
    std::string Title(ScreenWindowId window);

    struct Impl;

private:
    explicit ScreenWindows(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace kv
