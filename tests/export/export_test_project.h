// Synthetic recorded projects for the export tests: recorded frames of
// 24-bit blocks packed as a recording packs them, the objects layer's
// markers held by a small document-objects class, and the picture the
// project shows at a time, composed here without the program's code.
#pragma once

#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"
#include "objects/project_objects.h"

#include <QImage>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace kvtest {

class TestProjectObjects : public kv::ProjectObjects {
public:
    kv::ShapList& Shapes() override { return shapes; }
    std::vector<std::unique_ptr<kv::SAction>>& Markers() override { return markers; }
    void serializeObjects(kv::Archive&, int32_t) override { }
    void serializeActions(kv::Archive&, int32_t) override { }
    std::unique_ptr<kv::DocumentObjects> clone() const override
    {
        auto copy = std::make_unique<TestProjectObjects>();
        copy->shapes.CopyFrom(shapes);
        for (const auto& m : markers)
            copy->markers.push_back(m->Clone());
        return copy;
    }
    void clear() override
    {
        shapes.RemoveAll();
        markers.clear();
    }
    size_t objectCount() const override { return shapes.objects.size(); }
    size_t actionCount() const override { return markers.size(); }
    uint32_t latestObjectTime() const override { return 0; }
    void replaceClickSounds(const std::vector<kv::ClickSound>&) override { }
    void deleteObsoleteFiles(const std::filesystem::path&) override { }

    kv::ShapList shapes;
    std::vector<std::unique_ptr<kv::SAction>> markers;
};

// Installs the test objects for the documents made while it lives.
struct ScopedTestObjects {
    ScopedTestObjects()
        : previous(kv::setDocumentObjectsFactory([] { return std::make_unique<TestProjectObjects>(); }))
    {
    }
    ~ScopedTestObjects() { kv::setDocumentObjectsFactory(previous); }
    kv::DocumentObjectsFactory previous;
};

inline TestProjectObjects& testObjects(kv::glimpser& doc)
{
    return dynamic_cast<TestProjectObjects&>(*doc.objects);
}

// How a block is painted: a uniform colour, or cells of 4 × 4 pixels in
// colours drawn from `colours` (a busy picture that stays lossless).
struct BlockPaint {
    kv::Rect rect; // canvas pixels
    uint32_t seed = 0; // 0: uniform colour `colours[0]`
};

// 0x00RRGGBB colours of a block's pixels at canvas position (x, y).
inline uint32_t paintAt(const BlockPaint& b, const std::vector<uint32_t>& colours, int x, int y)
{
    if (b.seed == 0)
        return colours[0];
    const uint32_t cell = uint32_t((x - b.rect.left) / 4) * 7919u + uint32_t((y - b.rect.top) / 4) * 104729u;
    return colours[(cell ^ (b.seed * 2654435761u)) % colours.size()];
}

// The 256 colours of the current palette, as 0x00RRGGBB.
inline std::vector<uint32_t> paletteColours()
{
    const kv::ActPalette p = kv::act_palette_current();
    std::vector<uint32_t> out;
    for (int i = 0; i < 256; ++i)
        out.push_back(uint32_t(p[i * 3]) << 16 | uint32_t(p[i * 3 + 1]) << 8 | p[i * 3 + 2]);
    return out;
}

struct SyntheticFrame {
    uint32_t time = 0;
    std::vector<BlockPaint> blocks;
};

class SyntheticProject {
public:
    SyntheticProject(int width, int height, std::vector<uint32_t> colours)
        : colours(std::move(colours))
        , doc(std::make_unique<kv::glimpser>())
    {
        doc->capture_rect = doc->canvas_rect = { 100, 50, 100 + width, 50 + height };
        doc->name = "synthetic";
        doc->background_colour = kv::Colour { 0x202020 };
    }

    // Adds a recorded frame; block rectangles are canvas pixels.
    void addFrame(const SyntheticFrame& f)
    {
        auto item = std::make_unique<kv::rect_item>();
        item->time = f.time;
        for (const BlockPaint& b : f.blocks) {
            const int i = item->count++;
            kv::SurfacePtr s = kv::surface_alloc(b.rect.width(), b.rect.height(), 24, 0xFF0000, 0xFF00, 0xFF);
            for (int y = 0; y < b.rect.height(); ++y)
                for (int x = 0; x < b.rect.width(); ++x) {
                    const uint32_t c = paintAt(b, colours, b.rect.left + x, b.rect.top + y);
                    uint8_t* px = s->row(y) + x * 3;
                    px[0] = uint8_t(c), px[1] = uint8_t(c >> 8), px[2] = uint8_t(c >> 16);
                }
            item->kinds[size_t(i)] = kv::BLOCK_PACKED;
            item->rects[size_t(i)] = b.rect.translated(doc->canvas_rect.left, doc->canvas_rect.top);
            item->data[size_t(i)] = kv::lossless_encode(*s, kv::PACK_LZO);
        }
        frames.push_back(f);
        doc->frames.push_back(std::move(item));
        doc->end_time = std::max(doc->end_time, f.time);
    }

    // Frames of random overlapping blocks, one every 100 ms from 0; the first
    // covers the canvas. A few small uniform blocks go in too (they become
    // JPEG blocks).
    void addRandomFrames(int count, uint32_t seed)
    {
        std::mt19937 rng(seed);
        const int w = doc->canvas_rect.width(), h = doc->canvas_rect.height();
        for (int n = 0; n < count; ++n) {
            SyntheticFrame f;
            f.time = uint32_t(n) * 100;
            if (n == 0) {
                f.blocks.push_back({ { 0, 0, w, h }, 1 });
            } else {
                const int blocks = 1 + int(rng() % 3);
                for (int b = 0; b < blocks; ++b) {
                    // Busy blocks are never tiny: a tiny busy block becomes JPEG,
                    // whose 4:2:0 colour loses these one-colour cells.
                    const int bw = 24 + int(rng() % uint32_t(w / 2)), bh = 24 + int(rng() % uint32_t(h / 2));
                    const int x = int(rng() % uint32_t(w - bw)), y = int(rng() % uint32_t(h - bh));
                    const bool small = rng() % 5 == 0;
                    f.blocks.push_back({ kv::Rect::fromSize(x, y, small ? 6 : bw, small ? 6 : bh),
                        small ? 0u : uint32_t(n * 10 + b + 2) });
                }
            }
            addFrame(f);
        }
    }

    // The picture the recording shows once its frames up to `lastFrame`
    // (an index into the frames, inclusive) are painted, and per pixel the
    // index of the frame block painted last (frame × 8 + block).
    QImage compose(size_t lastFrame, std::vector<int>* owner = nullptr) const
    {
        const int w = doc->canvas_rect.width(), h = doc->canvas_rect.height();
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(0x20, 0x20, 0x20));
        if (owner)
            owner->assign(size_t(w) * size_t(h), -1);
        for (size_t f = 0; f <= lastFrame && f < frames.size(); ++f)
            for (size_t b = 0; b < frames[f].blocks.size(); ++b) {
                const BlockPaint& p = frames[f].blocks[b];
                for (int y = std::max(0, p.rect.top); y < std::min(h, p.rect.bottom); ++y)
                    for (int x = std::max(0, p.rect.left); x < std::min(w, p.rect.right); ++x) {
                        img.setPixel(x, y, 0xFF000000u | paintAt(p, colours, x, y));
                        if (owner)
                            (*owner)[size_t(y) * size_t(w) + size_t(x)] = int(f * 8 + b);
                    }
            }
        return img;
    }

    std::vector<uint32_t> colours;
    std::vector<SyntheticFrame> frames;
    std::unique_ptr<kv::glimpser> doc;
};

// How a screenshot of the player compares with the picture meant: the
// pixels of lossless blocks must be equal, those of JPEG blocks close.
// `owner` gives per pixel the block painted last (as SyntheticProject::compose
// numbers them, -1 for none); `jpegBlocks` the owners that are JPEG blocks.
struct Comparison {
    int differentLossless = 0; // pixels of lossless blocks that differ
    double jpegPsnr = INFINITY; // over the pixels of JPEG blocks
};

inline Comparison compare(
    const QImage& shot, const QImage& want, const std::vector<int>& owner, const std::set<int>& jpegBlocks)
{
    Comparison c;
    double squared = 0;
    size_t jpegPixels = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = shot.pixel(x, y), b = want.pixel(x, y);
            if (jpegBlocks.count(owner[size_t(y) * size_t(want.width()) + size_t(x)])) {
                for (int d : { qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b) })
                    squared += d * d;
                jpegPixels += 3;
            } else if ((a & 0xFFFFFF) != (b & 0xFFFFFF)) {
                ++c.differentLossless;
            }
        }
    if (jpegPixels && squared > 0)
        c.jpegPsnr = 10 * std::log10(255.0 * 255.0 / (squared / double(jpegPixels)));
    return c;
}

} // namespace kvtest
