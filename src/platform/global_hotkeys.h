// GlobalHotkeys: system-wide key combinations that reach the program while
// another window has the keyboard. Each hotkey is a modifier code (bit 0
// Ctrl, bit 1 Alt, bit 2 Shift; any other code means no modifier) and a
// virtual-key code of the recording hotkey table (letters, digits, F1-F12,
// Print, Caps Lock, Pause, Insert, Home, PageUp, PageDown, Delete, End,
// Enter, Tab, Space, Esc, BackSpace). The combination is grabbed on the root
// window of the X display through a connection of its own, with and without
// Caps Lock and Num Lock, so the lock keys do not matter.
//
// Threads: Register and Unregister are called on the owner's (GUI) thread
// and never wait for anything but the X server. A listener thread reads the
// key presses and posts `message` with wparam = the hotkey's id and lparam 0
// to the target window (message_bus.h); a key held down until it repeats
// counts once.
#pragma once

#include "platform/message_bus.h"

#include <memory>
#include <string>

namespace kv {

class GlobalHotkeys {
public:
    // X error code of a combination another client already holds.
    static constexpr int kBadAccess = 10;
    // Register's result for a key the hotkey table does not hold or the
    // keyboard does not have.
    static constexpr int kNoSuchKey = -1;

    // Opens the display (empty: $DISPLAY) and starts the listener; null when
    // the display cannot be opened.
    static std::unique_ptr<GlobalHotkeys> open(const std::string& display, WindowId target, uint32_t message);
    // Releases every grabbed combination and ends the listener.
    ~GlobalHotkeys();
    GlobalHotkeys(const GlobalHotkeys&) = delete;
    GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

    // Grabs the combination under `id`, first releasing what `id` held.
    // 0 on success; otherwise the X error code (kBadAccess when another
    // client holds the combination) or kNoSuchKey, and `id` holds nothing.
    int Register(int id, int modifierCode, int virtualKey);
    // Releases what `id` holds; nothing for an id that holds nothing.
    void Unregister(int id);
    // True when the key code maps to a key of this keyboard.
    static bool KnownKey(int virtualKey);

    struct Impl;

private:
    explicit GlobalHotkeys(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace kv
