/*
 * Runs queued jobs on a fixed set of threads. One mutex guards the queue, the running count and
 * both flags, and one condition variable announces every change of them, so each waiter tests its
 * own condition again after waking.
 */
#include "core/document/frame_workers.h"

#include <algorithm>

namespace kv {

FrameWorkers::FrameWorkers(unsigned threads)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    m_limit = 2 * size_t(threads);
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

FrameWorkers::~FrameWorkers()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void FrameWorkers::submit(Job job)
{
    std::unique_lock guard(m_lock);
    // Waiting and running jobs count together: 4 threads give a limit of 8.
    m_changed.wait(guard, [&] { return m_failed || m_queue.size() + m_running < m_limit; });
    if (m_failed)
        return;
    m_queue.push_back(std::move(job));
    m_changed.notify_all();
}

bool FrameWorkers::finish()
{
    std::unique_lock guard(m_lock);
    // An empty queue is not enough, since a job leaves it before it runs.
    m_changed.wait(guard, [&] { return m_queue.empty() && m_running == 0; });
    return !m_failed;
}

bool FrameWorkers::failed() const
{
    std::lock_guard guard(m_lock);
    return m_failed;
}

void FrameWorkers::run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        guard.unlock();
        bool ok = false;
        try {
            ok = job();
        } catch (...) {
            ok = false;
        }
        job = nullptr; // its pictures go before the next job starts
        guard.lock();
        --m_running;
        if (!ok) {
            m_failed = true;
            // Dropping the waiting jobs lets finish return as soon as those already running end.
            m_queue.clear();
        }
        m_changed.notify_all();
    }
}

} // namespace kv
