// Window messages between threads and between parts of the program.
//
// A window (any receiver on the GUI thread) registers a handler and gets an id.
// PostMessage may be called from any thread; the message is delivered to the
// handler on the thread that registered it (the GUI thread), with the same
// numbers, in the order each sending thread posted. Worker threads only post.
#pragma once

#include <cstdint>
#include <functional>

namespace kv {

using WindowId = uint32_t;

struct Message {
    WindowId target = 0;
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

using MessageHandler = std::function<void(const Message&)>;

// Registers a receiver; needs a QCoreApplication. Call on the thread whose event
// loop is to deliver the messages. Never returns 0.
WindowId RegisterWindow(MessageHandler handler);
// After this returns no further message reaches the handler; messages still
// queued for it are dropped.
void UnregisterWindow(WindowId id);

// False when no window has that id.
bool PostMessage(WindowId target, uint32_t message, uintptr_t wparam, intptr_t lparam);

} // namespace kv
