// The mouse event codes of the hook procedures and the choice of the message
// an X button release stands for.
#pragma once

#include <cstdint>
#include <optional>

namespace kv {

// hookproc_mouse's table: moves give 0, left and right releases over a frame
// 10, over a client window 11; any other message gives nothing.
std::optional<uint32_t> mouseHookEventCode(uint32_t message);
// hookproc_wnd's table: 7 frame press, 8 frame double click, 9 press, 10 double
// click, 11 character; any other message gives nothing.
std::optional<uint32_t> windowHookEventCode(uint32_t message);
// The mouse message of a release of X button `button` (1 left, 2 middle,
// 3 right, 4 and up wheel and extra buttons). Wheel and extra buttons have
// none; the middle button's message is one the mouse hook ignores.
std::optional<uint32_t> buttonReleaseMessage(unsigned button, bool overFrame);

} // namespace kv
