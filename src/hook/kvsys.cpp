// The exports of libkvsys.so.
#include "hook/kvsys.h"

#include "hook/hook_tick.h"
#include "hook/input_recorder.h"
#include "hook/key_filter.h"
#include "hook/mouse_codes.h"
#include "hook/x11/input_listener.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace kv {

namespace {

// Everything the library keeps between calls. It is destroyed when the library
// is unloaded; the listener goes first, so no handler runs into freed state
// even when the program forgot KVRemoveHook.
struct HookState {
    std::mutex installLock; // serialises install and remove
    std::unique_ptr<InputListener> listener;
    std::atomic<KVPostMessageProc> post { nullptr };
    std::atomic<uint32_t> notifyWindow { 0 };
    std::atomic<uint32_t> cursorHandle { 0 };
    InputRecorder record;

    ~HookState()
    {
        // Members are destroyed in reverse order, so without this body the record would go before
        // the listener, whose thread may still be writing to it. The reset joins that thread.
        std::lock_guard guard(installLock);
        listener.reset();
    }

    void postMessage(uint32_t message, uintptr_t wparam, intptr_t lparam)
    {
        // Both values are copied once, so a KVSetPostMessage(nullptr) on another thread cannot
        // slip in between the test and the call.
        uint32_t window = notifyWindow.load();
        KVPostMessageProc poster = post.load();
        if (window != 0 && poster)
            poster(window, message, wparam, lparam); // a failed post is ignored
    }

    // One mouse event with code `code`.
    void recordMouseEvent(uint32_t code, const KVMouseHookData& pointer)
    {
        uint32_t tick = hookTickCount();
        // The record is written before the message goes out, so a receiver that reads it on
        // arrival finds this event or a later one.
        if (record.record(code, tick, pointer))
            postMessage(WM_KV_HOOKMOUSE, code, intptr_t(tick));
    }
};

HookState& state()
{
    static HookState s;
    return s;
}

} // namespace

} // namespace kv

using kv::state;

extern "C" {

void KVSetPostMessage(KVPostMessageProc post)
{
    state().post = post;
}

uint32_t KVInstallHook(uint32_t notifyWindow)
{
    auto& s = state();
    std::lock_guard guard(s.installLock);
    // Set before the listener starts, so its first events already have a window to go to. When a
    // listener is running, this store alone redirects its messages.
    s.notifyWindow = notifyWindow;
    if (s.listener)
        return 1;
    kv::InputListener::Handlers handlers;
    handlers.mouse = [](uint32_t message, const KVMouseHookData& pointer) {
        hookproc_mouse(0, message, reinterpret_cast<intptr_t>(&pointer));
    };
    handlers.key = [](uint32_t keysym, uint32_t flags) { hookproc_keyboard(0, keysym, intptr_t(flags)); };
    // Also runs during start(), on the installing thread, so a key press normally finds a cursor
    // handle before the cursor first changes.
    handlers.cursor = [](uint32_t cursorHandle) { state().cursorHandle = cursorHandle; };
    s.listener = kv::InputListener::start(std::move(handlers));
    if (!s.listener) {
        s.notifyWindow = 0;
        return 0;
    }
    return 1;
}

void KVRemoveHook()
{
    auto& s = state();
    std::lock_guard guard(s.installLock);
    // Waits for the listener thread with installLock held. The handlers must therefore never take
    // that lock, or the join would wait forever.
    s.listener.reset();
    s.notifyWindow = 0;
}

const InputInfo* KVGetInputInfo()
{
    return state().record.address();
}

void KVReadInputInfo(InputInfo* out)
{
    if (out)
        *out = state().record.read();
}

uint32_t KVGetCursor()
{
    return 0;
}
uint32_t KVGetWnd()
{
    return 0;
}
uint32_t KVGetCriticalSection()
{
    return 0;
}

intptr_t hookproc_mouse(int code, uintptr_t wparam, intptr_t lparam)
{
    const auto* pointer = reinterpret_cast<const KVMouseHookData*>(lparam);
    if (code < 0 || !pointer)
        return 0;
    // Tests for the presence of a code, not for a nonzero one: a move has code 0 and still goes
    // on.
    if (auto eventCode = kv::mouseHookEventCode(uint32_t(wparam)))
        state().recordMouseEvent(*eventCode, *pointer);
    return 0;
}

intptr_t hookproc_keyboard(int code, uintptr_t wparam, intptr_t lparam)
{
    uint32_t flags = uint32_t(lparam);
    if (code < 0 || (flags & KV_KEY_FLAG_UP) || !kv::keyNotifies(uint32_t(wparam)))
        return 0;
    auto& s = state();
    // The keysym only decides whether to post; the message carries the cursor handle and the tick,
    // not the key. Repeats are posted just like first presses.
    s.postMessage(WM_KV_HOOKKEY, s.cursorHandle.load(), intptr_t(kv::hookTickCount()));
    return 0;
}

intptr_t hookproc_wnd(int code, uintptr_t wparam, intptr_t lparam)
{
    const auto* data = reinterpret_cast<const KVCallWindowData*>(lparam);
    if (code < 0 || !data)
        return 0;
    if (auto eventCode = kv::windowHookEventCode(data->message))
        state().recordMouseEvent(*eventCode, data->pointer);
    return 0;
}

} // extern "C"
