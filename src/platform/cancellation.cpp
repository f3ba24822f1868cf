/*
 * Holds wake functions in a map and runs them, with the mutex held, the first time the flag is
 * set. Registering and dropping a Wake take the same mutex, so a wake function must do neither on
 * its own Cancellation.
 */
#include "platform/cancellation.h"

namespace kv {

void Cancellation::cancel()
{
    std::lock_guard guard(m_lock);
    if (m_cancelled.exchange(true))
        return;
    for (auto& [id, wake] : m_wakes)
        wake();
}

Cancellation::Wake Cancellation::onCancel(const Cancellation* cancellation, std::function<void()> wake)
{
    if (!cancellation)
        return {};
    std::lock_guard guard(cancellation->m_lock);
    // Tested under the lock, so a cancel() on another thread either finds the entry in the map or
    // is seen here.
    if (cancellation->m_cancelled) {
        wake();
        return {};
    }
    const int id = ++cancellation->m_next;
    cancellation->m_wakes.emplace(id, std::move(wake));
    return Wake(cancellation, id);
}

Cancellation::Wake::Wake(Wake&& other) noexcept
    : m_owner(other.m_owner)
    , m_id(other.m_id)
{
    other.m_owner = nullptr;
}

Cancellation::Wake::~Wake()
{
    if (!m_owner)
        return;
    std::lock_guard guard(m_owner->m_lock);
    m_owner->m_wakes.erase(m_id);
}

} // namespace kv
