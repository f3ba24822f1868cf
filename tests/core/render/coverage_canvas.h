// Test canvases that report per-pixel coverage: one drawn by CArt2D into a
// bottom-up BGR buffer, one by cairo into an 8-bit mask, and measures of how
// far two coverage pictures differ.
#pragma once

#include "core/render/art2d.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace kvtest {

// Black drawn opaque on white: coverage = (255 − blue) / 255.
class ArtCanvas {
public:
    ArtCanvas(int width, int height, kv::FontEngine* fonts = nullptr)
        : m_width(width)
        , m_height(height)
        , m_stride((width * 3 + 3) & ~3)
        , m_pixels(size_t(m_stride) * height, 0xFF)
    {
        art.Attach(fonts, m_pixels.data(), width, height, m_stride);
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Top-down pixel coordinates.
    const uint8_t* pixel(int x, int y) const
    {
        return &m_pixels[size_t(m_height - 1 - y) * m_stride + size_t(x) * 3];
    }
    double coverage(int x, int y) const { return (255 - pixel(x, y)[0]) / 255.0; }
    void fill(const kv::VecPath& path) { art.FillRendered(art.MakeRendered(path), 0x000000FF); }

    kv::CArt2D art;

private:
    int m_width;
    int m_height;
    int m_stride;
    std::vector<uint8_t> m_pixels;
};

class CairoCanvas {
public:
    CairoCanvas(int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height))
        , cr(cairo_create(m_surface))
    {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    }
    ~CairoCanvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(m_surface);
    }
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    double coverage(int x, int y)
    {
        cairo_surface_flush(m_surface);
        const uint8_t* data = cairo_image_surface_get_data(m_surface);
        return data[size_t(y) * cairo_image_surface_get_stride(m_surface) + size_t(x)] / 255.0;
    }

private:
    cairo_surface_t* m_surface;

public:
    cairo_t* cr;
};

struct CoverageDifference {
    double meanOverImage = 0; // mean |a − b| over every pixel, coverage units 0 … 1
    double meanOverInk = 0; // the same over pixels that either picture touches
    double maximum = 0;
    double inkA = 0; // summed coverage: the painted area in pixels
    double inkB = 0;
};

template <class A, class B> CoverageDifference compareCoverage(A& a, B& b, int width, int height)
{
    CoverageDifference d;
    double sum = 0;
    int touched = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double ca = a.coverage(x, y), cb = b.coverage(x, y);
            const double e = std::fabs(ca - cb);
            sum += e;
            d.maximum = std::max(d.maximum, e);
            d.inkA += ca;
            d.inkB += cb;
            if (ca > 0 || cb > 0)
                ++touched;
        }
    }
    d.meanOverImage = sum / (double(width) * height);
    d.meanOverInk = touched ? sum / touched : 0;
    return d;
}

} // namespace kvtest
