// Video producers of the tests on a test desktop's PipeWire.
//  - ProducerStream: the PipeWire side of one: its own loop, context, core and
//    an output stream of raw B G R x pictures of one size that drives its own
//    graph; the owner's callbacks fill the buffers.
//  - VideoSource: another program's video source, as a camera or a virtual
//    camera would be: a node of class Video/Source that the session manager
//    may choose as its default video source (priority.session tells how much
//    it prefers it), sending a picture of one colour ten times a second to
//    whatever it is linked to.
// Header-only.
//
// Threads: the objects from one thread; PipeWire's loop runs on its own and
// calls the callbacks there.
#pragma once

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace kvtest {

class ProducerStream {
public:
    // remote: the PipeWire socket's path, or empty for the one
    // PIPEWIRE_RUNTIME_DIR names. properties: the stream's, taken over.
    // events and data: the owner's callbacks, called from the start on.
    // side: the pictures' width and height; rate: their frame rate (0 for
    // pictures sent as the owner likes). flags: more than driving the graph
    // and having buffers mapped.
    ProducerStream(const std::string& remote, pw_properties* properties, const pw_stream_events& events,
        void* data, int side, spa_fraction rate, pw_stream_flags flags = pw_stream_flags(0))
    {
        pw_init(nullptr, nullptr);
        m_loop = pw_thread_loop_new("kv-test-producer", nullptr);
        m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        pw_thread_loop_start(m_loop);
        pw_thread_loop_lock(m_loop);
        m_core = pw_context_connect(m_context,
            remote.empty() ? nullptr : pw_properties_new(PW_KEY_REMOTE_NAME, remote.c_str(), nullptr), 0);
        if (m_core) {
            m_stream = pw_stream_new(m_core, "kv test producer", properties);
            pw_stream_add_listener(m_stream, &m_listener, &events, data);
            uint8_t room[1024];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(room, sizeof room);
            const spa_rectangle size = SPA_RECTANGLE(uint32_t(side), uint32_t(side));
            const spa_pod* params[] = { static_cast<const spa_pod*>(spa_pod_builder_add_object(&b,
                SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
                SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size,
                SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate))) };
            pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS | flags), params, 1);
        } else {
            pw_properties_free(properties);
        }
        pw_thread_loop_unlock(m_loop);
    }
    ~ProducerStream()
    {
        pw_thread_loop_lock(m_loop);
        if (m_stream) {
            spa_hook_remove(&m_listener);
            pw_stream_destroy(m_stream);
        }
        if (m_core)
            pw_core_disconnect(m_core);
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
        pw_context_destroy(m_context);
        pw_thread_loop_destroy(m_loop);
    }
    ProducerStream(const ProducerStream&) = delete;
    ProducerStream& operator=(const ProducerStream&) = delete;

    pw_thread_loop* loop() const { return m_loop; }
    // Null when PipeWire could not be reached.
    pw_stream* stream() const { return m_stream; }

    // The node's id once PipeWire has it; 0 when it never does.
    uint32_t node()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end) {
            pw_thread_loop_lock(m_loop);
            const uint32_t id = m_stream ? pw_stream_get_node_id(m_stream) : SPA_ID_INVALID;
            pw_thread_loop_unlock(m_loop);
            if (id != SPA_ID_INVALID)
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // Runs one graph cycle: the stream's process callback comes (on the
    // loop's thread).
    void cycle()
    {
        pw_thread_loop_lock(m_loop);
        if (m_stream)
            pw_stream_trigger_process(m_stream);
        pw_thread_loop_unlock(m_loop);
    }

private:
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener {};
};

class VideoSource {
public:
    static constexpr int kSide = 64; // its picture is this large, in pixels

    // socket: the PipeWire socket's path. colour: its picture, B G R x in
    // memory.
    VideoSource(const std::string& socket, const std::string& name, int sessionPriority, uint32_t colour)
        : m_colour(colour)
        , m_producer(socket,
              pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                  PW_KEY_NODE_NAME, name.c_str(), PW_KEY_PRIORITY_SESSION,
                  std::to_string(sessionPriority).c_str(), nullptr),
              kEvents, this, kSide, SPA_FRACTION(10, 1))
    {
        pw_thread_loop_lock(m_producer.loop());
        m_timer = pw_loop_add_timer(pw_thread_loop_get_loop(m_producer.loop()), &VideoSource::onTick, this);
        timespec tenth { 0, 100000000 };
        pw_loop_update_timer(pw_thread_loop_get_loop(m_producer.loop()), m_timer, &tenth, &tenth, false);
        pw_thread_loop_unlock(m_producer.loop());
    }
    ~VideoSource()
    {
        pw_thread_loop_lock(m_producer.loop());
        pw_loop_destroy_source(pw_thread_loop_get_loop(m_producer.loop()), m_timer);
        pw_thread_loop_unlock(m_producer.loop());
    }
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    // The node's id once PipeWire has it; 0 when it never does.
    uint32_t node() { return m_producer.node(); }

private:
    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<VideoSource*>(data);
        if (id != SPA_PARAM_Format || !param)
            return;
        uint8_t room[256];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(room, sizeof room);
        const spa_pod* params[] = { static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
                SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks,
                SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(kSide * kSide * 4),
                SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kSide * 4), SPA_PARAM_BUFFERS_dataType,
                SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)))) };
        pw_stream_update_params(self->m_producer.stream(), params, 1);
    }

    static void onTick(void* data, uint64_t)
    {
        if (pw_stream* stream = static_cast<VideoSource*>(data)->m_producer.stream())
            pw_stream_trigger_process(stream);
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<VideoSource*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_producer.stream());
        if (!buffer)
            return;
        spa_data& d = buffer->buffer->datas[0];
        if (d.data && d.maxsize >= uint32_t(kSide * kSide * 4)) {
            auto* pixels = static_cast<uint32_t*>(d.data);
            for (int i = 0; i < kSide * kSide; ++i)
                pixels[i] = self->m_colour;
            d.chunk->offset = 0;
            d.chunk->size = kSide * kSide * 4;
            d.chunk->stride = kSide * 4;
        }
        pw_stream_queue_buffer(self->m_producer.stream(), buffer);
    }

    static inline const pw_stream_events kEvents = [] {
        pw_stream_events e {};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.param_changed = &VideoSource::onParamChanged;
        e.process = &VideoSource::onProcess;
        return e;
    }();

    uint32_t m_colour;
    spa_source* m_timer = nullptr;
    ProducerStream m_producer; // last: it goes first, and its callbacks with it
};

} // namespace kvtest
