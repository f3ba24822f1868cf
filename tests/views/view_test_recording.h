// Recordings made in memory for the editing view's tests and benchmarks:
// frames of packed blocks with a pattern that shows any misplaced pixel, and
// the reference picture of a time got by painting every frame up to it in
// order, pixel by pixel, over the background colour.
#pragma once

#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace kvtest {

// The colour of a block's pixel: the seed's colour with a darker line every
// 8 pixels, so that blocks compress well and an offset shows.
inline uint32_t blockPixel(uint32_t seed, int x, int y)
{
    const uint32_t base = (seed * 2654435761u) & 0xFFFFFF;
    return (x % 8 == 0 || y % 8 == 0) ? (base ^ 0x3F3F3F) : base;
}

// A block of w × h pixels as a packed image of the depth (24 or 8 bits; an
// 8-bit block has a palette of shades of the seed's colour).
inline kv::PackedImage packedBlock(int w, int h, uint32_t seed, int depth = 24)
{
    if (depth == 8) {
        kv::SurfacePtr s = kv::surface_alloc(w, h, 8, 0, 0, 0);
        for (int i = 0; i < 256; ++i) {
            s->palette()[i * 3] = uint8_t(i);
            s->palette()[i * 3 + 1] = uint8_t(255 - i);
            s->palette()[i * 3 + 2] = uint8_t(seed);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s->row(y)[x] = uint8_t((seed + uint32_t(x / 8 + y / 8)) & 0xFF);
        return kv::lossless_encode(*s, kv::PACK_LZO);
    }
    kv::SurfacePtr s = kv::surface_alloc(w, h, 24, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = s->row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = blockPixel(seed, x, y);
            row[x * 3] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return kv::lossless_encode(*s, kv::PACK_LZO);
}

struct SyntheticOptions {
    kv::Rect capture { 0, 0, 320, 240 };
    int frames = 100;
    uint32_t seed = 1;
    bool fullFirstFrame = true; // frame 0 paints the whole capture area
    int minSide = 4;
    int maxSide = 80;
    int maxBlocks = 3;
    int switchedOffEvery = 0; // every n-th frame switched off (0: none)
    int samplesPerFrame = 1; // pointer samples, 50 ms after each frame
    uint32_t startTime = 10000;
};

// A recording of many small overlapping blocks; block sides vary between
// minSide and maxSide and some blocks reach past the capture area.
inline std::unique_ptr<kv::glimpser> syntheticRecording(const SyntheticOptions& o)
{
    auto doc = std::make_unique<kv::glimpser>();
    doc->capture_rect = o.capture;
    doc->canvas_rect = o.capture;
    doc->screen_rect = o.capture;
    doc->background_colour = kv::Colour { 0x102030 };
    doc->start_time = o.startTime;
    std::mt19937 rng(o.seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int cw = o.capture.width();
    const int ch = o.capture.height();
    for (int i = 0; i < o.frames; ++i) {
        auto frame = std::make_unique<kv::rect_item>();
        frame->time = o.startTime + uint32_t(i) * 100;
        if (i == 0 && o.fullFirstFrame) {
            frame->count = 1;
            frame->kinds[0] = kv::BLOCK_PACKED;
            frame->rects[0] = o.capture;
            frame->data[0] = packedBlock(cw, ch, o.seed * 7919u);
        } else {
            frame->count = uint8_t(uniform(1, o.maxBlocks));
            for (int b = 0; b < frame->count; ++b) {
                const int w = uniform(o.minSide, std::min(o.maxSide, cw));
                const int h = uniform(o.minSide, std::min(o.maxSide, ch));
                const int x = o.capture.left + uniform(-w / 4, cw - w + w / 4);
                const int y = o.capture.top + uniform(-h / 4, ch - h + h / 4);
                frame->kinds[size_t(b)] = kv::BLOCK_PACKED;
                frame->rects[size_t(b)] = kv::Rect::fromSize(x, y, w, h);
                frame->data[size_t(b)] = packedBlock(w, h, uint32_t(i * 8 + b + 1) * o.seed);
            }
        }
        if (o.switchedOffEvery > 0 && i > 0 && i % o.switchedOffEvery == 0) {
            frame->stored_blocks = frame->count;
            frame->count = 0;
        }
        doc->frames.push_back(std::move(frame));
        for (int s = 0; s < o.samplesPerFrame; ++s) {
            kv::mouse_item m;
            m.time = o.startTime + uint32_t(i) * 100 + 50;
            m.x = int16_t(o.capture.left + uniform(0, cw - 1));
            m.y = int16_t(o.capture.top + uniform(0, ch - 1));
            doc->track.samples.push_back(m);
        }
    }
    doc->end_time = o.startTime + uint32_t(o.frames) * 100;
    return doc;
}

// Paints the blocks of a frame into a picture of the capture area, pixel by pixel.
inline void paintFrame(QImage& image, const kv::glimpser& doc, const kv::rect_item& f)
{
    const kv::Rect cap = doc.capture_rect;
    for (int b = 0; b < f.count; ++b) {
        kv::SurfacePtr s = kv::lossless_decode(f.data[size_t(b)]);
        if (!s)
            break;
        const kv::Rect& r = f.rects[size_t(b)];
        for (int y = 0; y < std::min<int>(s->height(), r.height()); ++y)
            for (int x = 0; x < std::min<int>(s->width(), r.width()); ++x) {
                const int px = r.left - cap.left + x;
                const int py = r.top - cap.top + y;
                if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
                    continue;
                QRgb c;
                if (s->depth() == 8) {
                    const uint8_t* e = s->palette() + s->row(y)[x] * 3;
                    c = qRgb(e[0], e[1], e[2]);
                } else {
                    const uint8_t* p = s->row(y) + x * s->bytesPerPixel();
                    c = qRgb(p[2], p[1], p[0]);
                }
                image.setPixel(px, py, c);
            }
    }
}

// The recorded screen at each absolute time: the background colour, then the
// blocks of every frame up to the one in force at the time painted in order.
inline std::map<uint32_t, QImage> referencePictures(const kv::glimpser& doc, std::vector<uint32_t> times)
{
    std::sort(times.begin(), times.end());
    std::map<uint32_t, QImage> out;
    const kv::Rect cap = doc.capture_rect;
    QImage image(cap.width(), cap.height(), QImage::Format_RGB32);
    const kv::Colour bg = doc.background_colour;
    image.fill(qRgb(bg.red(), bg.green(), bg.blue()));
    size_t next = 0; // the next frame to paint
    for (uint32_t T : times) {
        while (next < doc.frames.size() && (next == 0 || doc.frames[next]->time <= T))
            paintFrame(image, doc, *doc.frames[next++]);
        out[T] = image.copy();
    }
    return out;
}

inline QImage referencePicture(const kv::glimpser& doc, uint32_t T)
{
    return referencePictures(doc, { T })[T];
}

} // namespace kvtest
