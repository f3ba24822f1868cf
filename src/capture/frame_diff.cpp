#include "capture/frame_diff.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// Pixels are compared in chunks of this many: the chunk's bytes are XORed as
// 64-bit words first, and only a chunk with a difference is looked at pixel by
// pixel. Chunk sizes in bytes (32, 64, 96, 128) are whole words.
constexpr int kChunk = 32;
constexpr uint64_t kAllMarked = 0x0101010101010101ull;

template <int B> uint32_t loadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, B);
    return v;
}

uint64_t loadWord(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The mask applied to whole XORed words: the pixel mask repeated where pixels
// line up with words (8-, 16- and 32-bit pixels), every bit for 24-bit ones.
template <int B> uint64_t wordMaskFor(uint32_t mask)
{
    if constexpr (B == 4)
        return uint64_t(mask) | (uint64_t(mask) << 32);
    else if constexpr (B == 2)
        return uint64_t(mask) * 0x0001000100010001ull;
    else if constexpr (B == 1)
        return uint64_t(mask) * kAllMarked;
    else
        return ~0ull;
}

template <int B> uint64_t chunkDifference(const uint8_t* a, const uint8_t* b)
{
    uint64_t acc = 0;
    for (int k = 0; k < kChunk * B / 8; ++k)
        acc |= loadWord(a + 8 * k) ^ loadWord(b + 8 * k);
    return acc;
}

bool chunkAllMarked(const uint8_t* columns)
{
    uint64_t all = kAllMarked;
    for (int k = 0; k < kChunk / 8; ++k)
        all &= loadWord(columns + 8 * k) == kAllMarked ? kAllMarked : 0;
    return all == kAllMarked;
}

// First pass: marks changed columns and rows. Returns whether anything changed.
template <int B>
bool markChanges(const uint8_t* current, const uint8_t* previous, int height, int stride, int width,
    uint32_t mask, uint8_t* columns, uint8_t* rows)
{
    const uint64_t wordMask = wordMaskFor<B>(mask);
    // Whether a masked word difference proves a pixel difference.
    const bool exactWords = B != 3 || mask == 0xFFFFFF;
    bool any = false;
    for (int i = 0; i < height; ++i) {
        const uint8_t* a = current + size_t(i) * size_t(stride);
        const uint8_t* b = previous + size_t(i) * size_t(stride);
        uint8_t rowChanged = 0;
        int j = 0;
        for (; j + kChunk <= width; j += kChunk) {
            // A chunk whose columns are all marked can only tell whether the
            // row changed: once the row is known to have changed, it is not
            // read at all. Under full-screen motion this leaves one chunk a
            // row to read.
            const bool known = chunkAllMarked(columns + j);
            if (known && rowChanged)
                continue;
            const uint8_t* pa = a + size_t(j) * B;
            const uint8_t* pb = b + size_t(j) * B;
            if ((chunkDifference<B>(pa, pb) & wordMask) == 0)
                continue;
            if (known && exactWords) {
                rowChanged = 1;
                continue;
            }
            for (int p = 0; p < kChunk; ++p) {
                const uint8_t d = ((loadPixel<B>(pa + p * B) ^ loadPixel<B>(pb + p * B)) & mask) != 0;
                columns[j + p] |= d;
                rowChanged |= d;
            }
        }
        for (; j < width; ++j) {
            if (rowChanged && columns[j])
                continue;
            const uint8_t d
                = ((loadPixel<B>(a + size_t(j) * B) ^ loadPixel<B>(b + size_t(j) * B)) & mask) != 0;
            columns[j] |= d;
            rowChanged |= d;
        }
        rows[i] = rowChanged;
        any |= rowChanged != 0;
    }
    return any;
}

// Second pass for a split: every differing pixel widens the box on its side
// of the split (column split: column < at; row split: stored row < at).
template <int B>
void buildTwoBoxes(const uint8_t* current, const uint8_t* previous, int height, int stride, int width,
    uint32_t mask, const uint8_t* rows, bool byColumn, int at, Rect* boxes)
{
    const uint64_t wordMask = wordMaskFor<B>(mask);
    for (int k = 0; k < 2; ++k)
        boxes[k] = Rect { width, height, 0, 0 };
    auto widen = [&](int j, int i) {
        Rect& box = boxes[(byColumn ? j : i) < at ? 0 : 1];
        box.left = std::min(box.left, j);
        box.right = std::max(box.right, j);
        box.top = std::min(box.top, i);
        box.bottom = std::max(box.bottom, i);
    };
    for (int i = 0; i < height; ++i) {
        if (!rows[i])
            continue;
        const uint8_t* a = current + size_t(i) * size_t(stride);
        const uint8_t* b = previous + size_t(i) * size_t(stride);
        for (int j0 = 0; j0 < width; j0 += kChunk) {
            const int j1 = std::min(width, j0 + kChunk);
            if (j1 - j0 == kChunk
                && (chunkDifference<B>(a + size_t(j0) * B, b + size_t(j0) * B) & wordMask) == 0)
                continue;
            for (int j = j0; j < j1; ++j)
                if ((loadPixel<B>(a + size_t(j) * B) ^ loadPixel<B>(b + size_t(j) * B)) & mask)
                    widen(j, i);
        }
    }
}

// Where the first gap of more than gap entries between two marked entries
// lies: the middle of the gap, or -1.
int findSplit(const uint8_t* map, int length, int gap)
{
    int last = -1;
    for (int i = 0; i < length; ++i) {
        if (!map[i])
            continue;
        if (last >= 0 && i - last > gap)
            return last + (i - last) / 2;
        last = i;
    }
    return -1;
}

} // namespace

void FrameDiff::setupCapture(
    const Rect& captureRect, int scale, RowOrder order, uint32_t colourBits, int gapThreshold)
{
    m_capture = captureRect;
    m_scale = (scale == 2 || scale == 4) ? scale : 0;
    m_order = order;
    m_colourBits = colourBits;
    m_gap = gapThreshold;
    m_columns.assign(size_t(std::max(captureRect.width(), 0)), 0);
    m_rows.assign(size_t(std::max(captureRect.height(), 0)), 0);
    m_count = 0;
}

int FrameDiff::InitFrameDiff(int gapThreshold, const Rect& rect)
{
    setupCapture(rect, 0, RowOrder::TopDown, 0x00FFFFFF, gapThreshold);
    return 1;
}

void FrameDiff::FreeFrameDiff()
{
    m_columns = {};
    m_rows = {};
    m_count = 0;
}

void FrameDiff::DiffFrames(
    const uint8_t* current, const uint8_t* previous, int bitsPerPixel, int height, int stride, int width)
{
    diff(current, previous, bitsPerPixel, height, stride, width, m_order, { 0, 0, width, height });
}

void FrameDiff::DiffFrames(const PixelBuffer& current, const PixelBuffer& previous)
{
    DiffFrames(current, previous, m_capture);
}

void FrameDiff::DiffFrames(const PixelBuffer& current, const PixelBuffer& previous, const Rect& changed)
{
    if (current.size() != previous.size() || current.bitsPerPixel() != previous.bitsPerPixel()
        || current.stride() != previous.stride() || current.rowOrder() != previous.rowOrder()) {
        m_count = 0;
        return;
    }
    diff(current.bits(), previous.bits(), current.bitsPerPixel(), current.height(), current.stride(),
        current.width(), current.rowOrder(),
        storedWindow(changed, current.width(), current.height(), current.rowOrder()));
}

int FrameDiff::DiffFramesToRects(const uint8_t* current, const uint8_t* previous, int bitsPerPixel, int width,
    int height, int stride, Rect* out)
{
    DiffFrames(current, previous, bitsPerPixel, height, stride, width);
    std::copy_n(m_rects.begin(), m_count, out);
    return m_count;
}

Rect FrameDiff::storedWindow(const Rect& changed, int width, int height, RowOrder order) const
{
    Rect r = changed.intersected(m_capture).translated(-m_capture.left, -m_capture.top);
    if (r.isEmpty() || width <= 0 || height <= 0)
        return {};
    if (m_scale) {
        // A reduced pixel averages its box; the last column and row also
        // take in what is left over of the area.
        const int s = m_scale;
        r = { std::min(r.left / s, width - 1), std::min(r.top / s, height - 1),
            std::min((r.right - 1) / s, width - 1) + 1, std::min((r.bottom - 1) / s, height - 1) + 1 };
    }
    r = r.intersected({ 0, 0, width, height });
    if (order == RowOrder::BottomUp)
        r = { r.left, height - r.bottom, r.right, height - r.top };
    return r;
}

void FrameDiff::diff(const uint8_t* current, const uint8_t* previous, int bitsPerPixel, int height,
    int stride, int width, RowOrder order, const Rect& window)
{
    m_count = 0;
    const int bpp = bitsPerPixel / 8;
    if ((bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0
        || height <= 0 || stride < width * bpp)
        return;
    if (m_columns.size() < size_t(width))
        m_columns.resize(size_t(width));
    if (m_rows.size() < size_t(height))
        m_rows.resize(size_t(height));
    std::fill_n(m_columns.begin(), width, 0);
    std::fill_n(m_rows.begin(), height, 0);
    const Rect w = window.intersected({ 0, 0, width, height });
    if (w.isEmpty())
        return;

    // Outside the window the pictures are equal: only its pixels are read,
    // and its boxes are the whole pictures' boxes.
    const size_t offset = size_t(w.top) * size_t(stride) + size_t(w.left) * size_t(bpp);
    findBoxes(current + offset, previous + offset, bpp, w.height(), stride, w.width(), w.left, w.top);
    for (int k = 0; k < m_count; ++k)
        finishBox(m_rects[size_t(k)], height, order);
    dropEmptyBoxes();
}

void FrameDiff::findBoxes(const uint8_t* current, const uint8_t* previous, int bpp, int height, int stride,
    int width, int x0, int y0)
{
    const uint32_t mask = bpp == 4 ? m_colourBits : m_colourBits & ((1u << (8 * bpp)) - 1);
    uint8_t* columns = m_columns.data() + x0;
    uint8_t* rows = m_rows.data() + y0;
    bool any = false;
    switch (bpp) {
    case 1:
        any = markChanges<1>(current, previous, height, stride, width, mask, columns, rows);
        break;
    case 2:
        any = markChanges<2>(current, previous, height, stride, width, mask, columns, rows);
        break;
    case 3:
        any = markChanges<3>(current, previous, height, stride, width, mask, columns, rows);
        break;
    default:
        any = markChanges<4>(current, previous, height, stride, width, mask, columns, rows);
        break;
    }
    if (!any)
        return;

    // Columns are tried before rows; only the first gap counts.
    bool byColumn = true;
    int at = findSplit(columns, width, m_gap);
    if (at < 0) {
        byColumn = false;
        at = findSplit(rows, height, m_gap);
    }
    if (at >= 0) {
        m_count = 2;
        switch (bpp) {
        case 1:
            buildTwoBoxes<1>(
                current, previous, height, stride, width, mask, rows, byColumn, at, m_rects.data());
            break;
        case 2:
            buildTwoBoxes<2>(
                current, previous, height, stride, width, mask, rows, byColumn, at, m_rects.data());
            break;
        case 3:
            buildTwoBoxes<3>(
                current, previous, height, stride, width, mask, rows, byColumn, at, m_rects.data());
            break;
        default:
            buildTwoBoxes<4>(
                current, previous, height, stride, width, mask, rows, byColumn, at, m_rects.data());
            break;
        }
    } else {
        Rect box { width, height, 0, 0 };
        for (int j = 0; j < width; ++j)
            if (columns[j]) {
                box.left = std::min(box.left, j);
                box.right = std::max(box.right, j);
            }
        for (int i = 0; i < height; ++i)
            if (rows[i]) {
                box.top = std::min(box.top, i);
                box.bottom = std::max(box.bottom, i);
            }
        m_count = 1;
        m_rects[0] = box;
    }
    // Back from the window to the whole picture (right and bottom stay
    // inclusive; a box left empty by the split stays empty).
    for (int k = 0; k < m_count; ++k) {
        Rect& b = m_rects[size_t(k)];
        if (b.left <= b.right && b.top <= b.bottom)
            b = b.translated(x0, y0);
    }
}

// A box of changed columns and stored rows (right and bottom inclusive)
// becomes a rectangle in screen coordinates (right and bottom exclusive).
void FrameDiff::finishBox(Rect& box, int height, RowOrder order) const
{
    if (order == RowOrder::BottomUp) {
        box.top = height - box.top - 1;
        box.bottom = height - box.bottom - 1;
        if (box.top > box.bottom)
            std::swap(box.top, box.bottom);
    }
    const int cl = m_capture.left, ct = m_capture.top;
    if (m_scale == 0) {
        box = Rect { box.left - 2 + cl, box.top - 2 + ct, box.right + 2 + cl, box.bottom + 2 + ct };
    } else {
        const int s = m_scale;
        box = Rect { (box.left - 2) * s + cl, (box.top - 2) * s + ct, (box.right + 2) * s + cl,
            (box.bottom + 2) * s + ct };
    }
    box.left = std::max(box.left, m_capture.left);
    box.right = std::min(box.right, m_capture.right);
    box.top = std::max(box.top, m_capture.top);
    box.bottom = std::min(box.bottom, m_capture.bottom);
}

void FrameDiff::dropEmptyBoxes()
{
    auto empty = [](const Rect& r) { return r.right <= r.left || r.bottom <= r.top; };
    if (m_count == 2 && empty(m_rects[1]))
        m_count = 1;
    if (m_count >= 1 && empty(m_rects[0])) {
        if (m_count == 2)
            m_rects[0] = m_rects[1];
        --m_count;
    }
}

} // namespace kv
