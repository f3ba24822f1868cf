// The compressor the export packs its pictures with: zlib at level 9 (what
// the export used before and the Screen Video encoder still uses) against
// zlib at levels 6 and 8, zlib at level 9 with its own tuning (deflateTune's
// hash chain cut to 1024 or 256 links, or the memory level raised to 9: a
// larger hash table and longer Huffman blocks), and libdeflate at levels 6 to
// 12, which writes the same zlib format, on the same blocks in the same run.
// Each prints its time and its size as ratios to zlib's at level 9; a faster
// deflate is only of use at a size ratio of 1 or less, and the lower levels
// and shorter chains show what speed costs in size.
//
// Two kinds of blocks, each from three recordings of 1920 x 1080 frames:
// terminal, a scrolling terminal and a moved window that never repeat
// (text_desktop.h's desktopTerminalFrame), and two that do: made_up
// (swf/video/screen_scene.h's desktop) and text (text_desktop.h's document
// window, which packs like a recorded one):
// - image: what the export's image pass compresses, as it sends it: the
//   changed box of each frame, recorded as the capture stores it, turned
//   into its export form (an 8-bit block over a table of its own colours
//   when it has 256 or fewer, else the 32-bit alpha, red, green, blue
//   picture), the table and rows as one buffer; each distinct block once, as
//   the pass compresses it once;
// - video: the Screen Video encoder's changed 32 x 32 blocks, bottom row
//   first, every block of the first frame.
// One thread each: the ratios hold per core.
#include "ratio_reporter.h"
#include "text_desktop.h"

#include "core/document/rect_item.h"
#include "core/imaging/act_palette.h"
#include "core/imaging/packed_image.h"
#include "core/util/deflate_compressor.h"
#include "export/export_images.h"
#include "platform/geom.h"
#include "swf/video/screen_scene.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kBlock = 32;
// Frames per recording: the repeating ones show their stretch of 100 frames
// (the desktop's window comes back at its end) and part of the next.
constexpr int kNewFrames = 40, kRepeatingFrames = 120;

using Blocks = std::vector<std::vector<uint8_t>>;

struct BlockSets {
    Blocks image;
    Blocks video;
};

// The changed box of two frames; the whole frame when there is no previous.
kv::Rect changedBox(const std::vector<uint8_t>* previous, const std::vector<uint8_t>& frame)
{
    if (!previous)
        return { 0, 0, kWidth, kHeight };
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t at = (size_t(y) * kWidth + size_t(x)) * 3;
            if (std::memcmp(&frame[at], &(*previous)[at], 3) != 0) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = y + 1;
            }
        }
    return right > left ? kv::Rect { left, top, right, bottom } : kv::Rect {};
}

enum class Scene { MadeUp, Text, Terminal };
constexpr Scene kScenes[] = { Scene::MadeUp, Scene::Text, Scene::Terminal };

// Orders recorded blocks by size, then bytes. The vector's own ordering
// trips GCC 12's -Wstringop-overread on the memcmp it inlines in an
// optimised build (a bound it cannot see is never more than a size).
struct BlockOrder {
    bool operator()(const kv::PackedImage& a, const kv::PackedImage& b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
    }
};

BlockSets cutBlocks(Scene scene)
{
    BlockSets sets;
    kvtest::ScreenCanvas canvas(kWidth, kHeight);
    std::vector<uint8_t> previous;
    std::set<kv::PackedImage, BlockOrder> seen;
    const int frames = scene == Scene::Terminal ? kNewFrames : kRepeatingFrames;
    for (int n = 0; n < frames; ++n) {
        if (scene == Scene::Text)
            kvbench::desktopTextFrame(canvas, n);
        else if (scene == Scene::Terminal)
            kvbench::desktopTerminalFrame(canvas, n);
        else
            kvtest::desktopFrame(canvas, n);
        const std::vector<uint8_t>* before = n ? &previous : nullptr;
        if (const kv::Rect box = changedBox(before, canvas.pixels); !box.isEmpty()) {
            // Recorded as the capture stores it; its export form unpacked
            // again gives the bytes the pass compresses (JPEG blocks aside).
            kv::SurfacePtr block = kvtest::pictureOf(canvas, box.left, box.top, box.width(), box.height());
            const kv::PackedImage recorded = kv::lossless_encode(*block, kv::PACK_LZO);
            if (recorded.empty())
                std::abort();
            if (seen.insert(recorded).second) {
                const std::optional<kv::CachedBlock> form
                    = kv::ExportBlockForm(recorded, kv::EXPORT_QUALITY_HIGH, kv::builtin_palette_windows());
                if (!form)
                    std::abort();
                if (form->kind == kv::BLOCK_PACKED) {
                    const kv::SurfacePtr input = kv::lossless_decode(form->data);
                    if (!input)
                        std::abort();
                    sets.image.emplace_back(input->data().begin(), input->data().end());
                }
            }
        }
        for (int y0 = 0; y0 < kHeight; y0 += kBlock) {
            const int h = std::min(kBlock, kHeight - y0), top = kHeight - y0 - h;
            for (int x = 0; x < kWidth; x += kBlock) {
                const size_t offset = size_t(x) * 3, length = size_t(std::min(kBlock, kWidth - x)) * 3;
                bool changed = !before;
                for (int j = top; j < top + h && !changed; ++j)
                    changed = std::memcmp(&canvas.pixels[size_t(j) * kWidth * 3 + offset],
                                  &previous[size_t(j) * kWidth * 3 + offset], length)
                        != 0;
                if (!changed)
                    continue;
                std::vector<uint8_t> pixels;
                for (int j = top + h - 1; j >= top; --j) {
                    const uint8_t* row = &canvas.pixels[size_t(j) * kWidth * 3 + offset];
                    pixels.insert(pixels.end(), row, row + length);
                }
                sets.video.push_back(std::move(pixels));
            }
        }
        previous = canvas.pixels;
    }
    return sets;
}

const BlockSets& blocks(Scene scene)
{
    static std::map<Scene, BlockSets> sets;
    if (!sets.count(scene))
        sets[scene] = cutBlocks(scene);
    return sets[scene];
}

// A compressor under test: zlib (through compress2, as the export calls it,
// unless tuned) or libdeflate, at a level. A tuned zlib keeps level 9's
// good, lazy and nice lengths (32, 258, 258) and searches at most `chain`
// links of a hash chain (level 9: 4096), with the memory level `memLevel`
// (compress2: 8).
struct Compressor {
    bool libdeflate;
    int level;
    int chain = 0; // 0: the level's own
    int memLevel = 8;
};

// The baseline: what the export uses.
constexpr Compressor kZlib9 { false, 9 };

// The total compressed size of the blocks.
size_t compressAll(const Blocks& all, Compressor compressor, std::vector<uint8_t>& out)
{
    size_t total = 0;
    if (!compressor.libdeflate && (compressor.chain || compressor.memLevel != 8)) {
        for (const auto& in : all) {
            z_stream z {};
            if (deflateInit2(&z, compressor.level, Z_DEFLATED, 15, compressor.memLevel, Z_DEFAULT_STRATEGY)
                != Z_OK)
                return 0;
            out.resize(std::max<size_t>(out.size(), deflateBound(&z, uLong(in.size()))));
            if (compressor.chain)
                deflateTune(&z, 32, 258, 258, compressor.chain);
            z.next_in = const_cast<Bytef*>(in.data());
            z.avail_in = uInt(in.size());
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
            total += z.total_out;
            deflateEnd(&z);
            if (!done)
                return 0;
        }
        return total;
    }
    if (!compressor.libdeflate) {
        for (const auto& in : all) {
            uLongf length = compressBound(uLong(in.size()));
            out.resize(std::max<size_t>(out.size(), length));
            if (compress2(out.data(), &length, in.data(), uLong(in.size()), compressor.level) != Z_OK)
                return 0;
            total += length;
        }
        return total;
    }
    kv::DeflateCompressor deflater(compressor.level);
    if (!deflater.ok())
        return 0;
    for (const auto& in : all) {
        out.resize(std::max(out.size(), deflater.ZlibBound(in.size())));
        const size_t length = deflater.Zlib(in, out);
        if (length == 0)
            return 0;
        total += length;
    }
    return total;
}

std::map<std::string, size_t> g_sizes;

// zlib's own lower levels and shorter chains show what its speed costs in
// size; libdeflate's levels whether another deflate does better.
const Compressor kCompressors[]
    = { kZlib9, { false, 6 }, { false, 8 }, { false, 9, 1024 }, { false, 9, 256 }, { false, 9, 0, 9 },
          { true, 6 }, { true, 7 }, { true, 8 }, { true, 9 }, { true, 10 }, { true, 11 }, { true, 12 } };

std::string compressorName(Compressor c)
{
    std::string name = (c.libdeflate ? "libdeflate" : "zlib") + std::to_string(c.level);
    if (c.chain)
        name += "_chain" + std::to_string(c.chain);
    if (c.memLevel != 8)
        name += "_mem" + std::to_string(c.memLevel);
    return name;
}

bool isBaseline(Compressor c)
{
    return !c.libdeflate && c.level == kZlib9.level && !c.chain && c.memLevel == 8;
}

std::string caseName(Scene scene, bool video, Compressor c)
{
    const char* set = scene == Scene::Text ? "text/" : scene == Scene::Terminal ? "terminal/" : "made_up/";
    return std::string("Deflate/") + set + (video ? "video/" : "image/") + compressorName(c);
}

void Compress(benchmark::State& state, Scene scene, bool video, Compressor compressor)
{
    const BlockSets& sets = blocks(scene);
    const Blocks& all = video ? sets.video : sets.image;
    std::vector<uint8_t> out;
    size_t size = 0;
    for (auto _ : state) {
        size = compressAll(all, compressor, out);
        if (size == 0)
            return state.SkipWithError("the compressor failed");
    }
    size_t raw = 0;
    for (const auto& block : all)
        raw += block.size();
    state.counters["packed_bytes"] = double(size);
    state.counters["packed_%"] = 100.0 * double(size) / double(raw);
    g_sizes[caseName(scene, video, compressor)] = size;
}

struct SizeRatios {
    ~SizeRatios()
    {
        for (Scene scene : kScenes)
            for (bool video : { false, true })
                for (Compressor c : kCompressors) {
                    const std::string subject = caseName(scene, video, c),
                                      baseline = caseName(scene, video, kZlib9);
                    if (!isBaseline(c) && g_sizes.count(subject) && g_sizes[baseline])
                        std::printf("size ratio %s / %s = %.4f\n", subject.c_str(), baseline.c_str(),
                            double(g_sizes[subject]) / double(g_sizes[baseline]));
                }
    }
} sizeRatios;

const bool registered = [] {
    for (Scene scene : kScenes)
        for (bool video : { false, true })
            for (Compressor c : kCompressors) {
                benchmark::RegisterBenchmark(caseName(scene, video, c).c_str(),
                    [=](benchmark::State& state) { Compress(state, scene, video, c); })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2)
                    ->UseRealTime();
                if (!isBaseline(c))
                    kvbench::compare(caseName(scene, video, c) + "/iterations:2/real_time",
                        caseName(scene, video, kZlib9) + "/iterations:2/real_time");
            }
    return true;
}();

} // namespace

KV_BENCHMARK_MAIN()
