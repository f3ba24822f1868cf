/*
 * Serves grabs from a pixel buffer, with the same retry count as the interface promises. A request
 * is checked first, then the ended state, and only then do reads start, so a grab refused earlier
 * leaves the read counter alone.
 */
#include "platform/memory_grabber.h"

namespace kv {

MemoryGrabber::MemoryGrabber(ScreenFormat format, RowOrder order)
    : m_format(std::move(format))
    , m_order(order)
    , m_screen(m_format.size, m_format.bitsPerPixel, RowOrder::TopDown)
{
}

std::unique_ptr<PixelBuffer> MemoryGrabber::createBuffer(Size size)
{
    return std::make_unique<PixelBuffer>(size, m_format.bitsPerPixel, m_order);
}

GrabResult MemoryGrabber::grab(const Rect& area, PixelBuffer& out)
{
    if (GrabResult r = checkRequest(area, out); !r)
        return r;
    if (m_ended && m_telling)
        m_telling();
    if (m_ended)
        return m_lost ? GrabResult::lostScreen("Ended", "the in-memory screen went away")
                      : GrabResult::end("Ended", "the in-memory screen ended");
    for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
        ++m_reads;
        // With a count of 2, two attempts use it up and the third copies. A negative count is
        // never decremented, so it does not run out.
        if (m_failReads != 0) {
            if (m_failReads > 0)
                --m_failReads;
            continue;
        }
        copyPixels(m_screen, area.left, area.top, out, 0, 0, area.width(), area.height());
        return {};
    }
    return GrabResult::failure("Injected", "the in-memory screen refused the read");
}

} // namespace kv
