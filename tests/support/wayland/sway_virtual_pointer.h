// SwayVirtualPointer: a pointer device of the sway test desktop (WaylandDesktop's
// sway), made through sway's virtual pointer protocol, driven as a user's
// hand would: it moves to a point of the screen, the left button goes down
// and up. sway's headless seat has no pointer of its own, so its clients
// learn of no pointer at all (sway's `seat cursor` commands then reach only
// sway): while this device exists they have one. Each call returns once
// sway has handled it (a round trip follows the request).
#pragma once

#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_proxy;

namespace kvtest {

class WaylandDesktop;

class SwayVirtualPointer {
public:
    // Connects to the desktop's display and makes the device; none when
    // sway does not offer the protocol, with the reason in why.
    static std::unique_ptr<SwayVirtualPointer> connect(const WaylandDesktop& desktop, std::string* why);
    ~SwayVirtualPointer();
    SwayVirtualPointer(const SwayVirtualPointer&) = delete;
    SwayVirtualPointer& operator=(const SwayVirtualPointer&) = delete;

    // Moves the pointer to (x, y) of the screen. False when the display
    // went away.
    bool moveTo(int x, int y);
    // The size of the screen the points lie on: that of all sway's monitors
    // together (one monitor's at first).
    void setExtent(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    // The left button down or up where the pointer is.
    bool button(bool down);
    // A click of the left button at (x, y).
    bool click(int x, int y) { return moveTo(x, y) && button(true) && button(false); }

private:
    SwayVirtualPointer() = default;
    bool sync();
    static unsigned now();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    wl_proxy* m_manager = nullptr;
    wl_proxy* m_pointer = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace kvtest
