// What a PipeWire stream does with the buffers its producer adds, fills,
// takes back and adds again, driven callback by callback in PipeWire's
// place (PipeWireStreamDriver): a renegotiation reuses the buffers'
// addresses with new memory, and is no failure.
#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/pipewire_stream_driver.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBufferSide = 16;
constexpr size_t kBytes = size_t(kBufferSide) * kBufferSide * 4;
constexpr uint32_t kPointerSide = 4;
constexpr size_t kPointerMetaSize
    = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + kPointerSide * kPointerSide * 4;

kv::ScreenFormat bgrx()
{
    kv::ScreenFormat format;
    format.size = { kBufferSide, kBufferSide };
    format.bitsPerPixel = 32;
    format.redMask = 0xFF0000;
    format.greenMask = 0xFF00;
    format.blueMask = 0xFF;
    return format;
}

// A buffer as PipeWire hands one over: a picture in a memory file the
// stream can map, and room for pointer metadata.
class FakeBuffer {
public:
    FakeBuffer()
    {
        renew();
        m_meta.type = SPA_META_Cursor;
        m_meta.size = kPointerMetaSize;
        m_meta.data = m_pointer.data();
        m_buffer.n_metas = 1;
        m_buffer.metas = &m_meta;
        m_buffer.n_datas = 1;
        m_buffer.datas = &m_data;
        m_pw.buffer = &m_buffer;
    }
    ~FakeBuffer() { release(); }
    FakeBuffer(const FakeBuffer&) = delete;
    FakeBuffer& operator=(const FakeBuffer&) = delete;

    pw_buffer* get() { return &m_pw; }

    // New memory at the same address, as after a renegotiation.
    void renew()
    {
        release();
        m_fd = memfd_create("kv-test-buffer", MFD_CLOEXEC);
        ASSERT_GE(m_fd, 0);
        ASSERT_EQ(ftruncate(m_fd, kBytes), 0);
        m_pixels = static_cast<uint32_t*>(mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0));
        ASSERT_NE(m_pixels, MAP_FAILED);
        m_chunk = {};
        m_data = {};
        m_data.type = SPA_DATA_MemFd;
        m_data.fd = m_fd;
        m_data.maxsize = kBytes;
        m_data.data = m_pixels;
        m_data.chunk = &m_chunk;
    }

    // A picture of one colour; pointerSide > 0 adds a pointer bitmap of
    // that size and colour, 0 a pointer without one, -1 a hidden pointer.
    void paint(uint32_t colour, int pointerSide = -1, uint32_t pointerColour = 0)
    {
        std::fill(m_pixels, m_pixels + kBufferSide * kBufferSide, colour);
        m_chunk.offset = 0;
        m_chunk.size = kBytes;
        m_chunk.stride = kBufferSide * 4;
        m_pointer.fill(0);
        auto* cursor = reinterpret_cast<spa_meta_cursor*>(m_pointer.data());
        cursor->id = pointerSide < 0 ? 0 : 1;
        cursor->position = { 3, 4 };
        if (pointerSide <= 0)
            return;
        cursor->bitmap_offset = sizeof(spa_meta_cursor);
        auto* bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap);
        bitmap->format = SPA_VIDEO_FORMAT_BGRA;
        bitmap->size = { uint32_t(pointerSide), uint32_t(pointerSide) };
        bitmap->stride = pointerSide * 4;
        bitmap->offset = sizeof(spa_meta_bitmap);
        auto* pixels = SPA_PTROFF(bitmap, bitmap->offset, uint32_t);
        std::fill(pixels, pixels + pointerSide * pointerSide, pointerColour);
    }

    // The pointer's bitmap becomes empty (0 × 0).
    void emptyPointerBitmap()
    {
        auto* cursor = reinterpret_cast<spa_meta_cursor*>(m_pointer.data());
        cursor->bitmap_offset = sizeof(spa_meta_cursor);
        SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap)->size = { 0, 0 };
    }

private:
    void release()
    {
        if (m_pixels && m_pixels != MAP_FAILED)
            munmap(m_pixels, kBytes);
        if (m_fd >= 0)
            close(m_fd);
        m_pixels = nullptr;
        m_fd = -1;
    }

    int m_fd = -1;
    uint32_t* m_pixels = nullptr;
    spa_chunk m_chunk {};
    spa_data m_data {};
    alignas(8) std::array<uint8_t, kPointerMetaSize> m_pointer {};
    spa_meta m_meta {};
    spa_buffer m_buffer {};
    pw_buffer m_pw {};
};

struct Bench {
    kv::PipeWireStreamDriver driver { bgrx() };
    std::array<FakeBuffer, 4> buffers; // as many as the stream needs to lend pictures

    Bench()
    {
        for (FakeBuffer& b : buffers)
            driver.addBuffer(b.get());
    }
    void renegotiate()
    {
        for (FakeBuffer& b : buffers)
            driver.removeBuffer(b.get());
        for (FakeBuffer& b : buffers) {
            b.renew();
            driver.addBuffer(b.get());
        }
    }
    size_t timesQueued(int index)
    {
        const std::vector<pw_buffer*> queued = driver.queued();
        return size_t(std::count(queued.begin(), queued.end(), buffers[size_t(index)].get()));
    }
    // Shows the whole newest picture in a new buffer.
    std::unique_ptr<kv::PixelBuffer> show()
    {
        auto out = std::make_unique<kv::PixelBuffer>(
            kv::Size { kBufferSide, kBufferSide }, 32, kv::RowOrder::TopDown);
        const uint8_t* own = out->bits();
        EXPECT_TRUE(driver.stream().showArea({ 0, 0, kBufferSide, kBufferSide }, *out));
        EXPECT_NE(out->bits(), own) << "shown in the stream's memory";
        return out;
    }
};

// The wait for a picture ends at once when it is given up (a recording's
// stop while the desktop has sent nothing yet), not at its time-out; a
// picture that comes ends it too.
TEST(PipeWireStreamBuffers, AWaitForAPictureEndsWhenItIsGivenUp)
{
    using namespace std::chrono_literals;
    Bench bench;
    kv::Cancellation cancel;
    const auto asked = std::chrono::steady_clock::now();
    std::thread stop([&] {
        std::this_thread::sleep_for(50ms);
        cancel.cancel();
    });
    EXPECT_FALSE(bench.driver.stream().waitForFirstFrame(1min, &cancel));
    stop.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    EXPECT_FALSE(bench.driver.stream().waitForFirstFrame(1min, &cancel)) << "cancelled before the wait";

    kv::Cancellation never;
    bench.buffers[0].paint(0x112233);
    std::thread picture([&] {
        std::this_thread::sleep_for(50ms);
        bench.driver.process(bench.buffers[0].get());
    });
    EXPECT_TRUE(bench.driver.stream().waitForFirstFrame(1min, &never));
    picture.join();
}

// A picture shown while the buffers are renegotiated at the same addresses:
// when it goes, nothing goes back to the producer (its buffer went), and the
// picture of the new buffer at its address goes back once, only when no
// picture shows it any more.
TEST(PipeWireStreamBuffers, APictureShownAcrossARenegotiationGoesBackOnceAndNotWhileShown)
{
    Bench bench;
    bench.buffers[0].paint(0x111111);
    bench.driver.process(bench.buffers[0].get());
    std::unique_ptr<kv::PixelBuffer> first = bench.show();

    bench.renegotiate();
    bench.buffers[0].paint(0x222222);
    bench.driver.process(bench.buffers[0].get());
    std::unique_ptr<kv::PixelBuffer> second = bench.show();
    const size_t queuedBefore = bench.driver.queued().size();

    first.reset();
    EXPECT_EQ(bench.driver.queued().size(), queuedBefore) << "a buffer of before the renegotiation went back";
    bench.buffers[1].paint(0x333333);
    bench.driver.process(bench.buffers[1].get());
    EXPECT_EQ(bench.timesQueued(0), 0u) << "the shown picture went back to the producer";
    EXPECT_EQ(second->pixel(5, 5) & 0xFFFFFF, 0x222222u);

    second.reset();
    EXPECT_EQ(bench.timesQueued(0), 1u);
    // The next picture gives the one before back as usual.
    bench.buffers[2].paint(0x444444);
    bench.driver.process(bench.buffers[2].get());
    EXPECT_EQ(bench.timesQueued(1), 1u);
    EXPECT_EQ(bench.timesQueued(0), 1u);
}

// While the buffers are renegotiated the last picture stays, and the next
// one replaces it.
TEST(PipeWireStreamBuffers, ARenegotiationKeepsTheLastPictureUntilTheNextComes)
{
    Bench bench;
    kv::PipeWireStream& stream = bench.driver.stream();
    bench.buffers[0].paint(0x445566);
    bench.driver.process(bench.buffers[0].get());
    const uint64_t serial = stream.frameSerial();
    kv::PixelBuffer out({ kBufferSide, kBufferSide }, 32, kv::RowOrder::TopDown);

    for (FakeBuffer& b : bench.buffers)
        bench.driver.removeBuffer(b.get());
    ASSERT_TRUE(stream.copyArea({ 0, 0, kBufferSide, kBufferSide }, out));
    EXPECT_EQ(out.pixel(kBufferSide - 1, kBufferSide - 1) & 0xFFFFFF, 0x445566u);
    ASSERT_TRUE(stream.showArea({ 2, 2, kBufferSide - 2, kBufferSide - 2 }, out));
    EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, 0x445566u);
    EXPECT_EQ(stream.frameSerial(), serial) << "no new picture";
    EXPECT_TRUE(stream.error().empty());

    for (FakeBuffer& b : bench.buffers) {
        b.renew();
        bench.driver.addBuffer(b.get());
    }
    ASSERT_TRUE(stream.copyArea({ 0, 0, kBufferSide, kBufferSide }, out));
    EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, 0x445566u);
    bench.buffers[2].paint(0x778899);
    bench.driver.process(bench.buffers[2].get());
    ASSERT_TRUE(stream.copyArea({ 0, 0, kBufferSide, kBufferSide }, out));
    EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, 0x778899u);
    EXPECT_GT(stream.frameSerial(), serial);
}

// An animated pointer cycling its pictures makes one shape per picture, not
// one per buffer; an empty picture hides the pointer.
TEST(PipeWireStreamBuffers, EqualPointerPicturesAreOneShapeAndAnEmptyOneHidesThePointer)
{
    Bench bench;
    kv::PipeWireStream& stream = bench.driver.stream();
    const uint32_t pictures[] = { 0xFF0000FF, 0xFF00FF00, 0xFFFF0000 };
    std::vector<uint64_t> shapes;
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        FakeBuffer& buffer = bench.buffers[i % bench.buffers.size()];
        buffer.paint(0x101010, kPointerSide, pictures[i % 3]);
        bench.driver.process(buffer.get());
        const std::optional<kv::StreamPointer> pointer = stream.pointer();
        ASSERT_TRUE(pointer);
        shapes.push_back(pointer->shape);
        EXPECT_EQ(shapes[i], shapes[i % 3]);
    }
    EXPECT_EQ(stream.pointerShapeCount(), 3);
    EXPECT_NE(shapes[0], shapes[1]);
    EXPECT_NE(shapes[1], shapes[2]);
    EXPECT_NE(shapes[0], shapes[2]);
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<kv::CursorImage> image = stream.pointerImage(shapes[i]);
        ASSERT_TRUE(image && image->colour);
        EXPECT_EQ(image->size(), (kv::Size { int(kPointerSide), int(kPointerSide) }));
    }

    bench.buffers[0].paint(0x101010, kPointerSide, pictures[0]);
    bench.buffers[0].emptyPointerBitmap();
    bench.driver.process(bench.buffers[0].get());
    EXPECT_FALSE(stream.pointer()) << "an empty picture hides the pointer";
    // The next buffer without a picture shows the pointer again as it was.
    bench.buffers[1].paint(0x101010, 0);
    bench.driver.process(bench.buffers[1].get());
    ASSERT_TRUE(stream.pointer());
    EXPECT_EQ(stream.pointer()->shape, shapes[11]);
    EXPECT_EQ(stream.pointerShapeCount(), 3);
}

} // namespace

// A producer that sends a new picture for every frame of a long animation
// does not fill the memory: the stream keeps the pictures shown lately (a
// picture sent again lately among them), and the older ones go; each new
// picture is still a shape of its own.
TEST(PipeWireStreamBuffers, OnlyThePointerPicturesShownLatelyAreKept)
{
    Bench bench;
    kv::PipeWireStream& stream = bench.driver.stream();
    size_t next = 0;
    auto send = [&](uint32_t colour) {
        FakeBuffer& buffer = bench.buffers[next++ % bench.buffers.size()];
        buffer.paint(0x101010, kPointerSide, 0xFF000000 | colour);
        bench.driver.process(buffer.get());
        return stream.pointer() ? stream.pointer()->shape : 0;
    };
    const uint64_t first = send(1);
    const uint64_t again = send(2);
    std::vector<uint64_t> shapes;
    for (uint32_t colour = 3; colour < 1000; ++colour) {
        shapes.push_back(send(colour));
        // The second picture comes back now and then, as an animation's
        // first frame does.
        if (colour % 8 == 0) {
            EXPECT_EQ(send(2), again);
        }
    }
    EXPECT_EQ(stream.pointerShapeCount(), 999) << "each new picture is a shape of its own";
    EXPECT_FALSE(stream.pointerImage(first)) << "an old picture is kept";
    EXPECT_FALSE(stream.pointerImage(shapes.front())) << "an old picture is kept";
    EXPECT_TRUE(stream.pointerImage(again)) << "a picture shown lately went";
    for (size_t i = shapes.size() - 10; i < shapes.size(); ++i)
        EXPECT_TRUE(stream.pointerImage(shapes[i])) << "a picture shown lately went";
    size_t kept = 0;
    for (uint64_t shape : shapes)
        kept += stream.pointerImage(shape).has_value();
    EXPECT_LE(kept, 64u) << "the pictures pile up";
}
