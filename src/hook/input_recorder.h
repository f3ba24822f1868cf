// The input record and the 10 ms rule of the mouse hook.
//
// Every mouse event is written into the record (cursor handle, position, tick,
// code, counter, previous tick); the event is to be posted only when at least
// 10 ms (unsigned 32-bit difference) separate its tick from the tick of the
// mouse event before it, posted or not. Thread-safe: the record is written and
// read under one lock, so a reader never sees fields of two events mixed.
#pragma once

#include "hook/kvsys.h"

#include <mutex>

namespace kv {

class InputRecorder {
public:
    static constexpr uint32_t kMinimumGap = 10; // ms

    // Records a mouse event of `code` seen at `tick`; stores KV_MOUSE_CURSOR_HIDDEN
    // as its code when the pointer's cursor was hidden. Returns true when the
    // event is to be posted (with `code`, whatever was stored).
    bool record(uint32_t code, uint32_t tick, const KVMouseHookData& pointer);

    InputInfo read() const;
    // The record's address, for callers that only need to know it exists.
    const InputInfo* address() const { return &m_info; }

private:
    mutable std::mutex m_lock;
    InputInfo m_info {};
};

} // namespace kv
