// FrameWorkers: the per-frame work of a whole-movie operation (scaling,
// re-blocking, packing) spread over every core, while the thread that owns
// the document walks the frames in order and hands each frame's job over.
//
// Threads: submit and finish are called by the owning thread only; jobs run
// on the workers and must touch nothing but their own inputs and their own
// result slot. At most a few jobs per worker wait at a time, so submit
// blocks while the workers catch up (this bounds the memory of the pictures
// the jobs hold). Workers never wait for anything but the queue.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {

class FrameWorkers {
public:
    // A job gives false when it failed; an exception it throws counts as a
    // failure too.
    using Job = std::function<bool()>;

    // threads 0: one per core.
    explicit FrameWorkers(unsigned threads = 0);
    // Drops the jobs not started and waits for those running.
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Queues the job, waiting while the queue is full. Nothing is queued once
    // a job has failed.
    void submit(Job job);
    // Waits until every queued job has run; true when none failed.
    bool finish();
    // True once a job has failed.
    bool failed() const;

private:
    void run();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    size_t m_running = 0;
    size_t m_limit = 0;
    bool m_failed = false;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace kv
