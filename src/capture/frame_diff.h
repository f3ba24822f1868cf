// FrameDiff: finds what changed between two grabbed pictures of the capture
// area and turns the change into at most two rectangles in screen
// coordinates, each grown by 2 pixels (or scaled back from a reduced grab)
// and clipped to the capture area.
//
// One pass over the pixels marks changed columns and rows in two byte maps. A
// gap of more than the gap threshold between two changed columns (tried
// first) or rows splits the change in the middle of the gap into two boxes,
// which costs a second pass; otherwise the change is one bounding box.
//
// Pixel bits outside the colour bits (the X padding byte of 32-bit pixels)
// never count as a change.
//
// Threads: one FrameDiff per user; an instance is not shared between threads.
#pragma once

#include "platform/geom.h"
#include "platform/pixel_buffer.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

class FrameDiff {
public:
    static constexpr int kCaptureGapThreshold = 64;

    // Prepares the comparisons of a capture: the capture rectangle in screen
    // coordinates, the scale of the compared pictures (0 full size, 2 half,
    // 4 quarter), the row order of raw pixel pointers passed to DiffFrames,
    // and the colour bits of the screen's pixels (ScreenFormat::colourBits).
    void setupCapture(const Rect& captureRect, int scale, RowOrder order, uint32_t colourBits,
        int gapThreshold = kCaptureGapThreshold);

    // Prepares a comparison of two stored top-down pictures of rect's size
    // outside a capture: no scaling, rect as the capture rectangle, the given
    // gap threshold, 32-bit padding bytes ignored. Returns 1.
    int InitFrameDiff(int gapThreshold, const Rect& rect);
    // Gives the change maps' memory back.
    void FreeFrameDiff();

    // Compares two pictures of width × height pixels with rows stride bytes
    // apart (8, 16, 24 or 32 bits per pixel; any other depth compares nothing
    // and gives no change). The result is in count() and rects().
    void DiffFrames(
        const uint8_t* current, const uint8_t* previous, int bitsPerPixel, int height, int stride, int width);
    // The same for two buffers of equal size and depth; their own row order
    // decides the flip.
    void DiffFrames(const PixelBuffer& current, const PixelBuffer& previous);
    // The same when the pictures are known to be equal outside changed (screen
    // coordinates): only the pixels under it are read, with the same result.
    void DiffFrames(const PixelBuffer& current, const PixelBuffer& previous, const Rect& changed);
    // DiffFrames, then copies the count() rectangles to out (room for 2).
    int DiffFramesToRects(const uint8_t* current, const uint8_t* previous, int bitsPerPixel, int width,
        int height, int stride, Rect* out);

    // The result of comparing two equal pictures, without comparing them.
    void setNoChange() { m_count = 0; }
    // A change over the whole capture rectangle, without comparing: the first
    // picture of a capture, which nothing came before.
    void setWholeChange()
    {
        m_count = m_capture.isEmpty() ? 0 : 1;
        m_rects[0] = m_capture;
    }

    int count() const { return m_count; }
    std::span<const Rect> rects() const { return { m_rects.data(), size_t(m_count) }; }

    int gapThreshold() const { return m_gap; }
    const Rect& captureRect() const { return m_capture; }
    int scale() const { return m_scale; }

private:
    // The pixels of the compared pictures (stored rows) under changed.
    Rect storedWindow(const Rect& changed, int width, int height, RowOrder order) const;
    void diff(const uint8_t* current, const uint8_t* previous, int bitsPerPixel, int height, int stride,
        int width, RowOrder order, const Rect& window);
    // Marks and boxes the width × height pixels at current and previous,
    // which lie at column x0 and stored row y0 of the pictures.
    void findBoxes(const uint8_t* current, const uint8_t* previous, int bytesPerPixel, int height, int stride,
        int width, int x0, int y0);
    void finishBox(Rect& box, int height, RowOrder order) const;
    void dropEmptyBoxes();

    Rect m_capture;
    int m_scale = 0;
    RowOrder m_order = RowOrder::TopDown;
    uint32_t m_colourBits = 0x00FFFFFF;
    int m_gap = kCaptureGapThreshold;

    std::vector<uint8_t> m_columns; // 1 = some pixel of this column changed
    std::vector<uint8_t> m_rows; // 1 = some pixel of this row (as stored) changed
    int m_count = 0;
    std::array<Rect, 2> m_rects {};
};

} // namespace kv
