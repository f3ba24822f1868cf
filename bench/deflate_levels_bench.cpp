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
// Three recordings of 1920 x 1080 frames at 10 a second: terminal, a
// scrolling terminal that prints a new line every frame and a window moved
// every second, which never repeat (text_desktop.h's desktopTerminalImage),
// and two that do: made_up (swf/video/screen_scene.h's desktop) and text
// (text_desktop.h's document window, which packs like a recorded one). Two
// kinds of blocks from each:
// - image: what the export's image pass compresses, as it sends it. Each
//   frame goes through the capture's own steps on a 32-bit screen: the
//   change against the frame before split into at most two boxes
//   (FrameDiff), each widened as the capture widens it (blockArea) and
//   packed as it stores it (takeBlock). Each distinct block then takes its
//   export form (ExportBlockForm: an 8-bit block over a table of its own
//   colours when it has 256 or fewer, else the 32-bit alpha, red, green,
//   blue picture), and the form's table and rows are one input, as the pass
//   compresses each distinct block once. image8 and image32 are the two
//   forms' parts of image: the 8-bit blocks hold text on flat colours, where
//   libdeflate's stronger levels gain most; the 32-bit ones gradients and
//   pictures, where they gain little. One box around all of a frame's
//   change, as this benchmark cut the blocks before, puts a terminal's lines
//   and the moved window's sky into one 32-bit block and hides the gain.
// - video: the Screen Video encoder's changed 32 x 32 blocks, bottom row
//   first, every block of the first frame.
// One thread each, timed by its CPU time: the ratios hold per core, also on
// a busy machine.
#include "ratio_reporter.h"
#include "text_desktop.h"

#include "capture/capture_blocks.h"
#include "capture/frame_diff.h"
#include "core/document/rect_item.h"
#include "core/imaging/act_palette.h"
#include "core/imaging/packed_image.h"
#include "core/util/deflate_compressor.h"
#include "export/export_images.h"
#include "platform/geom.h"
#include "platform/pixel_buffer.h"
#include "platform/screen_format.h"
#include "swf/video/screen_scene.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kBlock = 32;
// Frames per recording: ten seconds of the one that never repeats; the
// repeating ones show their stretch of 100 frames (the desktop's window
// comes back at its end) and part of the next.
constexpr int kNewFrames = 100, kRepeatingFrames = 120;

// A block to compress; eightBit: an 8-bit export form.
struct Block {
    std::vector<uint8_t> bytes;
    bool eightBit = false;
};
using Blocks = std::vector<Block>;

struct BlockSets {
    Blocks image;
    Blocks video;
};

enum class Scene { MadeUp, Text, Terminal, TerminalColoured };
constexpr Scene kScenes[] = { Scene::MadeUp, Scene::Text, Scene::Terminal, Scene::TerminalColoured };

// The frame as a 32-bit screen shows it: blue, green, red, padding.
void toScreen(const kvtest::ScreenCanvas& canvas, kv::PixelBuffer& screen)
{
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* in = &canvas.pixels[size_t(y) * kWidth * 3];
        uint8_t* out = screen.scanLine(y);
        for (int x = 0; x < kWidth; ++x)
            std::memcpy(out + x * 4, in + x * 3, 3), out[x * 4 + 3] = 0;
    }
}

// The blocks the capture stores for a frame (every frame of the first).
std::vector<kv::PackedImage> recordedBlocks(
    kv::FrameDiff& diff, const kv::PixelBuffer& current, const kv::PixelBuffer* previous)
{
    static const kv::ScreenFormat format = [] {
        kv::ScreenFormat f;
        f.size = { kWidth, kHeight };
        return f;
    }();
    if (previous)
        diff.DiffFrames(current, *previous);
    else
        diff.setWholeChange();
    std::array<kv::Rect, kv::rect_item::kSlots> areas;
    std::copy(diff.rects().begin(), diff.rects().end(), areas.begin());
    const std::span<const kv::Rect> changed(areas.data(), size_t(diff.count()));
    kv::rect_item frame;
    std::vector<uint8_t> rows;
    std::vector<kv::PackedImage> blocks;
    for (int i = 0; i < diff.count(); ++i) {
        const kv::Rect area = kv::blockArea(current, changed, i, format, true);
        if (!kv::takeBlock(frame, i, current, area, format, true, rows) || frame.data[size_t(i)].empty())
            std::abort();
        blocks.push_back(std::move(frame.data[size_t(i)]));
    }
    return blocks;
}

BlockSets cutBlocks(Scene scene)
{
    BlockSets sets;
    kvtest::ScreenCanvas canvas(kWidth, kHeight);
    std::vector<uint8_t> previous;
    std::set<kv::BlockKey> seen; // the pass's own key of a distinct block
    kv::PixelBuffer screens[2] = { { { kWidth, kHeight }, 32, kv::RowOrder::TopDown },
        { { kWidth, kHeight }, 32, kv::RowOrder::TopDown } };
    kv::FrameDiff diff;
    diff.setupCapture({ 0, 0, kWidth, kHeight }, 0, kv::RowOrder::TopDown, kv::ScreenFormat {}.colourBits());
    const bool terminal = scene == Scene::Terminal || scene == Scene::TerminalColoured;
    const int frames = terminal ? kNewFrames : kRepeatingFrames;
    for (int n = 0; n < frames; ++n) {
        if (scene == Scene::Text)
            kvbench::desktopTextFrame(canvas, n);
        else if (terminal)
            kvbench::desktopTerminalFrame(canvas, n,
                scene == Scene::Terminal ? kvbench::TerminalText::Plain : kvbench::TerminalText::Coloured);
        else
            kvtest::desktopFrame(canvas, n);
        kv::PixelBuffer& screen = screens[n % 2];
        toScreen(canvas, screen);
        const bool first = n == 0;
        for (kv::PackedImage& recorded :
            recordedBlocks(diff, screen, first ? nullptr : &screens[(n + 1) % 2])) {
            const kv::ActPalette& palette = kv::builtin_palette_windows();
            if (!seen.insert(kv::ExportBlockKey(recorded, kv::EXPORT_QUALITY_HIGH, palette)).second)
                continue;
            const std::optional<kv::CachedBlock> form
                = kv::ExportBlockForm(recorded, kv::EXPORT_QUALITY_HIGH, palette);
            if (!form)
                std::abort();
            if (form->kind != kv::BLOCK_PACKED)
                continue; // a small block the movie carries as JPEG
            // The form unpacked again: the bytes the pass compressed.
            const kv::SurfacePtr input = kv::lossless_decode(form->data);
            if (!input)
                std::abort();
            sets.image.push_back({ { input->data().begin(), input->data().end() }, input->depth() == 8 });
        }
        for (int y0 = 0; y0 < kHeight; y0 += kBlock) {
            const int h = std::min(kBlock, kHeight - y0), top = kHeight - y0 - h;
            for (int x = 0; x < kWidth; x += kBlock) {
                const size_t offset = size_t(x) * 3, length = size_t(std::min(kBlock, kWidth - x)) * 3;
                bool changed = first;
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
                sets.video.push_back({ std::move(pixels) });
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

// The compressed sizes of blocks: of the 8-bit ones and of the others.
struct Sizes {
    size_t eightBit = 0, other = 0;
    size_t total() const { return eightBit + other; }
};

// One block's compressed size; 0 when the compressor failed. `deflater`:
// libdeflate's compressor at the level, when the compressor is libdeflate.
size_t compressOne(const std::vector<uint8_t>& in, Compressor compressor, kv::DeflateCompressor* deflater,
    std::vector<uint8_t>& out)
{
    if (deflater) {
        out.resize(std::max(out.size(), deflater->ZlibBound(in.size())));
        return deflater->Zlib(in, out);
    }
    if (!compressor.chain && compressor.memLevel == 8) {
        uLongf length = compressBound(uLong(in.size()));
        out.resize(std::max<size_t>(out.size(), length));
        return compress2(out.data(), &length, in.data(), uLong(in.size()), compressor.level) == Z_OK ? length
                                                                                                     : 0;
    }
    z_stream z {};
    if (deflateInit2(&z, compressor.level, Z_DEFLATED, 15, compressor.memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    out.resize(std::max<size_t>(out.size(), deflateBound(&z, uLong(in.size()))));
    if (compressor.chain)
        deflateTune(&z, 32, 258, 258, compressor.chain);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    const size_t length = z.total_out;
    deflateEnd(&z);
    return done ? length : 0;
}

// The compressed sizes of all blocks; none when the compressor failed.
std::optional<Sizes> compressAll(const Blocks& all, Compressor compressor, std::vector<uint8_t>& out)
{
    std::optional<kv::DeflateCompressor> deflater;
    if (compressor.libdeflate && !deflater.emplace(compressor.level).ok())
        return std::nullopt;
    Sizes sizes;
    for (const Block& block : all) {
        const size_t length = compressOne(block.bytes, compressor, deflater ? &*deflater : nullptr, out);
        if (length == 0)
            return std::nullopt;
        (block.eightBit ? sizes.eightBit : sizes.other) += length;
    }
    return sizes;
}

std::map<std::string, Sizes> g_sizes;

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
    const char* set = scene == Scene::Text ? "text/"
        : scene == Scene::Terminal         ? "terminal/"
        : scene == Scene::TerminalColoured ? "terminal_coloured/"
                                           : "made_up/";
    return std::string("Deflate/") + set + (video ? "video/" : "image/") + compressorName(c);
}

// The CPU time of this thread: the time a compressor takes, whatever else
// the machine runs.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void Compress(benchmark::State& state, Scene scene, bool video, Compressor compressor)
{
    const BlockSets& sets = blocks(scene);
    const Blocks& all = video ? sets.video : sets.image;
    std::vector<uint8_t> out;
    std::optional<Sizes> sizes;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        sizes = compressAll(all, compressor, out);
        state.SetIterationTime(threadCpuSeconds() - start);
        if (!sizes)
            return state.SkipWithError("the compressor failed");
    }
    size_t raw = 0, eightBit = 0;
    for (const Block& block : all)
        raw += block.bytes.size(), eightBit += block.eightBit;
    state.counters["blocks"] = double(all.size());
    state.counters["8bit_blocks"] = double(eightBit);
    state.counters["input_kB"] = double(raw) / 1000;
    state.counters["packed_%"] = 100.0 * double(sizes->total()) / double(raw);
    g_sizes[caseName(scene, video, compressor)] = *sizes;
}

struct SizeRatios {
    ~SizeRatios()
    {
        auto print = [](const std::string& subject, const std::string& baseline, size_t size, size_t base) {
            if (base)
                std::printf("size ratio %s / %s = %.4f\n", subject.c_str(), baseline.c_str(),
                    double(size) / double(base));
        };
        for (Scene scene : kScenes)
            for (bool video : { false, true })
                for (Compressor c : kCompressors) {
                    const std::string subject = caseName(scene, video, c),
                                      baseline = caseName(scene, video, kZlib9);
                    if (isBaseline(c) || !g_sizes.count(subject) || !g_sizes.count(baseline))
                        continue;
                    const Sizes of = g_sizes[subject], base = g_sizes[baseline];
                    print(subject, baseline, of.total(), base.total());
                    if (video)
                        continue;
                    // The two forms' parts, named image8 and image32.
                    auto part = [](std::string name, const char* form) {
                        return name.replace(name.find("/image/"), 7, std::string("/") + form + "/");
                    };
                    print(part(subject, "image8"), part(baseline, "image8"), of.eightBit, base.eightBit);
                    print(part(subject, "image32"), part(baseline, "image32"), of.other, base.other);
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
                    ->UseManualTime();
                if (!isBaseline(c))
                    kvbench::compare(caseName(scene, video, c) + "/iterations:2/manual_time",
                        caseName(scene, video, kZlib9) + "/iterations:2/manual_time");
            }
    return true;
}();

} // namespace

KV_BENCHMARK_MAIN()
