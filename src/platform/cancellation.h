// Cancellation: a request, from any thread, that work waiting on another
// thread (for a desktop portal's answer, for a stream's first picture) stop
// waiting and give up. The waiting side checks cancelled() between steps and,
// while it waits, keeps a Wake whose function cancel() calls, so that the
// wait ends at once rather than at its time-out.
//
// Threads: every member may be called from any thread. A wake function runs
// on the cancelling thread while the Wake still exists (its destructor waits
// for a call in progress); it must not wait for the waiting thread.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace kv {

class Cancellation {
public:
    Cancellation() = default;
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    // Sets the flag for good and calls every wake function kept now.
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    class Wake {
    public:
        Wake() = default;
        ~Wake();
        Wake(Wake&& other) noexcept;
        Wake& operator=(Wake&&) = delete;

    private:
        friend class Cancellation;
        Wake(const Cancellation* owner, int id)
            : m_owner(owner)
            , m_id(id)
        {
        }
        const Cancellation* m_owner = nullptr;
        int m_id = 0;
    };
    // Keeps wake to be called by cancel() while the returned Wake lives; when
    // cancelled already, calls it at once. A null cancellation (no one can
    // cancel) keeps nothing.
    [[nodiscard]] static Wake onCancel(const Cancellation* cancellation, std::function<void()> wake);

private:
    std::atomic<bool> m_cancelled { false };
    mutable std::mutex m_lock;
    mutable std::map<int, std::function<void()>> m_wakes;
    mutable int m_next = 0;
};

} // namespace kv
