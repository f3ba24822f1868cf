// The compression thread of a recording: takes captured frames off the
// document's capture queue (which moves them to the frame list) and packs
// their blocks with the LZO packer. It sleeps while the queue is empty until
// framePushed() is called. While the recording runs it rests 10 ms after
// each frame so that it does not compete with the grabber; once the
// recording stops it drains the queue without resting.
#pragma once

#include "core/document/glimpser.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv {

// The lossless method the capture packs with (LZO).
inline constexpr uint8_t kCapturePackMethod = 10;

// Packs every captured block of frame (rect_item::captured) into its data,
// kind 2, and drops the captured picture. A block that cannot be packed is
// logged and left empty.
void CompressItem(rect_item& frame);

class CompressionThread {
public:
    CompressionThread() = default;
    ~CompressionThread(); // finish()
    CompressionThread(const CompressionThread&) = delete;
    CompressionThread& operator=(const CompressionThread&) = delete;

    // Starts packing the queue of document. False (logged "CreateThread
    // error!") when the thread cannot be made.
    bool start(glimpser& document);
    // A frame was put on the queue: the thread, which sleeps while the queue
    // is empty, looks again. Any thread.
    void framePushed();
    // The recording stopped: pack without resting.
    void recordingStopped() { m_capturing = false; }
    // Waits until the queue is empty, then stops and joins the thread, so
    // every queued frame is packed when it returns. Harmless when not running.
    void finish();
    bool running() const { return m_thread.joinable(); }

private:
    void run(glimpser& document);

    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_capturing { false };
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_pushed = false; // under m_lock
};

} // namespace kv
