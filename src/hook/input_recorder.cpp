/*
 * Overwrites a single record with the newest mouse event under a lock and answers whether to post
 * it.
 */
#include "hook/input_recorder.h"

namespace kv {

bool InputRecorder::record(uint32_t code, uint32_t tick, const KVMouseHookData& pointer)
{
    std::lock_guard guard(m_lock);
    m_info.eventCode = pointer.cursorHidden ? KV_MOUSE_CURSOR_HIDDEN : code;
    m_info.eventTick = tick;
    m_info.cursorHandle = pointer.cursorHandle;
    m_info.x = pointer.x;
    m_info.y = pointer.y;
    ++m_info.eventCounter;
    uint32_t previous = m_info.previousTick;
    m_info.previousTick = tick;
    // Unsigned subtraction survives the wrap: 0xFFFFFFFB and then 5 gives 10, enough to post.
    return uint32_t(tick - previous) >= kMinimumGap;
}

InputInfo InputRecorder::read() const
{
    std::lock_guard guard(m_lock);
    return m_info;
}

} // namespace kv
