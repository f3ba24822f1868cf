// MemoryGrabber: a screen held in memory, for tests of the capture engine.
// Tests draw into screen() between grabs and can make reads fail to check
// how the engine copes.
#pragma once

#include "platform/grabber.h"

#include <functional>

namespace kv {

class MemoryGrabber : public ScreenGrabber {
public:
    // A black screen of format.size; buffers made by createBuffer use order.
    explicit MemoryGrabber(ScreenFormat format, RowOrder order = RowOrder::TopDown);

    const ScreenFormat& format() const override { return m_format; }
    RowOrder rowOrder() const override { return m_order; }
    std::unique_ptr<PixelBuffer> createBuffer(Size size) override;
    GrabResult grab(const Rect& area, PixelBuffer& out) override;
    // Nothing while the test says that it draws nothing (reportNothingDrawn),
    // else the whole area.
    Rect drawnSince(const Rect& area) override { return m_nothingDrawn ? Rect {} : area; }

    // The screen's pixels, top-down, in the screen format.
    PixelBuffer& screen() { return m_screen; }

    // The next `attempts` reads fail ("Injected"); each grab makes up to
    // kGrabAttempts reads, so a count of kGrabAttempts or more fails a grab.
    // A negative count makes every read fail until it is set again.
    void failReads(int attempts) { m_failReads = attempts; }
    // Reads tried so far, failed or not.
    int readCount() const { return m_reads; }
    // Whether drawnSince tells that nothing was drawn, as a screen with
    // damage reports would while the test leaves it alone.
    void reportNothingDrawn(bool on) { m_nothingDrawn = on; }
    // From now on the screen has ended, as a screen cast the desktop
    // stopped (or, byItself, one whose screen went away): every grab says
    // so, after telling (where given) has run: the time a screen cast
    // takes to learn why it ended.
    void endScreen(bool byItself = false, std::function<void()> telling = {})
    {
        m_ended = true;
        m_lost = byItself;
        m_telling = std::move(telling);
    }

private:
    ScreenFormat m_format;
    RowOrder m_order;
    PixelBuffer m_screen;
    int m_failReads = 0;
    int m_reads = 0;
    bool m_nothingDrawn = false;
    bool m_ended = false;
    bool m_lost = false;
    std::function<void()> m_telling;
};

} // namespace kv
