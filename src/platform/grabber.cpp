/*
 * Checks requests for screen pixels and shrinks grabbed pixels by 2 or 4 through box averaging. A
 * scaled grab validates the scale and the reduced buffer, fills the full-size buffer through grab,
 * then averages that into the reduced one. The averaging picks a byte-wise or a field-wise routine
 * by pixel depth. Both work one reduced row at a time: source rows are added into column sums,
 * then neighbouring columns are combined and divided. Columns and rows that do not fill a box are
 * folded into the last one, so no source pixel is dropped.
 */
#include "platform/grabber.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kv {

GrabResult ScreenGrabber::checkRequest(const Rect& area, const PixelBuffer& out) const
{
    const ScreenFormat& f = format();
    // The emptiness test is needed because contains accepts a zero-width rectangle such as (5, 5,
    // 5, 5). Edges are exclusive, so an area whose right equals the screen width passes.
    if (area.isEmpty() || !Rect { 0, 0, f.size.cx, f.size.cy }.contains(area))
        return GrabResult::failure("area", "the grab area is empty or not inside the screen");
    if (out.bitsPerPixel() != f.bitsPerPixel)
        return GrabResult::failure("depth", "the buffer's depth is not the screen's");
    if (out.width() < area.width() || out.height() < area.height())
        return GrabResult::failure("size", "the buffer is smaller than the grab area");
    return {};
}

GrabResult ScreenGrabber::grabScaled(const Rect& area, int scale, PixelBuffer& full, PixelBuffer& scaled)
{
    if (scale != 2 && scale != 4)
        return GrabResult::failure("scale", "the scale is neither 2 nor 4");
    Size small = scaledSize(area.size(), scale);
    // Tested before the grab, so a reduced buffer that does not fit fails without touching either
    // buffer.
    if (scaled.bitsPerPixel() != format().bitsPerPixel || scaled.width() < small.cx
        || scaled.height() < small.cy)
        return GrabResult::failure("size", "the reduced buffer does not fit the area");
    GrabResult r = grab(area, full);
    // Only the area's size is passed on: the averaging reads from the top-left pixel of the full
    // buffer, not from the area's screen position.
    if (r)
        downscalePixels(full, area.size(), scale, format(), scaled);
    return r;
}

namespace {

// Column boxes: where each reduced column starts in the source; the last one
// runs to the end of the area.
std::vector<int> boxStarts(int length, int scale)
{
    // Rounds down: length 11 at scale 4 gives starts 0, 4 and the end 11, so the second box is 7
    // wide.
    const int n = length / scale;
    std::vector<int> starts(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        starts[size_t(i)] = i * scale;
    starts[size_t(n)] = length;
    return starts;
}

// Byte-wise averages (8-, 24- and 32-bit pixels): the rows of one box row
// are summed first, then each box's columns. B bytes per pixel and the scale
// S are constants so that the inner loops unroll.
template <int B, int S> void downscaleBytes(const PixelBuffer& src, Size area, PixelBuffer& dst)
{
    constexpr int kShift = S == 2 ? 2 : 4; // log2(S * S)
    const int dw = area.cx / S, dh = area.cy / S;
    const size_t rowBytes = size_t(area.cx) * B;
    std::vector<uint16_t> sums(rowBytes); // at most 7 rows of 255
    for (int y = 0; y < dh; ++y) {
        // The last box row also takes the leftover rows, at most 2 * S - 1 in all; 7 * 255 = 1785
        // fits the 16-bit sums.
        const int y0 = y * S, y1 = y == dh - 1 ? area.cy : y0 + S;
        std::fill(sums.begin(), sums.end(), uint16_t(0));
        for (int sy = y0; sy < y1; ++sy) {
            const uint8_t* s = src.scanLine(sy);
            for (size_t i = 0; i < rowBytes; ++i)
                sums[i] = uint16_t(sums[i] + s[i]);
        }
        uint8_t* d = dst.scanLine(y);
        const bool wholeRows = y1 - y0 == S;
        // Whole boxes.
        const int whole = area.cx % S == 0 ? dw : dw - 1;
        for (int x = 0; x < whole; ++x) {
            const uint16_t* box = sums.data() + size_t(x) * S * B;
            for (int c = 0; c < B; ++c) {
                uint32_t total = 0;
                for (int k = 0; k < S; ++k)
                    total += box[k * B + c];
                // The shift equals a division by S * S and holds only for a box row of exactly S
                // rows; a last row of 7 at scale 4 divides by 28 instead.
                d[size_t(x) * B + c] = uint8_t(wholeRows ? total >> kShift : total / uint32_t(S * (y1 - y0)));
            }
        }
        // The last box takes in the columns left over.
        for (int x = whole; x < dw; ++x) {
            // With 11 columns at scale 4, this box starts at column 4 and averages 7 columns.
            const int x0 = x * S;
            const uint32_t count = uint32_t((area.cx - x0) * (y1 - y0));
            for (int c = 0; c < B; ++c) {
                uint32_t total = 0;
                for (int sx = x0; sx < area.cx; ++sx)
                    total += sums[size_t(sx) * B + c];
                d[size_t(x) * B + c] = uint8_t(total / count);
            }
        }
    }
}

// Turns the run-time scale into a template constant. Any scale but 2 is taken as 4, so the caller
// must have checked it.
template <int B> void downscaleBytes(const PixelBuffer& src, Size area, int scale, PixelBuffer& dst)
{
    if (scale == 2)
        downscaleBytes<B, 2>(src, area, dst);
    else
        downscaleBytes<B, 4>(src, area, dst);
}

// Field-wise averages of 16-bit pixels.
void downscale16(const PixelBuffer& src, Size area, int scale, const ScreenFormat& f, PixelBuffer& dst)
{
    const uint32_t masks[3] = { f.redMask, f.greenMask, f.blueMask };
    const int shifts[3] = { f.redShift(), f.greenShift(), f.blueShift() };
    const int dw = area.cx / scale, dh = area.cy / scale;
    const std::vector<int> cols = boxStarts(area.cx, scale), rows = boxStarts(area.cy, scale);
    std::vector<uint32_t> sums(size_t(area.cx) * 3);
    for (int y = 0; y < dh; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = rows[size_t(y)], y1 = rows[size_t(y) + 1];
        for (int sy = y0; sy < y1; ++sy) {
            const uint8_t* s = src.scanLine(sy);
            for (int x = 0; x < area.cx; ++x) {
                uint16_t p;
                std::memcpy(&p, s + size_t(x) * 2, 2);
                // Each field is shifted down and summed separately, so that a carry cannot spill
                // into the neighbouring colour.
                for (int c = 0; c < 3; ++c)
                    sums[size_t(x) * 3 + c] += (p & masks[c]) >> shifts[c];
            }
        }
        uint8_t* d = dst.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            const int x0 = cols[size_t(x)], x1 = cols[size_t(x) + 1];
            const uint32_t count = uint32_t((x1 - x0) * (y1 - y0));
            uint32_t p = 0;
            for (int c = 0; c < 3; ++c) {
                uint32_t total = 0;
                for (int sx = x0; sx < x1; ++sx)
                    total += sums[size_t(sx) * 3 + c];
                // The average rounds down and never exceeds the field's largest value, so it fits
                // back under its mask.
                p |= ((total / count) << shifts[c]) & masks[c];
            }
            const uint16_t out = uint16_t(p);
            std::memcpy(d + size_t(x) * 2, &out, 2);
        }
    }
}

} // namespace

void downscalePixels(
    const PixelBuffer& src, Size area, int scale, const ScreenFormat& format, PixelBuffer& dst)
{
    if ((scale != 2 && scale != 4) || src.bitsPerPixel() != dst.bitsPerPixel() || area.cx > src.width()
        || area.cy > src.height() || dst.width() < area.cx / scale || dst.height() < area.cy / scale)
        throw std::invalid_argument("downscalePixels: buffers do not fit");
    // An area narrower or lower than one box leaves dst as it was. The byte-wise code relies on
    // this: with no reduced columns its last-box loop would start at -1 and write before the row.
    if (area.cx / scale == 0 || area.cy / scale == 0)
        return;
    if (src.bitsPerPixel() == 16)
        downscale16(src, area, scale, format, dst);
    else
        switch (src.bitsPerPixel()) {
        case 8:
            downscaleBytes<1>(src, area, scale, dst);
            break;
        case 24:
            downscaleBytes<3>(src, area, scale, dst);
            break;
        default:
            downscaleBytes<4>(src, area, scale, dst);
            break;
        }
}

} // namespace kv
