#include "platform/wayland/pipewire_stream.h"

#include "platform/wayland/pipewire_stream_driver.h"
#include "platform/wayland/stream_pointer_meta.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace kv {

namespace {

// Room asked for in each buffer's pointer metadata: a picture of up to
// 1024 × 1024 pixels. The compositor picks the size within this range; one
// that wants more room than the range allows sends no pointer metadata at
// all (mutter asks for more than 256 × 256).
constexpr size_t pointerMetaSize(int side)
{
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + size_t(side) * size_t(side) * 4;
}

void initPipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// The colour masks of a 32-bit picture in memory order B G R x (the screen's
// own order), or R G B x.
std::optional<ScreenFormat> formatOf(const spa_video_info_raw& info)
{
    ScreenFormat format;
    format.size = { int32_t(info.size.width), int32_t(info.size.height) };
    format.bitsPerPixel = 32;
    switch (info.format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        format.redMask = 0xFF0000;
        format.greenMask = 0xFF00;
        format.blueMask = 0xFF;
        return format;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        format.redMask = 0xFF;
        format.greenMask = 0xFF00;
        format.blueMask = 0xFF0000;
        return format;
    default:
        return std::nullopt;
    }
}

// A buffer's memory file mapped by us, read-only: it stays readable after
// the stream dropped the buffer, for as long as a lent picture shows it.
struct BufferMapping {
    void* base = MAP_FAILED;
    size_t length = 0;
    ~BufferMapping()
    {
        if (base != MAP_FAILED)
            munmap(base, length);
    }
};

// Lending a picture keeps its buffer from the producer; a producer left with
// fewer buffers than this may stall, so pictures are copied instead.
constexpr size_t kBuffersToLend = 4;

} // namespace

struct PipeWireStream::Impl {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook streamListener {};
    spa_hook coreListener {};
    // The server's list of objects: the node going from it ends the stream.
    pw_registry* registry = nullptr;
    spa_hook registryListener {};
    uint32_t node = 0;
    // The stream asks for the node it was given and never follows another
    // (the session manager would otherwise move it to whatever source
    // becomes its default). A session manager that does not yet know that
    // node when the stream appears ends the stream instead of linking it:
    // until the stream has linked, it connects again after a pause while
    // the node is there (on the loop thread).
    std::vector<uint8_t> formats; // the EnumFormat parameter
    spa_source* connectTimer = nullptr;
    bool linked = false;
    bool reconnecting = false;
    int connects = 0;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::optional<ScreenFormat> format;
    pw_buffer* held = nullptr; // the newest picture, kept from the producer
    // The newest picture in our own memory, after a renegotiation took its
    // buffer: a new format or new buffers are no failure, so the last
    // picture stays until the next one comes.
    struct KeptPicture {
        ScreenFormat format;
        size_t stride = 0;
        std::vector<uint8_t> bytes;
    };
    std::optional<KeptPicture> kept;
    uint64_t serial = 0;
    std::string failure;
    // The steps towards the first picture, the latest in words.
    uint64_t steps = 0;
    std::string stage = "connecting to the shared screen";
    std::chrono::steady_clock::time_point steppedAt = std::chrono::steady_clock::now();
    bool pointerMeta = false;
    std::optional<StreamPointer> pointer;
    // The pointer's pictures by their shape number, each kept once, as the
    // producer sent it: a picture sent again (an animated pointer cycles a
    // few) is the same shape, as the X server's pointers are the same by
    // their serial. Past kKeptShapes the picture shown least recently goes
    // (a reader takes a shape's picture when it first sees the shape).
    struct Shape {
        Size size;
        Point hotspot;
        std::vector<uint32_t> argb;
        uint64_t shown = 0; // when last sent, by shapeUses
    };
    static constexpr size_t kKeptShapes = 32;
    std::map<uint64_t, Shape> shapes;
    uint64_t shapesSeen = 0;
    uint64_t shapeUses = 0;
    uint64_t currentShape = 0;
    // Every buffer of the stream: our mapping of its memory (none where it
    // cannot be shared), how many lent pictures show it, and its generation.
    // A lent buffer that is no longer the newest goes back to the producer
    // on the loop thread when its last lent picture goes (toQueue,
    // releaseEvent). PipeWire reuses the addresses of a stream's buffers
    // when it renegotiates them, so what refers to a buffer outside the
    // callbacks (a lent picture, a buffer waiting to go back) names its
    // generation too: a buffer that went is never taken for the new one at
    // its address.
    struct Slot {
        std::shared_ptr<BufferMapping> mapping;
        int lent = 0;
        uint64_t generation = 0;
    };
    std::map<pw_buffer*, Slot> slots;
    uint64_t generations = 0;
    struct Waiting {
        pw_buffer* buffer;
        uint64_t generation;
    };
    std::vector<Waiting> toQueue;
    spa_source* releaseEvent = nullptr;
    // Gives a buffer back to the producer; a stream driven by hand
    // (PipeWireStreamDriver) records it instead.
    std::function<void(pw_buffer*)> queueHook;

    void queue(pw_buffer* buffer)
    {
        if (queueHook)
            queueHook(buffer);
        else
            pw_stream_queue_buffer(stream, buffer);
    }

    ~Impl()
    {
        if (loop)
            pw_thread_loop_lock(loop);
        if (releaseEvent)
            pw_loop_destroy_source(pw_thread_loop_get_loop(loop), releaseEvent);
        if (connectTimer)
            pw_loop_destroy_source(pw_thread_loop_get_loop(loop), connectTimer);
        if (stream) {
            spa_hook_remove(&streamListener);
            pw_stream_disconnect(stream);
            pw_stream_destroy(stream);
        }
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
        }
        if (loop) {
            pw_thread_loop_unlock(loop);
            pw_thread_loop_stop(loop);
        }
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }

    // A step towards the first picture (on the loop thread).
    void step(std::string what)
    {
        {
            std::lock_guard guard(lock);
            if (serial > 0)
                return;
            ++steps;
            stage = std::move(what);
            steppedAt = std::chrono::steady_clock::now();
        }
        changed.notify_all();
    }

    void fail(std::string why)
    {
        {
            std::lock_guard guard(lock);
            if (failure.empty())
                failure = std::move(why);
        }
        changed.notify_all();
    }

    // How often a stream that was ended before it linked connects again,
    // and the pauses between: the session manager learns of a new node
    // within a moment, on a busy machine within seconds.
    static constexpr int kConnects = 30;
    static constexpr std::chrono::milliseconds kFirstPause { 100 }, kLongestPause { 1000 };

    // Asks for the node's video (on the loop thread, or with the loop
    // locked). A negative errno on failure.
    int connect()
    {
        ++connects;
        const spa_pod* params[] = { reinterpret_cast<const spa_pod*>(formats.data()) };
        return pw_stream_connect(stream, PW_DIRECTION_INPUT, node,
            pw_stream_flags(
                PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_DONT_RECONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            params, 1);
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<Impl*>(data);
        if (state == PW_STREAM_STATE_CONNECTING)
            self->step("connecting to the shared screen");
        else if (state == PW_STREAM_STATE_PAUSED)
            self->step("linked to the shared screen, agreeing on the picture");
        else if (state == PW_STREAM_STATE_STREAMING)
            self->step("streaming, waiting for the first picture");
        if (self->reconnecting || (state != PW_STREAM_STATE_ERROR && state != PW_STREAM_STATE_UNCONNECTED))
            return;
        const std::string why = state == PW_STREAM_STATE_ERROR
            ? std::string("the screen stream failed: ") + (error ? error : "unknown error")
            : std::string("the screen stream was closed");
        {
            std::lock_guard guard(self->lock);
            if (!self->failure.empty())
                return;
        }
        if (!self->linked && self->connectTimer && self->connects < kConnects) {
            const auto pause = std::min(kLongestPause, kFirstPause * (1 << std::min(self->connects - 1, 4)));
            timespec value {};
            value.tv_sec = pause.count() / 1000;
            value.tv_nsec = (pause.count() % 1000) * 1000000;
            pw_loop_update_timer(
                pw_thread_loop_get_loop(self->loop), self->connectTimer, &value, nullptr, false);
            return;
        }
        self->fail(
            self->linked ? why : "the screen stream was never linked to the shared screen (" + why + ")");
    }

    static void onConnectAgain(void* data, uint64_t)
    {
        auto* self = static_cast<Impl*>(data);
        {
            std::lock_guard guard(self->lock);
            if (!self->failure.empty())
                return;
        }
        self->step("connecting to the shared screen again (try " + std::to_string(self->connects + 1) + ")");
        self->reconnecting = true;
        pw_stream_disconnect(self->stream);
        const int connected = self->connect();
        self->reconnecting = false;
        if (connected < 0)
            self->fail(std::string("PipeWire: the stream did not connect: ") + spa_strerror(connected));
    }

    // The desktop stopped sharing (its own stop, a closed portal session):
    // the node goes, while our stream itself may only pause.
    static void onGlobalRemove(void* data, uint32_t id)
    {
        auto* self = static_cast<Impl*>(data);
        if (id == self->node)
            self->fail("the desktop stopped sharing the screen");
    }

    static void onCoreError(void* data, uint32_t id, int, int res, const char* message)
    {
        if (id == PW_ID_CORE)
            static_cast<Impl*>(data)->fail(
                std::string("PipeWire: ") + (message ? message : spa_strerror(res)));
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Impl*>(data);
        if (id != SPA_PARAM_Format || !param)
            return;
        spa_video_info_raw info {};
        uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
            || mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
            return;
        std::optional<ScreenFormat> format = formatOf(info);
        if (!format || format->size.cx <= 0 || format->size.cy <= 0) {
            self->fail("the screen stream offers no picture format this program reads");
            return;
        }
        {
            std::lock_guard guard(self->lock);
            self->format = format;
            self->linked = true;
        }
        self->step("picture agreed, waiting for its buffers");
        uint8_t room[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(room, sizeof room);
        const spa_pod* params[3];
        params[0] = static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
                SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(8, 4, 32), SPA_PARAM_BUFFERS_dataType,
                SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        params[1] = static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta,
            SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(
                int(pointerMetaSize(64)), int(pointerMetaSize(1)), int(pointerMetaSize(1024)))));
        pw_stream_update_params(self->stream, params, 3);
    }

    static void onAddBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<Impl*>(data);
        Slot slot;
        const spa_buffer* b = buffer->buffer;
        if (b->n_datas >= 1 && b->datas[0].type == SPA_DATA_MemFd && b->datas[0].fd >= 0
            && b->datas[0].maxsize > 0) {
            auto mapping = std::make_shared<BufferMapping>();
            mapping->length = size_t(b->datas[0].mapoffset) + b->datas[0].maxsize;
            mapping->base = mmap(nullptr, mapping->length, PROT_READ, MAP_SHARED, int(b->datas[0].fd), 0);
            if (mapping->base != MAP_FAILED)
                slot.mapping = std::move(mapping);
        }
        {
            std::lock_guard guard(self->lock);
            slot.generation = ++self->generations;
            self->slots[buffer] = std::move(slot);
        }
        self->step("buffers given, waiting for the first picture");
    }

    static void onRemoveBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<Impl*>(data);
        std::lock_guard guard(self->lock);
        if (self->held == buffer) {
            self->keepHeldPicture();
            self->held = nullptr;
        }
        // Lent pictures keep their mapping; the buffer is the stream's no more.
        self->slots.erase(buffer);
        std::erase_if(self->toQueue, [buffer](const Waiting& w) { return w.buffer == buffer; });
    }

    // Copies the held picture into our own memory before its buffer goes
    // (under the lock).
    void keepHeldPicture();

    // A lent picture of a buffer's generation went (any thread).
    void giveBackLent(pw_buffer* buffer, uint64_t generation)
    {
        {
            std::lock_guard guard(lock);
            auto slot = slots.find(buffer);
            // A buffer of an earlier generation went with it.
            if (slot == slots.end() || slot->second.generation != generation || --slot->second.lent > 0
                || held == buffer)
                return;
            toQueue.push_back({ buffer, generation });
        }
        if (releaseEvent)
            pw_loop_signal_event(pw_thread_loop_get_loop(loop), releaseEvent);
        else
            onRelease(this, 0); // driven by hand: there is no loop to wake
    }

    static void onRelease(void* data, uint64_t)
    {
        auto* self = static_cast<Impl*>(data);
        std::vector<pw_buffer*> buffers;
        {
            std::lock_guard guard(self->lock);
            for (const Waiting& waiting : self->toQueue)
                if (auto slot = self->slots.find(waiting.buffer);
                    slot != self->slots.end() && slot->second.generation == waiting.generation)
                    buffers.push_back(waiting.buffer);
            self->toQueue.clear();
        }
        for (pw_buffer* buffer : buffers)
            self->queue(buffer);
    }

    // Reads the pointer metadata of a buffer (under the lock).
    void readPointer(spa_buffer* buffer)
    {
        spa_meta* region = spa_buffer_find_meta(buffer, SPA_META_Cursor);
        if (!region)
            return;
        std::optional<StreamPointerMeta> meta = readStreamPointerMeta(region->data, region->size);
        if (!meta)
            return;
        pointerMeta = true;
        if (!meta->visible) {
            pointer.reset();
            return;
        }
        if (meta->argb)
            currentShape = shapeOf(meta->size, meta->hotspot, std::move(*meta->argb));
        pointer = StreamPointer { meta->position, currentShape };
    }

    // The number of the shape with that picture: a known one, else a new
    // one, for which the picture shown least recently goes when too many
    // are kept (under the lock).
    uint64_t shapeOf(Size size, Point hotspot, std::vector<uint32_t> argb)
    {
        ++shapeUses;
        for (auto& [number, shape] : shapes)
            if (shape.size == size && shape.hotspot == hotspot && shape.argb == argb) {
                shape.shown = shapeUses;
                return number;
            }
        if (shapes.size() >= kKeptShapes) {
            auto oldest = std::min_element(shapes.begin(), shapes.end(),
                [](const auto& a, const auto& b) { return a.second.shown < b.second.shown; });
            shapes.erase(oldest);
        }
        shapes.emplace(++shapesSeen, Shape { size, hotspot, std::move(argb), shapeUses });
        return shapesSeen;
    }

    static bool hasPicture(const spa_buffer* buffer)
    {
        if (buffer->n_datas < 1 || !buffer->datas[0].data || !buffer->datas[0].chunk)
            return false;
        const spa_chunk& chunk = *buffer->datas[0].chunk;
        if (chunk.size == 0 || (chunk.flags & SPA_CHUNK_FLAG_CORRUPTED))
            return false;
        auto* header = static_cast<spa_meta_header*>(
            spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
        return !header || !(header->flags & SPA_META_HEADER_FLAG_CORRUPTED);
    }

    // Takes one buffer the producer filled; true when it brought a picture.
    bool receive(pw_buffer* buffer)
    {
        pw_buffer* giveBack = buffer;
        bool gotPicture = false;
        {
            std::lock_guard guard(lock);
            readPointer(buffer->buffer);
            if (hasPicture(buffer->buffer) && format) {
                giveBack = held;
                // A lent picture goes back when it is no longer shown.
                if (auto slot = slots.find(giveBack); slot != slots.end() && slot->second.lent > 0)
                    giveBack = nullptr;
                held = buffer;
                kept.reset();
                ++serial;
                gotPicture = true;
            }
        }
        if (giveBack)
            queue(giveBack);
        return gotPicture;
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        bool gotPicture = false;
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream))
            gotPicture = self->receive(buffer) || gotPicture;
        if (gotPicture)
            self->changed.notify_all();
    }
};

namespace {

const pw_stream_events kStreamEvents = [] {
    pw_stream_events events {};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = &PipeWireStream::Impl::onStateChanged;
    events.param_changed = &PipeWireStream::Impl::onParamChanged;
    events.add_buffer = &PipeWireStream::Impl::onAddBuffer;
    events.remove_buffer = &PipeWireStream::Impl::onRemoveBuffer;
    events.process = &PipeWireStream::Impl::onProcess;
    return events;
}();

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events events {};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = &PipeWireStream::Impl::onGlobalRemove;
    return events;
}();

const pw_core_events kCoreEvents = [] {
    pw_core_events events {};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = &PipeWireStream::Impl::onCoreError;
    return events;
}();

// Makes the loop and context, connects with connectCore (called with the
// loop locked) and asks for node's video.
template <class Connect>
std::unique_ptr<PipeWireStream::Impl> openStream(uint32_t node, std::string* error, Connect connectCore)
{
    initPipeWire();
    auto fail = [error](const std::string& why) -> std::unique_ptr<PipeWireStream::Impl> {
        if (error)
            *error = why;
        return nullptr;
    };
    auto impl = std::make_unique<PipeWireStream::Impl>();
    impl->loop = pw_thread_loop_new("kv-screen-cast", nullptr);
    if (!impl->loop)
        return fail("PipeWire: no thread loop");
    impl->context = pw_context_new(pw_thread_loop_get_loop(impl->loop), nullptr, 0);
    if (!impl->context)
        return fail("PipeWire: no context");
    if (pw_thread_loop_start(impl->loop) < 0)
        return fail("PipeWire: the thread loop did not start");

    pw_thread_loop_lock(impl->loop);
    std::string why;
    impl->core = connectCore(impl->context);
    if (!impl->core) {
        why = "PipeWire: cannot connect to the screen stream's server";
    } else {
        pw_core_add_listener(impl->core, &impl->coreListener, &kCoreEvents, impl.get());
        impl->node = node;
        impl->registry = pw_core_get_registry(impl->core, PW_VERSION_REGISTRY, 0);
        if (impl->registry)
            pw_registry_add_listener(impl->registry, &impl->registryListener, &kRegistryEvents, impl.get());
        impl->releaseEvent = pw_loop_add_event(
            pw_thread_loop_get_loop(impl->loop), &PipeWireStream::Impl::onRelease, impl.get());
        impl->stream = pw_stream_new(impl->core, "Kelvo recording",
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
                "Screen", nullptr));
        if (!impl->stream) {
            why = "PipeWire: no stream";
        } else {
            pw_stream_add_listener(impl->stream, &impl->streamListener, &kStreamEvents, impl.get());
            uint8_t room[1024];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(room, sizeof room);
            const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                                maxSize = SPA_RECTANGLE(16384, 16384);
            const spa_fraction defaultRate = SPA_FRACTION(30, 1), minRate = SPA_FRACTION(0, 1),
                               maxRate = SPA_FRACTION(1000, 1);
            const auto* formats = static_cast<const spa_pod*>(spa_pod_builder_add_object(&b,
                SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
                SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                SPA_FORMAT_VIDEO_format,
                SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                    SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
                SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
                SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
            const auto* bytes = reinterpret_cast<const uint8_t*>(formats);
            impl->formats.assign(bytes, bytes + SPA_POD_SIZE(formats));
            impl->connectTimer = pw_loop_add_timer(
                pw_thread_loop_get_loop(impl->loop), &PipeWireStream::Impl::onConnectAgain, impl.get());
            const int connected = impl->connect();
            if (connected < 0)
                why = std::string("PipeWire: the stream did not connect: ") + spa_strerror(connected);
        }
    }
    pw_thread_loop_unlock(impl->loop);
    if (!why.empty())
        return fail(why);
    return impl;
}

} // namespace

PipeWireStream::PipeWireStream(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

PipeWireStream::~PipeWireStream() = default;

std::unique_ptr<PipeWireStream> PipeWireStream::connectFd(int fd, uint32_t node, std::string* error)
{
    bool taken = false;
    auto impl = openStream(node, error, [&](pw_context* context) {
        taken = true;
        return pw_context_connect_fd(context, fd, nullptr, 0); // owns fd from here on
    });
    if (!taken)
        close(fd);
    return impl ? std::unique_ptr<PipeWireStream>(new PipeWireStream(std::move(impl))) : nullptr;
}

std::unique_ptr<PipeWireStream> PipeWireStream::connectRemote(
    const std::string& remote, uint32_t node, std::string* error)
{
    auto impl = openStream(node, error, [&](pw_context* context) {
        return pw_context_connect(context, pw_properties_new(PW_KEY_REMOTE_NAME, remote.c_str(), nullptr), 0);
    });
    return impl ? std::unique_ptr<PipeWireStream>(new PipeWireStream(std::move(impl))) : nullptr;
}

bool PipeWireStream::waitForFirstFrame(std::chrono::milliseconds timeout, const Cancellation* cancel)
{
    Impl& impl = *m_impl;
    const Cancellation::Wake wake = Cancellation::onCancel(cancel, [&impl] {
        std::lock_guard guard(impl.lock);
        impl.changed.notify_all();
    });
    const auto since = std::chrono::steady_clock::now();
    const auto latest = since + timeout * kMostQuietSpans;
    std::unique_lock guard(impl.lock);
    const auto done
        = [&] { return impl.serial > 0 || !impl.failure.empty() || (cancel && cancel->cancelled()); };
    while (!done()) {
        const auto until = std::min(latest, std::max(since, impl.steppedAt) + timeout);
        if (std::chrono::steady_clock::now() >= until)
            break;
        impl.changed.wait_until(guard, until);
    }
    return impl.serial > 0 && impl.failure.empty();
}

PipeWireStream::Progress PipeWireStream::progress() const
{
    std::lock_guard guard(m_impl->lock);
    return { m_impl->steps, m_impl->serial > 0 ? std::string("streaming") : m_impl->stage };
}

bool PipeWireStream::waitForFrameAfter(
    uint64_t serial, std::chrono::milliseconds timeout, const Cancellation* cancel)
{
    Impl& impl = *m_impl;
    const Cancellation::Wake wake = Cancellation::onCancel(cancel, [&impl] {
        std::lock_guard guard(impl.lock);
        impl.changed.notify_all();
    });
    std::unique_lock guard(impl.lock);
    impl.changed.wait_for(guard, timeout,
        [&] { return impl.serial > serial || !impl.failure.empty() || (cancel && cancel->cancelled()); });
    return impl.serial > serial && impl.failure.empty();
}

ScreenFormat PipeWireStream::format() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->format.value_or(ScreenFormat {});
}

uint64_t PipeWireStream::frameSerial() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->serial;
}

namespace {

// Where the newest picture lies in its buffer.
struct PictureRows {
    size_t offset = 0; // of the first row, from the buffer's start
    size_t stride = 0;
};

std::optional<PictureRows> rowsOf(const spa_data& data, const ScreenFormat& format)
{
    const spa_chunk& chunk = *data.chunk;
    PictureRows rows;
    rows.stride = chunk.stride > 0 ? size_t(chunk.stride) : size_t(format.size.cx) * 4;
    rows.offset = chunk.offset % std::max<uint32_t>(data.maxsize, 1);
    const size_t needed = rows.offset + rows.stride * size_t(format.size.cy - 1) + size_t(format.size.cx) * 4;
    if (rows.stride < size_t(format.size.cx) * 4 || needed > data.maxsize)
        return std::nullopt;
    return rows;
}

// Copies area of a picture of size whose first row is at base into out at
// (0, 0). What lies outside the picture is black: a window's stream may
// have shrunk since the area was chosen.
void copyPicture(const uint8_t* base, size_t stride, Size size, const Rect& area, PixelBuffer& out)
{
    const Rect inside = area.intersected({ 0, 0, size.cx, size.cy });
    if (inside != area)
        out.fillRect({ 0, 0, area.width(), area.height() }, 0);
    if (inside.isEmpty())
        return;
    const size_t rowBytes = size_t(inside.width()) * 4;
    for (int y = inside.top; y < inside.bottom; ++y)
        std::memcpy(out.scanLine(y - area.top) + size_t(inside.left - area.left) * 4,
            base + size_t(y) * stride + size_t(inside.left) * 4, rowBytes);
}

} // namespace

void PipeWireStream::Impl::keepHeldPicture()
{
    kept.reset();
    if (!held || !format || !held->buffer->datas[0].data || !held->buffer->datas[0].chunk)
        return;
    const spa_data& data = held->buffer->datas[0];
    const std::optional<PictureRows> rows = rowsOf(data, *format);
    if (!rows)
        return;
    KeptPicture picture;
    picture.format = *format;
    picture.stride = size_t(format->size.cx) * 4;
    picture.bytes.resize(picture.stride * size_t(format->size.cy));
    PixelBuffer out(format->size, 32, RowOrder::TopDown, picture.bytes.data(), int(picture.stride), nullptr);
    copyPicture(static_cast<const uint8_t*>(data.data) + rows->offset, rows->stride, format->size,
        { 0, 0, format->size.cx, format->size.cy }, out);
    kept = std::move(picture);
}

namespace {

// A picture lent to a PixelBuffer: the buffer's mapping and its place among
// the stream's buffers.
class LentPicture : public PixelBuffer::Storage {
public:
    LentPicture(std::shared_ptr<PipeWireStream::Impl> impl, pw_buffer* buffer, uint64_t generation,
        std::shared_ptr<BufferMapping> mapping)
        : m_impl(std::move(impl))
        , m_buffer(buffer)
        , m_generation(generation)
        , m_mapping(std::move(mapping))
    {
    }
    ~LentPicture() override { m_impl->giveBackLent(m_buffer, m_generation); }

private:
    std::shared_ptr<PipeWireStream::Impl> m_impl;
    pw_buffer* m_buffer;
    uint64_t m_generation;
    std::shared_ptr<BufferMapping> m_mapping;
};

} // namespace

bool PipeWireStream::showArea(const Rect& area, PixelBuffer& out)
{
    {
        std::unique_lock guard(m_impl->lock);
        auto slot = m_impl->held ? m_impl->slots.find(m_impl->held) : m_impl->slots.end();
        std::optional<PictureRows> rows;
        if (slot != m_impl->slots.end() && slot->second.mapping && m_impl->format && m_impl->failure.empty()
            && m_impl->slots.size() >= kBuffersToLend && out.bitsPerPixel() == 32 && !area.isEmpty()
            && out.size() == area.size()
            && area.intersected({ 0, 0, m_impl->format->size.cx, m_impl->format->size.cy }) == area)
            rows = rowsOf(m_impl->held->buffer->datas[0], *m_impl->format);
        // Pictures compared with each other have their rows as far apart.
        if (rows && rows->stride == size_t(out.stride())) {
            uint8_t* first = static_cast<uint8_t*>(slot->second.mapping->base)
                + size_t(m_impl->held->buffer->datas[0].mapoffset) + rows->offset
                + size_t(area.top) * rows->stride + size_t(area.left) * 4;
            ++slot->second.lent;
            auto lent = std::make_unique<LentPicture>(
                m_impl, m_impl->held, slot->second.generation, slot->second.mapping);
            guard.unlock();
            // What out showed before goes back after the lock is let go.
            out.adopt(first, int(rows->stride), std::move(lent));
            return true;
        }
    }
    if (out.storageAs<LentPicture>())
        out.adopt(nullptr, 0, nullptr);
    return copyArea(area, out);
}

bool PipeWireStream::copyArea(const Rect& area, PixelBuffer& out) const
{
    std::lock_guard guard(m_impl->lock);
    if ((!m_impl->held && !m_impl->kept) || !m_impl->format || !m_impl->failure.empty()
        || out.bitsPerPixel() != 32 || area.isEmpty() || out.width() < area.width()
        || out.height() < area.height())
        return false;
    if (!m_impl->held) {
        const Impl::KeptPicture& kept = *m_impl->kept;
        copyPicture(kept.bytes.data(), kept.stride, kept.format.size, area, out);
        return true;
    }
    const ScreenFormat& format = *m_impl->format;
    const spa_data& data = m_impl->held->buffer->datas[0];
    const std::optional<PictureRows> rows = rowsOf(data, format);
    if (!rows)
        return false;
    copyPicture(static_cast<const uint8_t*>(data.data) + rows->offset, rows->stride, format.size, area, out);
    return true;
}

bool PipeWireStream::hasPointerMetadata() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->pointerMeta;
}

std::optional<StreamPointer> PipeWireStream::pointer() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->pointer;
}

std::optional<CursorImage> PipeWireStream::pointerImage(uint64_t shape) const
{
    std::lock_guard guard(m_impl->lock);
    auto it = m_impl->shapes.find(shape);
    if (it == m_impl->shapes.end())
        return std::nullopt;
    const Impl::Shape& picture = it->second;
    std::unique_ptr<CursorImage> image
        = CursorImage::fromArgb32(picture.size.cx, picture.size.cy, picture.argb.data(), picture.hotspot);
    if (!image)
        return std::nullopt;
    return std::move(*image);
}

int PipeWireStream::pointerShapeCount() const
{
    std::lock_guard guard(m_impl->lock);
    return int(m_impl->shapesSeen);
}

std::string PipeWireStream::error() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->failure;
}

// ---- PipeWireStreamDriver -----------------------------------------------

PipeWireStreamDriver::PipeWireStreamDriver(const ScreenFormat& format)
    : m_queued(std::make_shared<Queued>())
{
    auto impl = std::make_unique<PipeWireStream::Impl>();
    impl->format = format;
    impl->queueHook = [queued = m_queued](pw_buffer* buffer) {
        std::lock_guard guard(queued->lock);
        queued->buffers.push_back(buffer);
    };
    m_stream.reset(new PipeWireStream(std::move(impl)));
}

PipeWireStreamDriver::~PipeWireStreamDriver() = default;

void PipeWireStreamDriver::addBuffer(pw_buffer* buffer)
{
    PipeWireStream::Impl::onAddBuffer(m_stream->m_impl.get(), buffer);
}

void PipeWireStreamDriver::removeBuffer(pw_buffer* buffer)
{
    PipeWireStream::Impl::onRemoveBuffer(m_stream->m_impl.get(), buffer);
}

void PipeWireStreamDriver::process(pw_buffer* buffer)
{
    if (m_stream->m_impl->receive(buffer))
        m_stream->m_impl->changed.notify_all();
}

std::vector<pw_buffer*> PipeWireStreamDriver::queued() const
{
    std::lock_guard guard(m_queued->lock);
    return m_queued->buffers;
}

} // namespace kv
