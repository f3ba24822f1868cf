// The pointer metadata of a screen stream, read from bytes another process
// writes: nothing outside the region is read, whatever its fields say and
// however they change while they are read.
#include "platform/wayland/stream_pointer_meta.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kMetaSide = 8;
constexpr size_t kMetaSize = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + kMetaSide * kMetaSide * 4;

// A pointer at (10, 20) with an 8 × 8 BGRA bitmap right after its fields.
void writeMeta(uint8_t* region)
{
    auto* cursor = reinterpret_cast<spa_meta_cursor*>(region);
    *cursor = {};
    cursor->id = 1;
    cursor->position = { 10, 20 };
    cursor->hotspot = { 1, 2 };
    cursor->bitmap_offset = sizeof(spa_meta_cursor);
    auto* bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap);
    bitmap->format = SPA_VIDEO_FORMAT_BGRA;
    bitmap->size = { kMetaSide, kMetaSide };
    bitmap->stride = kMetaSide * 4;
    bitmap->offset = sizeof(spa_meta_bitmap);
    auto* pixels = SPA_PTROFF(bitmap, bitmap->offset, uint32_t);
    for (uint32_t i = 0; i < kMetaSide * kMetaSide; ++i)
        pixels[i] = 0xFF102030;
}

spa_meta_cursor& cursorOf(uint8_t* region)
{
    return *reinterpret_cast<spa_meta_cursor*>(region);
}
spa_meta_bitmap& bitmapOf(uint8_t* region)
{
    return *reinterpret_cast<spa_meta_bitmap*>(region + sizeof(spa_meta_cursor));
}

// Each field out of its bounds: the pointer is still there, its picture
// is refused (read in a region of exactly its size, so that a read past it
// is an error of the address checker).
TEST(StreamPointerMeta, ABitmapOutsideItsRegionIsRefused)
{
    const struct {
        const char* name;
        void (*spoil)(uint8_t* region);
    } cases[] = {
        { "bitmap past the region", [](uint8_t* r) { cursorOf(r).bitmap_offset = kMetaSize; } },
        { "bitmap header across the end", [](uint8_t* r) { cursorOf(r).bitmap_offset = kMetaSize - 8; } },
        { "bitmap inside the pointer's fields", [](uint8_t* r) { cursorOf(r).bitmap_offset = 4; } },
        { "bitmap not aligned", [](uint8_t* r) { cursorOf(r).bitmap_offset = sizeof(spa_meta_cursor) + 2; } },
        { "pixels past the region", [](uint8_t* r) { bitmapOf(r).offset = sizeof(spa_meta_bitmap) + 4; } },
        { "pixels inside the header", [](uint8_t* r) { bitmapOf(r).offset = 4; } },
        { "pixels far away", [](uint8_t* r) { bitmapOf(r).offset = 0xFFFFFFF0u; } },
        { "rows too far apart", [](uint8_t* r) { bitmapOf(r).stride = kMetaSide * 4 + 4; } },
        { "rows overlapping", [](uint8_t* r) { bitmapOf(r).stride = kMetaSide * 4 - 4; } },
        { "rows backwards", [](uint8_t* r) { bitmapOf(r).stride = -int32_t(kMetaSide * 4); } },
        { "taller than the region", [](uint8_t* r) { bitmapOf(r).size.height = kMetaSide + 1; } },
        { "huge",
            [](uint8_t* r) {
                bitmapOf(r).size = { 0xFFFFFFFFu, 0xFFFFFFFFu };
            } },
        { "unknown format", [](uint8_t* r) { bitmapOf(r).format = SPA_VIDEO_FORMAT_I420; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> words(kMetaSize / 4);
        auto* region = reinterpret_cast<uint8_t*>(words.data());
        writeMeta(region);
        c.spoil(region);
        const auto meta = kv::readStreamPointerMeta(region, kMetaSize);
        ASSERT_TRUE(meta);
        EXPECT_TRUE(meta->visible);
        EXPECT_EQ(meta->position, (kv::Point { 10, 20 }));
        EXPECT_FALSE(meta->argb);
    }
    // The same bytes unspoiled give the picture.
    std::vector<uint32_t> words(kMetaSize / 4);
    writeMeta(reinterpret_cast<uint8_t*>(words.data()));
    const auto meta = kv::readStreamPointerMeta(words.data(), kMetaSize);
    ASSERT_TRUE(meta && meta->argb);
    EXPECT_EQ(meta->size, (kv::Size { int(kMetaSide), int(kMetaSide) }));
    EXPECT_EQ(meta->argb->at(kMetaSide * kMetaSide - 1), 0xFF102030u);
}

// Another process keeps switching the fields between good values and values
// far out of bounds while they are read. Each read gives either the good
// picture or none; a field read again after its check would read past the
// region, which ends at a page nobody may read. (Whether a switch falls
// between two reads of a field is up to the machine: the test cannot pass
// because of a slow machine, only fail to see a fault on one.)
TEST(StreamPointerMeta, FieldsThatChangeWhileReadAreReadOnce)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Two pages: the region ends where the second, unreadable one starts; a
    // counter at the first page's start tells that the writer runs.
    auto* pages = static_cast<uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    uint8_t* region = pages + page - kMetaSize;
    writeMeta(region);
    auto* switches = new (pages) std::atomic<uint32_t> { 0 };

    const pid_t reader = getpid();
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The writer ends with the reader, even when a faulty read ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != reader)
            _exit(0);
        spa_meta_cursor& cursor = cursorOf(region);
        spa_meta_bitmap& bitmap = bitmapOf(region);
        auto* volatileCursor = reinterpret_cast<volatile uint32_t*>(&cursor.bitmap_offset);
        auto* volatileOffset = reinterpret_cast<volatile uint32_t*>(&bitmap.offset);
        auto* volatileStride = reinterpret_cast<volatile int32_t*>(&bitmap.stride);
        auto* volatileHeight = reinterpret_cast<volatile uint32_t*>(&bitmap.size.height);
        for (uint32_t i = 0;; ++i) {
            const bool bad = i & 1;
            *volatileCursor = bad ? 0x40000000u : uint32_t(sizeof(spa_meta_cursor));
            *volatileOffset = bad ? 0x40000000u : uint32_t(sizeof(spa_meta_bitmap));
            *volatileStride = bad ? 0x40000000 : int32_t(kMetaSide * 4);
            *volatileHeight = bad ? 1024u : kMetaSide;
            switches->fetch_add(1, std::memory_order_relaxed);
        }
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1); // only against a hang
    while (switches->load() < 1000 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    EXPECT_GE(switches->load(), 1000u) << "the writer did not start";

    int pictures = 0;
    for (int read = 0; read < 200000; ++read) {
        const auto meta = kv::readStreamPointerMeta(region, kMetaSize);
        ASSERT_TRUE(meta);
        if (!meta->argb)
            continue;
        ++pictures;
        ASSERT_EQ(meta->size, (kv::Size { int(kMetaSide), int(kMetaSide) })) << "after " << read << " reads";
        ASSERT_EQ(meta->argb->size(), size_t(kMetaSide * kMetaSide));
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    munmap(pages, 2 * page);
    RecordProperty("pictures", pictures);
}

} // namespace
