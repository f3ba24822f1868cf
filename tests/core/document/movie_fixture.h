// Small synthetic movies for the whole-movie operation tests, and the pictures
// a document composes. Header-only, so the objects and capture tests use it
// too.
#pragma once

#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface_ops.h"
#include "core/util/swf_callback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace kvtest {

// A 32-bit picture of one colour.
inline kv::SurfacePtr solidPicture(int w, int h, uint32_t colour)
{
    kv::SurfacePtr s = kv::surface_alloc(w, h, 32, 0xFF0000, 0xFF00, 0xFF);
    kv::surface_fill_rect(*s, 0, 0, w, h, colour);
    return s;
}

// Busy pixels: 2 × 2 cells of a few colours, so that blocks compress.
inline void paintBusy(kv::Surface& s, const kv::Rect& r, std::mt19937& rng)
{
    static const uint32_t colours[] = { 0x102030, 0xF0E0D0, 0x3080C0, 0xC04010, 0x20A040, 0xFFFFFF };
    for (int y = std::max(0, r.top); y < std::min<int>(s.height(), r.bottom); y += 2)
        for (int x = std::max(0, r.left); x < std::min<int>(s.width(), r.right); x += 2)
            kv::surface_fill_rect(s, x, y, std::min(2, r.right - x), std::min(2, r.bottom - y),
                colours[rng() % std::size(colours)]);
}

// Appends a frame at time t whose blocks are the given areas (capture
// coordinates) of the picture, packed with method.
inline void addFrame(kv::glimpser& doc, uint32_t t, const kv::Surface& picture,
    const std::vector<kv::Rect>& areas, uint8_t method = kv::PACK_LZO)
{
    auto frame = std::make_unique<kv::rect_item>();
    frame->time = t;
    for (const kv::Rect& a : areas) {
        kv::SurfacePtr part = kv::surface_alloc(a.width(), a.height(), 32, 0xFF0000, 0xFF00, 0xFF);
        kv::surface_blit(*part, 0, 0, picture, a.left, a.top, a.width(), a.height());
        const size_t i = frame->count++;
        frame->kinds[i] = kv::BLOCK_PACKED;
        frame->rects[i] = a.translated(doc.capture_rect.left, doc.capture_rect.top);
        frame->data[i] = kv::lossless_encode(*part, method);
    }
    doc.frames.push_back(std::move(frame));
}

struct MovieShape {
    kv::Rect capture { 16, 8, 112, 72 }; // 96 × 64
    uint32_t start = 1000;
    int frames = 12;
    uint32_t seed = 1;
};

// A recording-like movie: a full first frame, then frames of one or two
// changed blocks; some blocks are large with two small changes inside, so
// that re-blocking can cut them. A move sample per frame (the pointer runs
// from left of the capture area), a click every third frame, a stop flag at
// the sixth frame.
inline void buildMovie(kv::glimpser& doc, const MovieShape& shape = {})
{
    std::mt19937 rng(shape.seed);
    doc.capture_rect = doc.canvas_rect = shape.capture;
    doc.screen_rect = { 0, 0, 1920, 1080 };
    doc.start_time = shape.start;
    const int w = shape.capture.width(), h = shape.capture.height();
    kv::SurfacePtr picture = solidPicture(w, h, 0x808080);
    paintBusy(*picture, { 0, 0, w, h }, rng);
    addFrame(doc, shape.start, *picture, { { 0, 0, w, h } });
    for (int k = 1; k < shape.frames; ++k) {
        std::vector<kv::Rect> areas;
        if (k % 3 == 1) {
            // One large block with two small changes at its ends.
            const kv::Rect big { 4, 4, w - 4, h - 4 };
            paintBusy(*picture, { 6, 6, 14, 14 }, rng);
            paintBusy(*picture, { w - 16, h - 14, w - 8, h - 6 }, rng);
            areas.push_back(big);
        } else {
            for (int b = 0; b < 1 + k % 2; ++b) {
                const int x = int(rng() % uint32_t(w - 20)), y = int(rng() % uint32_t(h - 16));
                const kv::Rect r { x, y, x + 8 + int(rng() % 12), y + 6 + int(rng() % 10) };
                paintBusy(*picture, r, rng);
                areas.push_back(r);
            }
        }
        addFrame(doc, shape.start + 100 * uint32_t(k), *picture, areas);
    }
    for (int k = 0; k < shape.frames; ++k) {
        kv::mouse_item s;
        s.time = shape.start + 100 * uint32_t(k);
        s.x = int16_t(shape.capture.left - 10 + 7 * k);
        s.y = int16_t(shape.capture.top + 3 * k);
        s.kind = k % 3 == 2 ? kv::SAMPLE_CLICK : kv::SAMPLE_MOVE;
        doc.track.samples.push_back(s);
    }
    doc.stop_flags = { shape.start + 600 };
    doc.end_time = shape.start + 100 * uint32_t(shape.frames) + 500;
}

// The picture the document shows at time t: every frame before t over black.
inline kv::SurfacePtr pictureAt(const kv::glimpser& doc, uint32_t t)
{
    auto key = doc.compose_key_frame(t);
    return key ? kv::lossless_decode(key->data[0]) : nullptr;
}

// The largest difference of one colour channel between two pictures of the
// same size, whatever their pixel formats; -1 when they cannot be compared.
inline int maxChannelDifference(const kv::Surface* a, const kv::Surface* b)
{
    if (!a || !b || a->width() != b->width() || a->height() != b->height())
        return -1;
    auto rgb = [](const kv::Surface& s) {
        kv::SurfacePtr out = kv::surface_alloc(s.width(), s.height(), 32, 0xFF0000, 0xFF00, 0xFF);
        kv::surface_blit(*out, 0, 0, s, 0, 0, s.width(), s.height());
        return out;
    };
    const kv::SurfacePtr x = rgb(*a), y = rgb(*b);
    int worst = 0;
    for (int row = 0; row < x->height(); ++row)
        for (int col = 0; col < x->width(); ++col)
            for (int c = 0; c < 3; ++c)
                worst = std::max(
                    worst, std::abs(int(x->row(row)[4 * col + c]) - int(y->row(row)[4 * col + c])));
    return worst;
}

// Every frame's time, in order.
inline std::vector<uint32_t> frameTimes(const kv::glimpser& doc)
{
    std::vector<uint32_t> out;
    for (const auto& f : doc.frames)
        out.push_back(f->time);
    return out;
}

// A progress that records what it is told and asks to stop once SetPos
// reaches cancelAt (never when negative).
class RecordingProgress : public kv::swf_callback {
public:
    explicit RecordingProgress(int cancelAt = -1)
        : m_cancelAt(cancelAt)
    {
    }
    void SetTitle(const std::string&) override { }
    void SetFormat(const char*) override { }
    void SetRange(int total) override { range = total; }
    void SetPos(int position) override
    {
        positions.push_back(position);
        if (m_cancelAt >= 0 && position >= m_cancelAt)
            cancelled = true;
    }
    void Done() override { ++done; }
    bool IsCancelled() const override { return cancelled; }

    int range = -1;
    std::vector<int> positions;
    int done = 0;
    bool cancelled = false;

private:
    int m_cancelAt;
};

} // namespace kvtest

namespace kvtest {

// What the movie operations may change, to show that a refused or cancelled
// one changed nothing.
struct MovieState {
    kv::Rect capture, canvas;
    uint32_t start = 0, end = 0;
    std::vector<uint32_t> times;
    std::vector<std::vector<kv::Rect>> rects;
    std::vector<std::vector<std::vector<uint8_t>>> data;
    std::vector<kv::mouse_item> samples;
    std::vector<uint32_t> stopFlags;
    int cursorCount = 0;

    explicit MovieState(const kv::glimpser& doc)
        : capture(doc.capture_rect)
        , canvas(doc.canvas_rect)
        , start(doc.start_time)
        , end(doc.end_time)
        , times(frameTimes(doc))
        , samples(doc.track.samples.begin(), doc.track.samples.end())
        , stopFlags(doc.stop_flags)
        , cursorCount(doc.track.cursor_count)
    {
        for (const auto& f : doc.frames) {
            rects.emplace_back(f->rects.begin(), f->rects.begin() + f->count);
            data.emplace_back(f->data.begin(), f->data.begin() + f->count);
        }
    }
    friend bool operator==(const MovieState&, const MovieState&) = default;
};

} // namespace kvtest
