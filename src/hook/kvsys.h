// The interface of the input hook library libkvsys.so, as the program sees it.
//
// The program loads the library by name when a recording starts (see
// platform/hook_library.h), registers its posting function, installs the hook
// with the window that is to receive the input messages, and removes the hook
// and unloads the library when the recording ends.
//
// While the hook is installed a listener thread inside the library watches the
// X server's raw input events (XInput 2.2 on the root window, so every client's
// input is seen) and posts two messages to the notify window:
//
//   WM_KV_HOOKMOUSE  wparam: mouse event code (0 move, 10 button release over a
//                    window-manager frame, 11 over a client window)
//                    lparam: the event's tick count
//                    posted only when the event came at least 10 ms after the
//                    mouse event before it, posted or not.
//   WM_KV_HOOKKEY    wparam: the cursor handle at the key press
//                    lparam: the tick count of the key press
//                    posted for every key press and every auto-repeat of a held
//                    key, except Shift, Ctrl, Alt and F1 to F12.
//
// Tick counts are CLOCK_MONOTONIC milliseconds truncated to 32 bits, the same
// clock as kv::GetTickCount. The cursor handle is the XFixes cursor serial.
//
// Posting: the library links nothing of the program. The program hands it its
// posting entry point, kv::PostMessage (platform/message_bus.h), through
// KVSetPostMessage before KVInstallHook; the library calls it on its listener
// thread, so it must be callable from any thread (kv::PostMessage is). A failed
// post is ignored. Without a registered function nothing is posted.
//
// All exports may be called from any thread; the library serialises them.
#pragma once

#include "platform/hook_interface.h"

#include <cstdint>

// Marks the names libkvsys.so exports (it hides everything else).
#define KVSYS_API __attribute__((visibility("default")))

// Mouse event codes (wparam of WM_KV_HOOKMOUSE, and the input record's code).
// hookproc_wnd would also give 7 to 11 for presses, double clicks and
// characters; nothing installs it.
inline constexpr uint32_t KV_MOUSE_MOVE = 0;
inline constexpr uint32_t KV_MOUSE_NC_BUTTON_UP = 10;
inline constexpr uint32_t KV_MOUSE_BUTTON_UP = 11;
// Stored in the record (never posted) when the cursor was hidden.
inline constexpr uint32_t KV_MOUSE_CURSOR_HIDDEN = 4;

// The message ids the hook procedures understand (wparam of hookproc_mouse,
// KVCallWindowData::message of hookproc_wnd). They carry the numbers of the
// window messages they stand for.
inline constexpr uint32_t KV_MSG_NCMOUSEMOVE = 0x00A0;
inline constexpr uint32_t KV_MSG_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t KV_MSG_NCLBUTTONUP = 0x00A2;
inline constexpr uint32_t KV_MSG_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr uint32_t KV_MSG_NCRBUTTONDOWN = 0x00A4;
inline constexpr uint32_t KV_MSG_NCRBUTTONUP = 0x00A5;
inline constexpr uint32_t KV_MSG_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr uint32_t KV_MSG_CHAR = 0x0102;
inline constexpr uint32_t KV_MSG_MOUSEMOVE = 0x0200;
inline constexpr uint32_t KV_MSG_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t KV_MSG_LBUTTONUP = 0x0202;
inline constexpr uint32_t KV_MSG_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t KV_MSG_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t KV_MSG_RBUTTONUP = 0x0205;
inline constexpr uint32_t KV_MSG_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t KV_MSG_MBUTTONUP = 0x0208;

// What a mouse hook procedure is told about the pointer (lparam of
// hookproc_mouse): its position, the cursor handle and whether it is hidden.
struct KVMouseHookData {
    int32_t x;
    int32_t y;
    uint32_t cursorHandle;
    uint32_t cursorHidden; // nonzero when the cursor is not showing
};

// lparam of hookproc_wnd.
struct KVCallWindowData {
    uint32_t message;
    KVMouseHookData pointer;
};

// Key flags of hookproc_keyboard: bit 31 set while a key goes up, bit 30 set
// when the key was already down (an auto-repeat).
inline constexpr uint32_t KV_KEY_FLAG_UP = 0x80000000u;
inline constexpr uint32_t KV_KEY_FLAG_REPEAT = 0x40000000u;

extern "C" {

// Registers the function the library posts through; nullptr stops posting.
KVSYS_API void KVSetPostMessage(KVPostMessageProc post);

// Starts watching the desktop's input and posting to notifyWindow. Returns 1
// when the hook is in, 0 when it could not be installed (no X display, no
// XInput 2.2); a failed install leaves nothing running. Installing again while
// installed only changes the notify window.
KVSYS_API uint32_t KVInstallHook(uint32_t notifyWindow);
// Stops the listener thread (waits for it) and forgets the notify window. The
// input record keeps its values. Harmless when nothing is installed.
KVSYS_API void KVRemoveHook();

// The address of the input record, valid while the library is loaded. Read its
// fields through KVReadInputInfo.
KVSYS_API const InputInfo* KVGetInputInfo();
// Copies one consistent state of the input record into *out.
KVSYS_API void KVReadInputInfo(InputInfo* out);

// Kept for compatibility; each returns 0.
KVSYS_API uint32_t KVGetCursor();
KVSYS_API uint32_t KVGetWnd();
KVSYS_API uint32_t KVGetCriticalSection();

// The hook procedures the listener thread calls for each input event. A
// negative code is passed on untouched. Each returns 0.
//   hookproc_mouse: wparam is a KV_MSG_* mouse message, lparam points to a
//     KVMouseHookData.
//   hookproc_keyboard: wparam is the key's X keysym, lparam the key flags.
//   hookproc_wnd: lparam points to a KVCallWindowData. Nothing calls it.
KVSYS_API intptr_t hookproc_mouse(int code, uintptr_t wparam, intptr_t lparam);
KVSYS_API intptr_t hookproc_keyboard(int code, uintptr_t wparam, intptr_t lparam);
KVSYS_API intptr_t hookproc_wnd(int code, uintptr_t wparam, intptr_t lparam);

} // extern "C"
