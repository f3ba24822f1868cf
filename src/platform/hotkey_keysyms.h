// The keys of the recording hotkey table by their keysym names, the names
// both the X server (XStringToKeysym) and the desktop portal's shortcut
// triggers use: letters lower-case, digits, F1-F12, and the named keys.
#pragma once

namespace kv {

// The keysym name of a virtual key of the hotkey table; null for any other
// code. "Print" (42) is the Print key of PC keyboards, "Lock" (20) Caps Lock.
const char* hotkeyKeysymName(int virtualKey);

} // namespace kv
