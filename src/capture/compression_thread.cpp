#include "capture/compression_thread.h"

#include "core/imaging/packed_image.h"
#include "core/util/msglog.h"

#include <chrono>
#include <system_error>

namespace kv {

void CompressItem(rect_item& frame)
{
    for (int i = 0; i < frame.count && i < rect_item::kSlots; ++i) {
        frame.kinds[i] = BLOCK_PACKED;
        if (!frame.captured[i])
            continue;
        frame.data[i] = lossless_encode(*frame.captured[i], kCapturePackMethod);
        if (frame.data[i].empty())
            msglog_add("CompressItem: block %d of the frame at %u could not be packed\n", i, frame.time);
        frame.captured[i].reset();
    }
}

CompressionThread::~CompressionThread()
{
    finish();
}

bool CompressionThread::start(glimpser& document)
{
    finish();
    m_stop = false;
    m_capturing = true;
    m_pushed = false;
    try {
        m_thread = std::thread([this, &document] { run(document); });
    } catch (const std::system_error&) {
        msglog_add("CreateThread error!\n");
        return false;
    }
    return true;
}

void CompressionThread::framePushed()
{
    {
        std::lock_guard guard(m_lock);
        m_pushed = true;
    }
    m_wake.notify_one();
}

void CompressionThread::run(glimpser& document)
{
    using namespace std::chrono_literals;
    while (!m_stop) {
        if (rect_item* frame = document.queue_pop()) {
            // The frame is in the frame list already; only this thread
            // touches its blocks until finish() has joined.
            CompressItem(*frame);
            if (m_capturing)
                std::this_thread::sleep_for(10ms);
        } else {
            // A push after the look above has set the flag already.
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_pushed || m_stop; });
            m_pushed = false;
        }
    }
    // Frames pushed after the last look are packed too.
    while (rect_item* frame = document.queue_pop())
        CompressItem(*frame);
}

void CompressionThread::finish()
{
    if (!m_thread.joinable())
        return;
    m_capturing = false;
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

} // namespace kv
