// The pointer metadata of a PipeWire screen stream. The portal of the test
// desktop draws the pointer into the picture, so these tests make a producer
// stream of their own on the desktop's PipeWire that carries pointer
// metadata the way a desktop's screen cast does, and read it back.
#include "platform/wayland/pipewire_stream.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/wayland/video_source.h"
#include "support/wayland/wayland_desktop.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kProducerSide = 64; // the producer's picture
constexpr int kPointerRoom = 32; // its pointer metadata holds pictures up to this size

// What the producer puts into its next buffer.
struct Send {
    uint32_t colour = 0x336699; // the picture, BGRx
    bool picture = true; // false: a pointer-only buffer (no picture data)
    uint32_t pointerId = 1; // 0: the pointer is hidden
    kv::Point position {};
    int bitmapSide = 0; // > 0: a new pointer picture of this size
    uint32_t bitmapColour = 0;
};

class MetadataProducer {
public:
    // ownMemory: the producer makes its buffers in memory files of its own,
    // as a desktop's screen cast does; else PipeWire gives it memory.
    explicit MetadataProducer(bool ownMemory = false)
        : m_ownMemory(ownMemory)
        , m_producer({},
              pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video", nullptr),
              kEvents, this, kProducerSide, SPA_FRACTION(0, 1),
              ownMemory ? PW_STREAM_FLAG_ALLOC_BUFFERS : pw_stream_flags(0))
    {
    }

    // The node id once the stream is registered; 0 when it never is.
    uint32_t node() { return m_producer.node(); }

    // Sends one buffer as described, as soon as the stream has a consumer
    // with buffers.
    void send(const Send& what)
    {
        std::lock_guard guard(m_sendLock);
        const int before = m_sent;
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (m_sent == before && std::chrono::steady_clock::now() < end) {
            pw_thread_loop_lock(m_producer.loop());
            m_next = what;
            m_pending = true;
            pw_thread_loop_unlock(m_producer.loop());
            m_producer.cycle();
            std::this_thread::sleep_for(5ms);
        }
    }

    // Runs one more graph cycle without a new buffer: a buffer reaches the
    // consumer in the cycle after the one that queued it.
    void pump() { m_producer.cycle(); }

private:
    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<MetadataProducer*>(data);
        if (id != SPA_PARAM_Format || !param)
            return;
        uint8_t room[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(room, sizeof room);
        const int metaSize
            = int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + kPointerRoom * kPointerRoom * 4);
        const spa_pod* params[] = {
            static_cast<const spa_pod*>(
                spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
                    SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks,
                    SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(kProducerSide * kProducerSide * 4),
                    SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kProducerSide * 4), SPA_PARAM_BUFFERS_dataType,
                    SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd))),
            static_cast<const spa_pod*>(
                spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                    SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header)))),
            static_cast<const spa_pod*>(
                spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                    SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(metaSize))),
        };
        pw_stream_update_params(self->m_producer.stream(), params, 3);
    }

    static void onAddBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<MetadataProducer*>(data);
        spa_data& d = buffer->buffer->datas[0];
        if (!self->m_ownMemory || !(d.type & (1u << SPA_DATA_MemFd)))
            return;
        const int fd = memfd_create("kv-test-producer", MFD_CLOEXEC);
        const uint32_t size = kProducerSide * kProducerSide * 4;
        if (fd < 0 || ftruncate(fd, size) < 0)
            return;
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) {
            close(fd);
            return;
        }
        d.type = SPA_DATA_MemFd;
        d.fd = fd;
        d.flags = SPA_DATA_FLAG_READWRITE;
        d.mapoffset = 0;
        d.maxsize = size;
        d.data = mapped;
    }

    static void onRemoveBuffer(void* data, pw_buffer* buffer)
    {
        spa_data& d = buffer->buffer->datas[0];
        if (!static_cast<MetadataProducer*>(data)->m_ownMemory || d.type != SPA_DATA_MemFd || d.fd < 0)
            return;
        munmap(d.data, d.maxsize);
        close(int(d.fd));
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<MetadataProducer*>(data);
        if (!self->m_pending)
            return;
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_producer.stream());
        if (!buffer)
            return;
        const Send& s = self->m_next;
        spa_buffer* buf = buffer->buffer;
        spa_data& d = buf->datas[0];
        if (d.data && s.picture) {
            auto* pixels = static_cast<uint32_t*>(d.data);
            for (int i = 0; i < kProducerSide * kProducerSide; ++i)
                pixels[i] = s.colour;
            d.chunk->offset = 0;
            d.chunk->size = kProducerSide * kProducerSide * 4;
            d.chunk->stride = kProducerSide * 4;
        } else {
            d.chunk->size = 0;
        }
        if (spa_meta* meta = spa_buffer_find_meta(buf, SPA_META_Cursor)) {
            auto* cursor = static_cast<spa_meta_cursor*>(meta->data);
            cursor->id = s.pointerId;
            cursor->flags = 0;
            cursor->position = { s.position.x, s.position.y };
            cursor->hotspot = { 2, 3 };
            cursor->bitmap_offset = 0;
            if (s.bitmapSide > 0) {
                cursor->bitmap_offset = sizeof(spa_meta_cursor);
                auto* bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap);
                bitmap->format = SPA_VIDEO_FORMAT_BGRA;
                bitmap->size = { uint32_t(s.bitmapSide), uint32_t(s.bitmapSide) };
                bitmap->stride = s.bitmapSide * 4;
                bitmap->offset = sizeof(spa_meta_bitmap);
                // Only what fits is written; a larger size claims more than
                // the room holds.
                const int side = std::min(s.bitmapSide, kPointerRoom);
                auto* pixels = SPA_PTROFF(bitmap, bitmap->offset, uint32_t);
                for (int i = 0; i < side * side; ++i)
                    pixels[i] = s.bitmapColour;
            }
        }
        pw_stream_queue_buffer(self->m_producer.stream(), buffer);
        self->m_pending = false;
        ++self->m_sent;
    }

    static inline const pw_stream_events kEvents = [] {
        pw_stream_events e {};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.param_changed = &MetadataProducer::onParamChanged;
        e.add_buffer = &MetadataProducer::onAddBuffer;
        e.remove_buffer = &MetadataProducer::onRemoveBuffer;
        e.process = &MetadataProducer::onProcess;
        return e;
    }();

    bool m_ownMemory = false;
    std::mutex m_sendLock;
    Send m_next;
    bool m_pending = false;
    std::atomic<int> m_sent { 0 };
    kvtest::ProducerStream m_producer; // last: it goes first, and its callbacks with it
};

// Polls until the stream's pointer satisfies test, keeping the graph
// running (the metadata of a pointer-only buffer advances no picture to wait
// for).
template <class Test>
bool pointerBecomes(const kv::PipeWireStream& stream, MetadataProducer& producer, Test test)
{
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        if (test(stream.pointer()))
            return true;
        producer.pump();
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

bool frameAfter(kv::PipeWireStream& stream, MetadataProducer& producer, uint64_t serial)
{
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!stream.waitForFrameAfter(serial, 20ms))
        if (std::chrono::steady_clock::now() > end)
            return false;
        else
            producer.pump();
    return true;
}

// The test desktop's PipeWire with a producer stream of our own and our
// stream reading it, once the producer's first buffer arrived.
struct ProducerBench {
    kvtest::TempDir dir;
    std::unique_ptr<kvtest::WaylandDesktop> desktop;
    std::optional<kvtest::ScopedEnv> runtime;
    std::unique_ptr<MetadataProducer> producer;
    std::unique_ptr<kv::PipeWireStream> stream;

    void start(bool ownMemory, const Send& first)
    {
        std::string why;
        desktop = kvtest::WaylandDesktop::start(dir.path(), KV_SHM_CAST_PRELOAD, &why);
        ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
        runtime.emplace("PIPEWIRE_RUNTIME_DIR", (dir.path() / "runtime").string());
        pw_init(nullptr, nullptr);
        producer = std::make_unique<MetadataProducer>(ownMemory);
        const uint32_t node = producer->node();
        ASSERT_NE(node, 0u) << desktop->logs();
        stream = kv::PipeWireStream::connectRemote("pipewire-0", node, &why);
        ASSERT_TRUE(stream) << why;
        // Buffers sent before the consumer's side of the link runs are
        // dropped: a picture with a hidden pointer goes again until one
        // arrives. Those sent meanwhile may still come after it, so a
        // pointer-only buffer follows, and once its pointer is seen nothing
        // sent before can come. Only then goes the first buffer of the test.
        Send warmUp = first;
        warmUp.pointerId = 0;
        warmUp.bitmapSide = 0;
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (stream->frameSerial() == 0 && std::chrono::steady_clock::now() < end) {
            producer->send(warmUp);
            for (int cycle = 0; cycle < 20 && !stream->waitForFrameAfter(0, 5ms); ++cycle)
                producer->pump();
        }
        ASSERT_GT(stream->frameSerial(), 0u) << stream->error() << desktop->logs();
        const Send last { 0, false, 1, { -1, -1 } };
        producer->send(last);
        ASSERT_TRUE(
            pointerBecomes(*stream, *producer, [&](auto p) { return p && p->position == last.position; }));
        const uint64_t before = stream->frameSerial();
        producer->send(first);
        ASSERT_TRUE(frameAfter(*stream, *producer, before)) << stream->error() << desktop->logs();
    }
};

// A stream linked to a producer that sends nothing yet: the wait for the
// first picture ends once the stream stands still, and it says how far it
// came; the picture that comes later is taken.
TEST(PipeWireStreamFirstPicture, TheWaitSaysHowFarTheStreamCame)
{
    kvtest::TempDir dir;
    std::string why;
    auto desktop = kvtest::WaylandDesktop::start(dir.path(), KV_SHM_CAST_PRELOAD, &why);
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    kvtest::ScopedEnv runtime("PIPEWIRE_RUNTIME_DIR", (dir.path() / "runtime").string());
    pw_init(nullptr, nullptr);
    MetadataProducer producer;
    const uint32_t node = producer.node();
    ASSERT_NE(node, 0u) << desktop->logs();
    auto stream = kv::PipeWireStream::connectRemote("pipewire-0", node, &why);
    ASSERT_TRUE(stream) << why;
    // Linked, with buffers, and no picture: the stream makes no more steps.
    const auto linked = std::chrono::steady_clock::now() + 2min; // only against a hang
    while (stream->progress().stage != "streaming, waiting for the first picture"
        && std::chrono::steady_clock::now() < linked)
        std::this_thread::sleep_for(10ms);
    const kv::PipeWireStream::Progress before = stream->progress();
    EXPECT_EQ(before.stage, "streaming, waiting for the first picture") << desktop->logs();
    EXPECT_GE(before.steps, 4u); // connecting, linked, the picture agreed, its buffers, streaming
    EXPECT_FALSE(stream->waitForFirstFrame(300ms));
    EXPECT_TRUE(stream->error().empty()) << stream->error();

    const auto sent = std::chrono::steady_clock::now() + 60s; // only against a hang
    while (stream->frameSerial() == 0 && std::chrono::steady_clock::now() < sent) {
        producer.send({});
        for (int cycle = 0; cycle < 20 && !stream->waitForFrameAfter(0, 5ms); ++cycle)
            producer.pump();
    }
    EXPECT_TRUE(stream->waitForFirstFrame(1s)) << stream->error();
    EXPECT_EQ(stream->progress().stage, "streaming");
}

TEST(PipeWireStreamPointer, FollowsTheProducersPointerMetadata)
{
    ProducerBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(false, { 0x336699, true, 1, { 10, 20 }, 16, 0xFF00FF00 }));
    MetadataProducer& producer = *bench.producer;
    auto& stream = bench.stream;
    EXPECT_EQ(stream->format().size, (kv::Size { kProducerSide, kProducerSide }));
    kv::PixelBuffer picture({ kProducerSide, kProducerSide }, 32, kv::RowOrder::TopDown);
    ASSERT_TRUE(stream->copyArea({ 0, 0, kProducerSide, kProducerSide }, picture));
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0x336699u);
    ASSERT_TRUE(pointerBecomes(*stream, producer, [](auto p) {
        return p && p->position == kv::Point { 10, 20 };
    }));
    EXPECT_TRUE(stream->hasPointerMetadata());
    const uint64_t first = stream->pointer()->shape;
    ASSERT_NE(first, 0u);
    std::optional<kv::CursorImage> image = stream->pointerImage(first);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (kv::Size { 16, 16 }));
    EXPECT_EQ(image->hotspot, (kv::Point { 2, 3 }));

    // Each later buffer: what the pointer and the pictures must then be.
    struct Case {
        const char* name;
        Send send;
        std::optional<kv::Point> position; // none: hidden
        int shapes; // pictures known
        bool newPicture; // the frame count advances
    };
    const Case cases[] = {
        { "moved, same picture", { 0x336699, true, 1, { 30, 40 } }, kv::Point { 30, 40 }, 1, true },
        { "moved, pointer only", { 0, false, 1, { 31, 41 } }, kv::Point { 31, 41 }, 1, false },
        { "new picture", { 0x112233, true, 1, { 5, 6 }, 8, 0xFFFF0000 }, kv::Point { 5, 6 }, 2, true },
        // A picture larger than the metadata's room is refused; the position
        // still counts and the shape stays the last good one.
        { "picture past its room", { 0x112233, true, 1, { 7, 8 }, 200, 0xFF0000FF }, kv::Point { 7, 8 }, 2,
            true },
        { "hidden", { 0x112233, true, 0, { 9, 9 } }, std::nullopt, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t framesBefore = stream->frameSerial();
        producer.send(c.send);
        ASSERT_TRUE(pointerBecomes(*stream, producer,
            [&](auto p) { return c.position ? p && p->position == *c.position : !p.has_value(); }));
        if (c.newPicture) {
            ASSERT_TRUE(frameAfter(*stream, producer, framesBefore));
        } else if (const uint64_t settled = stream->frameSerial(); settled != framesBefore) {
            // On a busy machine a picture sent before can still arrive after
            // this buffer's pointer; a second buffer of pointer only must
            // then leave the count as it is.
            Send again = c.send;
            again.position.x += 1;
            producer.send(again);
            ASSERT_TRUE(pointerBecomes(
                *stream, producer, [&](auto p) { return p && p->position == again.position; }));
            EXPECT_EQ(stream->frameSerial(), settled);
        }
        EXPECT_EQ(stream->pointerShapeCount(), c.shapes);
        if (c.position) {
            EXPECT_EQ(stream->pointer()->shape, uint64_t(c.shapes));
        }
    }
    // The picture of each shape stays readable.
    EXPECT_EQ(stream->pointerImage(1)->size(), (kv::Size { 16, 16 }));
    EXPECT_EQ(stream->pointerImage(2)->size(), (kv::Size { 8, 8 }));
    EXPECT_FALSE(stream->pointerImage(3));
    ASSERT_TRUE(stream->copyArea({ 0, 0, kProducerSide, kProducerSide }, picture));
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0x112233u);
    stream.reset();
}

// Shows pictures as they come while the first one stays shown (see below).
void lendingRounds(bool ownMemory)
{
    ProducerBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(ownMemory, { 0x010203 }));
    MetadataProducer& producer = *bench.producer;
    auto& stream = bench.stream;

    const kv::Rect whole { 0, 0, kProducerSide, kProducerSide };
    kv::PixelBuffer first({ kProducerSide, kProducerSide }, 32, kv::RowOrder::TopDown);
    const uint8_t* ownBits = first.bits();
    ASSERT_TRUE(stream->showArea(whole, first));
    EXPECT_EQ(first.bits() != ownBits, ownMemory) << "shown where it is, not copied";
    EXPECT_EQ(first.pixel(kProducerSide - 1, kProducerSide - 1) & 0xFFFFFF, 0x010203u);

    // Twice as many pictures as the producer has buffers at most, each shown
    // in turn while the first stays shown.
    kv::PixelBuffer latest({ kProducerSide, kProducerSide }, 32, kv::RowOrder::TopDown);
    kv::PixelBuffer part({ 20, 10 }, 32, kv::RowOrder::TopDown);
    for (uint32_t round = 1; round <= 16; ++round) {
        SCOPED_TRACE(round);
        const uint32_t colour = 0x080000 * round + 0x33;
        const uint64_t before = stream->frameSerial();
        producer.send({ colour });
        // On a busy machine a frame of the picture before may still come
        // first: wait for the frame that brings this one.
        uint64_t seen = before;
        for (int frames = 0; frames < 8; ++frames) {
            ASSERT_TRUE(frameAfter(*stream, producer, seen)) << "the producer stopped sending";
            seen = stream->frameSerial();
            ASSERT_TRUE(stream->showArea(whole, latest));
            if ((latest.pixel(3, 4) & 0xFFFFFF) == colour)
                break;
        }
        EXPECT_EQ(latest.pixel(3, 4) & 0xFFFFFF, colour);
        ASSERT_TRUE(stream->showArea({ 40, 50, 60, 60 }, part));
        EXPECT_EQ(part.pixel(19, 9) & 0xFFFFFF, colour);
        EXPECT_EQ(first.pixel(0, 0) & 0xFFFFFF, 0x010203u);
        EXPECT_EQ(first.pixel(kProducerSide - 1, kProducerSide - 1) & 0xFFFFFF, 0x010203u);
    }
    // A buffer of another size than the area gets a copy in its own memory.
    kv::PixelBuffer larger({ kProducerSide + 1, kProducerSide }, 32, kv::RowOrder::TopDown);
    const uint8_t* largerMemory = larger.bits();
    ASSERT_TRUE(stream->showArea(whole, larger));
    EXPECT_EQ(larger.bits(), largerMemory);
    EXPECT_EQ(larger.pixel(kProducerSide - 1, 0) & 0xFFFFFF, latest.pixel(0, 0) & 0xFFFFFF);

    // The shown pictures outlive the stream.
    stream.reset();
    EXPECT_EQ(first.pixel(7, 7) & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(latest.pixel(7, 7) & 0xFFFFFF, 0x080000u * 16 + 0x33);
}

// A picture shown in the stream's own memory stays as it was while newer
// pictures come, and each buffer goes back to the producer once no picture
// shows it (else the producer runs out of buffers and stops sending).
TEST(PipeWireStreamLending, ShownPicturesStayWhileNewerOnesComeAndTheirBuffersGoBack)
{
    // Memory files the producer made are shown where they are; memory that
    // PipeWire gave the producer is copied.
    for (bool ownMemory : { true, false }) {
        SCOPED_TRACE(ownMemory ? "the producer's memory files" : "PipeWire's memory");
        lendingRounds(ownMemory);
    }
}

} // namespace
