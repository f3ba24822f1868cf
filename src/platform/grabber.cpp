#include "platform/grabber.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kv {

GrabResult ScreenGrabber::checkRequest(const Rect& area, const PixelBuffer& out) const
{
    const ScreenFormat& f = format();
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
    if (scaled.bitsPerPixel() != format().bitsPerPixel || scaled.width() < small.cx
        || scaled.height() < small.cy)
        return GrabResult::failure("size", "the reduced buffer does not fit the area");
    GrabResult r = grab(area, full);
    if (r)
        downscalePixels(full, area.size(), scale, format(), scaled);
    return r;
}

namespace {

// Column boxes: where each reduced column starts in the source; the last one
// runs to the end of the area.
std::vector<int> boxStarts(int length, int scale)
{
    const int n = length / scale;
    std::vector<int> starts(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        starts[size_t(i)] = i * scale;
    starts[size_t(n)] = length;
    return starts;
}

// Byte-wise averages (8-, 24- and 32-bit pixels).
void downscaleBytes(const PixelBuffer& src, Size area, int scale, PixelBuffer& dst)
{
    const int bpp = src.bytesPerPixel();
    const int dw = area.cx / scale, dh = area.cy / scale;
    const std::vector<int> cols = boxStarts(area.cx, scale), rows = boxStarts(area.cy, scale);
    const size_t rowBytes = size_t(area.cx) * bpp;
    std::vector<uint32_t> sums(rowBytes);
    for (int y = 0; y < dh; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = rows[size_t(y)], y1 = rows[size_t(y) + 1];
        for (int sy = y0; sy < y1; ++sy) {
            const uint8_t* s = src.scanLine(sy);
            for (size_t i = 0; i < rowBytes; ++i)
                sums[i] += s[i];
        }
        uint8_t* d = dst.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            const int x0 = cols[size_t(x)], x1 = cols[size_t(x) + 1];
            const uint32_t count = uint32_t((x1 - x0) * (y1 - y0));
            for (int c = 0; c < bpp; ++c) {
                uint32_t total = 0;
                for (int sx = x0; sx < x1; ++sx)
                    total += sums[size_t(sx) * bpp + c];
                d[size_t(x) * bpp + c] = uint8_t(total / count);
            }
        }
    }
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
    if (scale < 1 || src.bitsPerPixel() != dst.bitsPerPixel() || area.cx > src.width()
        || area.cy > src.height() || dst.width() < area.cx / scale || dst.height() < area.cy / scale)
        throw std::invalid_argument("downscalePixels: buffers do not fit");
    if (area.cx / scale == 0 || area.cy / scale == 0)
        return;
    if (src.bitsPerPixel() == 16)
        downscale16(src, area, scale, format, dst);
    else
        downscaleBytes(src, area, scale, dst);
}

} // namespace kv
