// DamageWatch: what the X server reports drawn on the screen, through the
// DAMAGE extension, so that a grabber can tell that an area has not changed
// without reading it. Names no Xlib type.
//
// Threads: used by the thread that uses its grabber's connection.
#pragma once

#include "platform/geom.h"
#include "platform/x11/x11_connection.h"

#include <memory>

namespace kv::x11 {

class DamageWatch {
public:
    // Starts watching the root window of connection's screen; none when the
    // server has no DAMAGE (or no XFixes regions) or the watch cannot be made.
    static std::unique_ptr<DamageWatch> open(std::shared_ptr<Connection> connection);
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // Takes everything reported drawn since the previous call (on the first
    // call: since the watch was opened) and returns the bounding box of its
    // part inside area (screen coordinates; empty when none). One round trip:
    // the server has handled every drawing request it received before this
    // one. area itself when the server's answer cannot be read.
    Rect takeDamage(const Rect& area);

private:
    struct Handles;
    DamageWatch(std::shared_ptr<Connection> connection, std::unique_ptr<Handles> handles);

    std::shared_ptr<Connection> m_connection;
    std::unique_ptr<Handles> m_handles;
};

} // namespace kv::x11
