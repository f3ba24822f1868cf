// What the program and the input hook library libkvsys.so (src/hook) share:
// the messages the library posts, its input record, and the type of the
// posting entry point the program hands it. The library's own interface is
// hook/kvsys.h; the program loads it through platform/hook_library.h.
// Header only: the library links nothing of the program.
#pragma once

#include <cstdint>

// Messages posted to the notify window.
inline constexpr uint32_t WM_KV_HOOKMOUSE = 0x79B;
inline constexpr uint32_t WM_KV_HOOKKEY = 0x79E;

// The input record: seven consecutive 32-bit fields describing the last mouse
// event. The library writes it on its listener thread; read it with
// KVReadInputInfo, which copies all seven fields of one event under the
// library's lock.
struct InputInfo {
    uint32_t cursorHandle; // XFixes cursor serial at the event
    int32_t x; // pointer position on the root window, pixels
    int32_t y;
    uint32_t eventTick; // tick count of the event, ms
    uint32_t eventCode; // mouse event code, or KV_MOUSE_CURSOR_HIDDEN
    uint32_t eventCounter; // mouse events seen since the library was loaded (wraps)
    uint32_t previousTick; // tick of the last mouse event, for the 10 ms rule
};
static_assert(sizeof(InputInfo) == 7 * sizeof(uint32_t));

// The program's posting entry point: kv::PostMessage has exactly this type.
using KVPostMessageProc = bool (*)(uint32_t target, uint32_t message, uintptr_t wparam, intptr_t lparam);
