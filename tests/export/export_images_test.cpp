#include "export/export_images.h"

#include "core/imaging/color_reduce.h"
#include "core/imaging/jpeg_decode.h"
#include "core/util/swf_callback.h"
#include "export_test_project.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <string>
#include <thread>
#include <unordered_set>

namespace kv {
namespace {

using kvtest::BlockPaint;
using kvtest::SyntheticProject;

struct RecordingProgress : swf_callback {
    void SetTitle(const std::string&) override { }
    void SetFormat(const char*) override { }
    void SetRange(int total) override { range = total; }
    void SetPos(int position) override
    {
        std::lock_guard g(lock);
        positions.push_back(position);
        if (cancelAfter >= 0 && int(positions.size()) >= cancelAfter)
            cancelled = true;
    }
    void Done() override { ++done; }
    bool IsCancelled() const override { return cancelled; }

    std::mutex lock;
    int range = -1, done = 0, cancelAfter = -1;
    std::atomic<bool> cancelled = false;
    std::vector<int> positions;
};

// Runs out of memory on every thread but the one that made it.
struct FailingProgress : RecordingProgress {
    bool IsCancelled() const override
    {
        if (std::this_thread::get_id() != owner)
            throw std::bad_alloc();
        return false;
    }
    std::thread::id owner = std::this_thread::get_id();
};

SurfacePtr decodedPixels(const rect_item& f, int b)
{
    return f.kinds[size_t(b)] == BLOCK_JPEG ? jpeg_decode(f.data[size_t(b)])
                                            : lossless_decode(f.data[size_t(b)]);
}

// The 0x00RRGGBB colour of a pixel of a decoded block (8-bit through its
// palette, 24- and 32-bit through the masks the export uses).
uint32_t rgbAt(const Surface& s, int x, int y)
{
    const uint8_t* p = s.row(y) + x * s.bytesPerPixel();
    if (s.depth() == 8) {
        const uint8_t* e = s.palette() + p[0] * s.paletteEntrySize();
        return uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
    }
    if (s.depth() == 32) // alpha, red, green, blue bytes
        return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(PrepareExportBlock, GivesEachBlockTheFormOfTheQuality)
{
    kvtest::ScopedTestObjects objects;
    act_palette_select("windows");
    const auto few = kvtest::paletteColours();
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 1000; ++i)
        many.push_back((i * 2654435761u) >> 8);
    struct Case {
        const char* name;
        int code;
        BlockPaint paint;
        const std::vector<uint32_t>& colours;
        uint8_t kind, depth; // expected (depth 0: JPEG)
    } cases[] = {
        // Painted in cells of 4 x 4 pixels: 640 cells, most of them of their own colour.
        { "busy block, high quality", EXPORT_QUALITY_HIGH, { { 0, 0, 128, 80 }, 3 }, many, BLOCK_PACKED, 32 },
        // 256 colours or fewer keep their exact values in a table of their own.
        { "busy block of few colours, high", EXPORT_QUALITY_HIGH, { { 0, 0, 64, 40 }, 3 }, few, BLOCK_PACKED,
            8 },
        { "busy block, low quality", EXPORT_QUALITY_LOW, { { 0, 0, 64, 40 }, 3 }, few, BLOCK_PACKED, 8 },
        { "tiny uniform block, high", EXPORT_QUALITY_HIGH, { { 0, 0, 6, 6 }, 0 }, few, BLOCK_JPEG, 0 },
        // The 256-entry colour table alone keeps an 8-bit block above the limit.
        { "tiny uniform block, low", EXPORT_QUALITY_LOW, { { 0, 0, 6, 6 }, 0 }, few, BLOCK_PACKED, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& colours = c.colours;
        SyntheticProject p(128, 80, colours);
        p.addFrame({ 0, { c.paint } });
        rect_item& f = *p.doc->frames[0];
        EXPECT_TRUE(PrepareExportBlock(f, 0, c.code, builtin_palette_windows()));
        ASSERT_EQ(f.kinds[0], c.kind);
        if (c.kind == BLOCK_PACKED) {
            EXPECT_EQ(record_is_export_ready(f.data[0], c.code), 1);
            EXPECT_GT(f.data[0].size(), kSmallLosslessLimit);
            EXPECT_EQ(PackedImageHeader::read(f.data[0])->depth, c.depth);
            // libdeflate's stronger search for a byte per pixel, zlib's
            // shorter one for full colour.
            EXPECT_EQ(
                PackedImageHeader::read(f.data[0])->method, c.depth == 8 ? PACK_DEFLATE : PACK_ZLIB_SHORT);
        }
        // The colours survive exactly: every colour is a palette colour.
        SurfacePtr s = decodedPixels(f, 0);
        ASSERT_TRUE(s);
        for (int y = 0; y < s->height(); y += 3)
            for (int x = 0; x < s->width(); x += 3) {
                const uint32_t want = kvtest::paintAt(c.paint, colours, x, y);
                const uint32_t got = rgbAt(*s, x, y);
                if (c.kind == BLOCK_PACKED)
                    ASSERT_EQ(got, want) << x << "," << y;
                else
                    for (int ch = 0; ch < 24; ch += 8)
                        ASSERT_NEAR(int((got >> ch) & 255), int((want >> ch) & 255), 3);
            }
        // A second pass finds the block ready and leaves it.
        const auto bytes = f.data[0];
        EXPECT_FALSE(PrepareExportBlock(f, 0, c.code, builtin_palette_windows()));
        EXPECT_EQ(f.data[0], bytes);
    }
}

// The low quality maps to the palette it is given, whatever the program's
// current palette holds.
TEST(PrepareExportBlock, TheLowQualityUsesTheGivenPalette)
{
    act_palette_select("windows");
    ActPalette grey {};
    for (int i = 0; i < 256; ++i)
        grey[size_t(i) * 3] = grey[size_t(i) * 3 + 1] = grey[size_t(i) * 3 + 2] = uint8_t(i);
    SyntheticProject p(64, 40, kvtest::paletteColours());
    p.addFrame({ 0, { { { 0, 0, 64, 40 }, 3 } } });
    rect_item& f = *p.doc->frames[0];
    ASSERT_TRUE(PrepareExportBlock(f, 0, EXPORT_QUALITY_LOW, grey));
    SurfacePtr s = lossless_decode(f.data[0]);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->depth(), 8);
    EXPECT_TRUE(std::equal(grey.begin(), grey.end(), s->palette()));
    for (int y = 0; y < s->height(); y += 5)
        for (int x = 0; x < s->width(); x += 5) {
            const uint32_t rgb = rgbAt(*s, x, y);
            ASSERT_TRUE((rgb >> 16) == (rgb & 255) && ((rgb >> 8) & 255) == (rgb & 255)) << x << "," << y;
        }
    EXPECT_EQ(act_palette_current(), builtin_palette_windows());
}

TEST(PrepareExportBlock, LeavesBlocksItCannotDecode)
{
    SyntheticProject p(16, 16, { 0x123456 });
    p.addFrame({ 0, { { { 0, 0, 16, 16 }, 0 } } });
    rect_item& f = *p.doc->frames[0];
    f.data[0].resize(40); // the packed stream cut short
    const auto bytes = f.data[0];
    EXPECT_FALSE(PrepareExportBlock(f, 0, EXPORT_QUALITY_HIGH, builtin_palette_windows()));
    EXPECT_EQ(f.data[0], bytes);
    EXPECT_EQ(f.kinds[0], BLOCK_PACKED);
}

TEST(PrepareExportImages, SharesTheFramesOutAndGivesTheSameBlocksAsOneThread)
{
    kvtest::ScopedTestObjects objects;
    auto run = [](unsigned threads, RecordingProgress& progress) {
        auto p = std::make_unique<SyntheticProject>(160, 120, kvtest::paletteColours());
        p->addRandomFrames(40, 7);
        EXPECT_TRUE(PrepareExportImages(
            *p->doc, EXPORT_QUALITY_HIGH, builtin_palette_windows(), &progress, false, threads));
        return p;
    };
    RecordingProgress one, many;
    auto serial = run(1, one);
    auto parallel = run(4, many);
    for (size_t i = 0; i < serial->doc->frames.size(); ++i)
        for (int b = 0; b < serial->doc->frames[i]->count; ++b) {
            EXPECT_EQ(serial->doc->frames[i]->kinds[size_t(b)], parallel->doc->frames[i]->kinds[size_t(b)]);
            EXPECT_EQ(serial->doc->frames[i]->data[size_t(b)], parallel->doc->frames[i]->data[size_t(b)]);
        }
    for (RecordingProgress* progress : { &one, &many }) {
        EXPECT_EQ(progress->range, 40);
        std::vector<int> want(40);
        std::iota(want.begin(), want.end(), 0);
        EXPECT_EQ(progress->positions, want);
        EXPECT_EQ(progress->done, 1);
    }
}

TEST(PrepareExportImages, VideoExportsLeaveTheBlocksAndStillCountTheFrames)
{
    kvtest::ScopedTestObjects objects;
    SyntheticProject p(64, 48, kvtest::paletteColours());
    p.addRandomFrames(5, 3);
    const auto before = p.doc->clone();
    RecordingProgress progress;
    EXPECT_TRUE(PrepareExportImages(*p.doc, EXPORT_QUALITY_LOW, builtin_palette_windows(), &progress, true));
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(p.doc->frames[i]->data, before->frames[i]->data);
    EXPECT_EQ(progress.range, 5);
    EXPECT_EQ(progress.positions.size(), 5u);
    EXPECT_EQ(progress.done, 1);
}

TEST(PrepareExportImages, ACancelStopsThePassWithEveryBlockWholeEitherWay)
{
    kvtest::ScopedTestObjects objects;
    SyntheticProject p(160, 120, kvtest::paletteColours());
    p.addRandomFrames(60, 11);
    const auto before = p.doc->clone();
    RecordingProgress progress;
    progress.cancelAfter = 10;
    EXPECT_FALSE(
        PrepareExportImages(*p.doc, EXPORT_QUALITY_HIGH, builtin_palette_windows(), &progress, false, 3));
    EXPECT_EQ(progress.done, 0);
    EXPECT_LT(progress.positions.size(), 60u);
    size_t untouched = 0;
    for (size_t i = 0; i < 60; ++i)
        for (int b = 0; b < p.doc->frames[i]->count; ++b) {
            const auto& data = p.doc->frames[i]->data[size_t(b)];
            if (data == before->frames[i]->data[size_t(b)]) {
                ++untouched;
                continue;
            }
            EXPECT_TRUE(decodedPixels(*p.doc->frames[i], b)) << "frame " << i << " block " << b;
        }
    EXPECT_GT(untouched, 0u);
}

// A failure on one of the pass's threads reaches the caller, once every
// thread has ended, instead of ending the program.
TEST(PrepareExportImages, AFailureOnAWorkerThreadReachesTheCaller)
{
    kvtest::ScopedTestObjects objects;
    SyntheticProject p(160, 120, kvtest::paletteColours());
    p.addRandomFrames(60, 11);
    FailingProgress progress;
    EXPECT_THROW(
        PrepareExportImages(*p.doc, EXPORT_QUALITY_HIGH, builtin_palette_windows(), &progress, false, 4),
        std::bad_alloc);
    EXPECT_EQ(progress.done, 0);
}

// A recording that repeats itself: random frames, then a caret that blinks
// (two pictures in turn) and a window that comes back at another place.
std::unique_ptr<SyntheticProject> repeatingProject()
{
    auto p = std::make_unique<SyntheticProject>(160, 120, kvtest::paletteColours());
    p->addRandomFrames(12, 5);
    for (int n = 0; n < 12; ++n) {
        const uint32_t time = uint32_t(12 + n) * 100;
        const uint32_t seed = n % 2 ? 70 : 71;
        const int x = n < 10 ? 20 : 60; // the same window, moved
        p->addFrame(
            { time, { { kv::Rect::fromSize(x, 30, 40, 32), seed }, { kv::Rect::fromSize(4, 4, 6, 6), 0 } } });
    }
    return p;
}

// The distinct block records of a project.
size_t distinctRecords(const glimpser& doc)
{
    std::unordered_set<std::string> records;
    for (const auto& f : doc.frames)
        for (int b = 0; b < f->count; ++b) {
            const std::vector<uint8_t>& bytes = f->data[size_t(b)];
            records.emplace(bytes.begin(), bytes.end());
        }
    return records.size();
}

void expectSameBlocks(const glimpser& want, const glimpser& got)
{
    ASSERT_EQ(want.frames.size(), got.frames.size());
    for (size_t i = 0; i < want.frames.size(); ++i)
        for (int b = 0; b < want.frames[i]->count; ++b) {
            EXPECT_EQ(want.frames[i]->kinds[size_t(b)], got.frames[i]->kinds[size_t(b)]) << i << "/" << b;
            EXPECT_EQ(want.frames[i]->data[size_t(b)], got.frames[i]->data[size_t(b)]) << i << "/" << b;
        }
}

// Rewrites the cache's entries in the folder with damage (which leaves the
// payload of a kind as it is by returning false), the header's length and
// hash made to match unless `hashAsStored`; the number damaged.
size_t damageEntries(const std::filesystem::path& folder,
    const std::function<bool(uint8_t kind, std::vector<uint8_t>& payload)>& damage, bool hashAsStored)
{
    constexpr size_t kHeader = 84;
    size_t damaged = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file() || e.path().filename().string().starts_with("."))
            continue;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(e.path(), bytes));
        std::vector<uint8_t> payload(bytes.begin() + kHeader, bytes.end());
        if (!damage(bytes[44], payload))
            continue;
        bytes.resize(kHeader);
        if (!hashAsStored) {
            for (int i = 0; i < 4; ++i)
                bytes[48 + i] = uint8_t(payload.size() >> (8 * i));
            const BlockKey hash = BlockCache::Hash(payload);
            std::copy(hash.begin(), hash.end(), bytes.begin() + 52);
        }
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        EXPECT_TRUE(WriteFileAtomically(e.path(), { bytes }).ok);
        ++damaged;
    }
    return damaged;
}

// Each distinct block is compressed once per pass; the next export takes
// them all from the cache; entries damaged in between, or rewritten with a
// hash that matches, are made again. Every pass gives the blocks an
// uncached pass gives.
TEST(PrepareExportImages, RepeatedBlocksAreMadeOnceAndTheCacheServesTheNextExport)
{
    kvtest::ScopedTestObjects objects;
    kvtest::TempDir dir;
    const auto source = repeatingProject();
    const size_t distinct = distinctRecords(*source->doc);
    const auto plain = source->doc->clone();
    ASSERT_TRUE(
        PrepareExportImages(*plain, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false, 4));

    auto pass = [&](uint64_t wantStores) {
        BlockCache cache(dir.path());
        const auto copy = source->doc->clone();
        EXPECT_TRUE(PrepareExportImages(
            *copy, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false, 4, &cache));
        EXPECT_EQ(cache.Stores(), wantStores);
        expectSameBlocks(*plain, *copy);
    };
    {
        SCOPED_TRACE("first export");
        pass(distinct);
    }
    {
        SCOPED_TRACE("second export");
        pass(0);
    }
    // Offsets in a packed form: 4 its unpacked size, 12 its height, 28 its
    // stream, then 4 spare bytes.
    const auto packed = [](uint8_t kind) { return kind == BLOCK_PACKED; };
    struct Case {
        const char* name;
        std::function<bool(uint8_t, std::vector<uint8_t>&)> damage;
        bool hashAsStored = false;
    } cases[] = {
        { "a byte altered", [](uint8_t, auto& p) { return p.back() ^= 0x55, true; }, true },
        { "a stream byte altered",
            [&](uint8_t kind, auto& p) {
                return packed(kind) && (p[28 + (p.size() - 32) / 2] ^= 0x10, true);
            } },
        { "the stream cut short",
            [&](uint8_t kind, auto& p) {
                if (packed(kind))
                    p.erase(p.end() - 14, p.end() - 4); // the spare bytes stay
                else
                    p.resize(p.size() - 10);
                return true;
            } },
        { "a larger picture claimed",
            [&](uint8_t kind, auto& p) {
                if (!packed(kind))
                    return false;
                const uint32_t stride = uint32_t(p[14] | p[15] << 8);
                const uint32_t size = uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24) + stride;
                for (int i = 0; i < 4; ++i)
                    p[4 + i] = uint8_t(size >> (8 * i));
                return ++p[12], true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t damaged = damageEntries(dir.path(), c.damage, c.hashAsStored);
        ASSERT_GT(damaged, 0u);
        pass(damaged);
    }
    // Another quality is another key.
    BlockCache cache(dir.path());
    const auto low = source->doc->clone();
    ASSERT_TRUE(
        PrepareExportImages(*low, EXPORT_QUALITY_LOW, builtin_palette_windows(), nullptr, false, 2, &cache));
    EXPECT_EQ(cache.Stores(), distinct);
}

// Two exports at once (each with its own view of the folder, as two
// programs would have) share the cache without damage.
TEST(PrepareExportImages, TwoExportsAtOnceShareTheCache)
{
    kvtest::ScopedTestObjects objects;
    kvtest::TempDir dir;
    const auto source = repeatingProject();
    const auto plain = source->doc->clone();
    ASSERT_TRUE(
        PrepareExportImages(*plain, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false, 2));
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<glimpser>> copies;
        for (int i = 0; i < 2; ++i)
            copies.push_back(source->doc->clone());
        {
            std::vector<std::jthread> exports;
            for (auto& copy : copies)
                exports.emplace_back([&dir, &copy] {
                    BlockCache cache(dir.path());
                    EXPECT_TRUE(PrepareExportImages(
                        *copy, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false, 3, &cache));
                });
        }
        for (const auto& copy : copies)
            expectSameBlocks(*plain, *copy);
    }
    BlockCache cache(dir.path());
    const auto last = source->doc->clone();
    ASSERT_TRUE(PrepareExportImages(
        *last, EXPORT_QUALITY_HIGH, builtin_palette_windows(), nullptr, false, 2, &cache));
    EXPECT_EQ(cache.Stores(), 0u);
    expectSameBlocks(*plain, *last);
}

TEST(CropPackedBlock, CutsThePartInsideTheRectangle)
{
    SyntheticProject p(40, 30, kvtest::paletteColours());
    const BlockPaint paint { { 0, 0, 40, 30 }, 5 };
    p.addFrame({ 0, { paint } });
    const Rect bounds { 100, 50, 140, 80 }; // where the block lies
    const auto& packed = p.doc->frames[0]->data[0];
    struct Case {
        Rect rect;
        bool part;
    } cases[] = {
        { { 110, 60, 130, 75 }, true }, { { 100, 50, 140, 80 }, true }, { { 139, 79, 140, 80 }, true },
        { { 120, 60, 120, 70 }, false }, // empty
        { { 90, 60, 110, 70 }, false }, // reaches outside
    };
    for (const Case& c : cases) {
        PackedImage part = CropPackedBlock(c.rect, bounds, packed);
        ASSERT_EQ(!part.empty(), c.part) << c.rect.left << "," << c.rect.top;
        if (!c.part)
            continue;
        EXPECT_EQ(PackedImageHeader::read(part)->method, PACK_ZLIB);
        SurfacePtr s = lossless_decode(part);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->width(), c.rect.width());
        ASSERT_EQ(s->height(), c.rect.height());
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x)
                ASSERT_EQ(rgbAt(*s, x, y),
                    kvtest::paintAt(
                        paint, p.colours, c.rect.left - bounds.left + x, c.rect.top - bounds.top + y));
    }
    EXPECT_TRUE(CropPackedBlock({ 110, 60, 130, 75 }, bounds, std::span(packed).first(40)).empty());
}

// Cached forms are taken for the forms the export would make, so a change
// of what the export makes of the same blocks must move the cache's version.
// The hash of the forms of a fixed set of blocks is pinned to the version:
// when the forms change, this fails until the version moves and the new
// hash is pinned beside it.
TEST(ExportBlockForm, TheFormsOfFixedBlocksArePinnedToTheCacheVersion)
{
    const std::map<uint32_t, std::string> formsOfVersion = {
        { 1, "279eae3b1101a20a548a8afdb6c5615f7fa9bee5e14219cce91adecfb6f12a48" },
        { 2, "1b1331ace058d96f7a560bc50376921d62d95639d99501e09268dd3c288461b4" },
        { 3, "e12030ca2db21c3040f4e9ea371a9401125a369d05937041ea5493a53e6193b8" },
        { 4, "4dc4842ba652457cf88c59e7fc8495e3475f5201ca72fc8f304a12ae629bf3fc" },
        { 5, "157d79a837b271e7481df31e30c0a35081ff26f7e15ba07f9b3ea814a6a972aa" },
    };
    act_palette_select("windows");
    struct Block {
        int width, height;
        uint32_t seed; // 0: one colour
    } blocks[] = { { 64, 40, 3 }, { 300, 120, 11 }, { 6, 6, 0 }, { 17, 301, 5 }, { 640, 8, 0 } };
    std::vector<uint8_t> forms;
    for (const Block& b : blocks) {
        SurfacePtr s = surface_alloc(b.width, b.height, 24, 0xFF0000, 0xFF00, 0xFF);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                // Text-like strokes over a soft gradient.
                const uint32_t h
                    = (uint32_t(x / 3) * 7919u + uint32_t(y / 2) * 104729u) ^ (b.seed * 2654435761u);
                const bool ink = b.seed && h % 7 == 0;
                uint8_t* px = s->row(y) + x * 3;
                px[0] = ink ? 20 : uint8_t(200 + x % 40);
                px[1] = ink ? 20 : uint8_t(180 + y % 50);
                px[2] = ink ? uint8_t(h) : 230;
            }
        const PackedImage record = lossless_encode(*s, PACK_LZO);
        for (int code : { EXPORT_QUALITY_HIGH, EXPORT_QUALITY_LOW }) {
            const auto form = ExportBlockForm(record, code, builtin_palette_windows());
            ASSERT_TRUE(form);
            forms.push_back(form->kind);
            forms.insert(forms.end(), form->data.begin(), form->data.end());
        }
    }
    std::string hash;
    for (uint8_t byte : BlockCache::Hash(forms))
        hash += "0123456789abcdef"[byte >> 4], hash += "0123456789abcdef"[byte & 15];
    const auto pinned = formsOfVersion.find(BlockCache::kVersion);
    ASSERT_NE(pinned, formsOfVersion.end())
        << "pin the forms of version " << BlockCache::kVersion << ": " << hash;
    EXPECT_EQ(hash, pinned->second) << "the export's forms changed: move BlockCache::kVersion and pin "
                                    << hash;
}

} // namespace
} // namespace kv
