/*
 * Builds scaled copies of a surface in a newly allocated one of the same depth and masks. The
 * nearest routine works out the source column for each destination column once, then copies whole
 * pixels row by row. The smooth routine first lists, per axis, which source pixels a destination
 * pixel overlaps and by how much; it then adds up weighted channels and divides by the covered
 * area. It passes 8-bit surfaces to the nearest routine, because averaged palette indices would
 * name unrelated colours.
 */
#include "core/imaging/surface_resize.h"

#include "core/imaging/pixel_masks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kv {

namespace {

SurfacePtr allocLike(const Surface& s, int width, int height)
{
    return surface_alloc(width, height, s.depth(), s.red_mask(), s.green_mask(), s.blue_mask());
}

// Source spans [i × old / new, (i + 1) × old / new) as (first index, weights).
struct Span {
    int first = 0;
    std::vector<double> weights;
    double total = 0;
};

// Scaling 5 pixels to 2 gives spans [0, 2.5) and [2.5, 5): first 0 with weights 1, 1, 0.5, then
// first 2 with weights 0.5, 1, 1, both with total 2.5. When enlarging, a span may lie inside one
// source pixel and hold a single weight below 1. newSize must be positive.
std::vector<Span> spans(int oldSize, int newSize)
{
    std::vector<Span> out(static_cast<size_t>(newSize));
    for (int i = 0; i < newSize; ++i) {
        double a = double(i) * oldSize / newSize;
        double b = double(i + 1) * oldSize / newSize;
        Span& s = out[size_t(i)];
        s.first = int(std::floor(a));
        for (int k = s.first; k < oldSize && k < b; ++k) {
            double w = std::min(b, double(k + 1)) - std::max(a, double(k));
            if (w > 0) {
                // Keeps weights[n] paired with source index first + n even when a leading overlap
                // is dropped as empty.
                if (s.weights.empty())
                    s.first = k;
                s.weights.push_back(w);
            }
        }
        s.total = b - a;
    }
    return out;
}

} // namespace

SurfacePtr surface_resize_nearest(const Surface& s, int width, int height)
{
    if (width == s.width() && height == s.height())
        return surface_copy(s);
    if (width < 1 || height < 1)
        return nullptr;
    SurfacePtr out = allocLike(s, width, height);
    if (!out)
        return nullptr;
    // Taking the smaller size keeps the copy inside both palettes.
    std::memcpy(out->palette(), s.palette(), std::min(s.paletteBytes(), out->paletteBytes()));
    const float xr = float(s.width()) / float(width);
    const float yr = float(s.height()) / float(height);
    const int bpp = s.bytesPerPixel();
    std::vector<int> columns(static_cast<size_t>(width));
    // With 5 columns scaled to 2 the ratio is 2.5, so columns 0 and 2 are taken. The upper limit
    // catches a single-precision product that rounds up to the source width.
    for (int j = 0; j < width; ++j)
        columns[size_t(j)] = std::min(int(float(j) * xr), s.width() - 1);
    for (int i = 0; i < height; ++i) {
        const uint8_t* src = s.row(std::min(int(float(i) * yr), s.height() - 1));
        uint8_t* dst = out->row(i);
        for (int j = 0; j < width; ++j)
            std::memcpy(dst + size_t(j) * bpp, src + size_t(columns[size_t(j)]) * bpp, size_t(bpp));
    }
    return out;
}

SurfacePtr surface_resize_smooth(const Surface& s, int width, int height)
{
    // Averaging would clear the low bits and the alpha even at an unchanged size, so this case is
    // copied instead.
    if (width == s.width() && height == s.height())
        return surface_copy(s);
    if (width < 1 || height < 1)
        return nullptr;
    if (s.depth() == 8)
        return surface_resize_nearest(s, width, height);
    SurfacePtr out = allocLike(s, width, height);
    if (!out || s.width() == 0 || s.height() == 0)
        return out;

    const PixelMasks m(s.red_mask(), s.green_mask(), s.blue_mask(), s.depth());
    const int bpp = s.bytesPerPixel();
    const std::vector<Span> xs = spans(s.width(), width);
    const std::vector<Span> ys = spans(s.height(), height);

    std::vector<double> channels(size_t(s.width()) * 3); // one source row
    // Weighted channel sums for one destination row, reset for each row.
    std::vector<double> acc(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0);
        const Span& sy = ys[size_t(y)];
        // A source row that straddles two destination rows is read again for the second, with the
        // remaining part of its weight.
        for (size_t k = 0; k < sy.weights.size(); ++k) {
            const uint8_t* row = s.row(sy.first + int(k));
            for (int x = 0; x < s.width(); ++x) {
                uint32_t v = load_pixel(row + size_t(x) * bpp, bpp);
                channels[size_t(x) * 3 + 0] = m.red.read(v);
                channels[size_t(x) * 3 + 1] = m.green.read(v);
                channels[size_t(x) * 3 + 2] = m.blue.read(v);
            }
            const double wy = sy.weights[k];
            for (int x = 0; x < width; ++x) {
                const Span& sx = xs[size_t(x)];
                double r = 0, g = 0, b = 0;
                const double* c = &channels[size_t(sx.first) * 3];
                for (size_t i = 0; i < sx.weights.size(); ++i, c += 3) {
                    r += sx.weights[i] * c[0];
                    g += sx.weights[i] * c[1];
                    b += sx.weights[i] * c[2];
                }
                acc[size_t(x) * 3 + 0] += wy * r;
                acc[size_t(x) * 3 + 1] += wy * g;
                acc[size_t(x) * 3 + 2] += wy * b;
            }
        }
        uint8_t* dst = out->row(y);
        for (int x = 0; x < width; ++x) {
            const double area = xs[size_t(x)].total * sy.total;
            uint8_t c[3];
            for (int k = 0; k < 3; ++k) {
                // Adding 0.5 before the floor rounds halves up: a mean of 200.5 becomes 201, then
                // 200 once the low bit is cleared, and a full 255 ends as 254.
                double v = std::floor(acc[size_t(x) * 3 + k] / area + 0.5);
                c[k] = uint8_t(std::clamp(int(v), 0, 255) & ~1);
            }
            store_pixel(dst + size_t(x) * bpp, bpp, m.pack(c[0], c[1], c[2]));
        }
    }
    return out;
}

} // namespace kv
