// Window messages of the main frame, with the numbers senders and receivers
// share. They arrive through the message layer (platform/message_bus.h) on the
// frame's window id.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr uint32_t WM_HOTKEY = 0x0312; // the system's hot key message; wparam: the hot key's id
inline constexpr uint32_t WM_KV_TRAYNOTIFY = 0x798; // the tray icon
inline constexpr uint32_t WM_KV_COLORPICKED = 0x7A1; // wparam command id, lparam alpha 0-255
inline constexpr uint32_t WM_KV_PLAYSTATE = 0x7A2; // playback started or stopped
inline constexpr uint32_t WM_KV_COMPRESSDONE = 0x7A3; // the compression thread finished
inline constexpr uint32_t WM_KV_OPENFILE = 0x7A6; // wparam: the path's ticket (open_file_request.h)
inline constexpr uint32_t WM_KV_ENDSLIDESHOW = 0x7A7;
inline constexpr uint32_t WM_KV_BEGINSLIDESHOW = 0x7A8;

} // namespace kv
