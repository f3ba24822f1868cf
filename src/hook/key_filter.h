// Which key presses the hook reports.
#pragma once

#include <cstdint>

namespace kv {

// False for Shift, Ctrl, Alt (both sides, with Meta and AltGr, which share the
// Alt keys) and F1 to F12; true for every other key. `keysym` is the key's X
// keysym at its first level.
bool keyNotifies(uint32_t keysym);

} // namespace kv
