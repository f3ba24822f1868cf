/*
 * Keeps one held key and the tick its next repeat is due, which the caller polls with
 * timeUntilDue() and collects with takeDue().
 */
#include "hook/key_repeater.h"

namespace kv {

namespace {

// Signed distance from `from` to `to` across the 32-bit wrap.
int32_t ticksUntil(uint32_t from, uint32_t to)
{
    // From 0xFFFFFFF0 to 0x10 gives 32, the reverse gives -32.
    return int32_t(to - from);
}

} // namespace

KeyRepeater::KeyRepeater(uint32_t delay, uint32_t interval)
    : m_delay(delay)
    , m_interval(interval)
{
}

void KeyRepeater::press(uint32_t keycode, bool repeats, uint32_t tick)
{
    if (!repeats || m_interval == 0)
        return;
    m_active = true;
    m_key = keycode;
    m_due = tick + m_delay;
}

void KeyRepeater::release(uint32_t keycode)
{
    if (m_active && keycode == m_key)
        m_active = false;
}

void KeyRepeater::cancel()
{
    m_active = false;
}

std::optional<uint32_t> KeyRepeater::key() const
{
    if (!m_active)
        return std::nullopt;
    return m_key;
}

std::optional<uint32_t> KeyRepeater::timeUntilDue(uint32_t tick) const
{
    if (!m_active)
        return std::nullopt;
    int32_t left = ticksUntil(tick, m_due);
    return left > 0 ? uint32_t(left) : 0u;
}

std::optional<uint32_t> KeyRepeater::takeDue(uint32_t tick)
{
    if (!m_active || ticksUntil(tick, m_due) > 0)
        return std::nullopt;
    // With interval 30 and a repeat due at 1000, a call at 1010 sets 1030; a call at 1050 finds
    // 1030 past and sets 1080 instead.
    m_due += m_interval;
    if (ticksUntil(tick, m_due) <= 0)
        m_due = tick + m_interval;
    return m_key;
}

} // namespace kv
