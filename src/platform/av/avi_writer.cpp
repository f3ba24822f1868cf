/*
 * Encodes pictures and PCM sound into an AVI file through libavcodec and libavformat. open() sets
 * up the encoder, the streams and a temporary file, and writes the header; writeFrame() and
 * writeAudio() then feed the muxer, which sends its bytes through writeToStream() and
 * seekInStream(). finish() flushes the encoder, writes the trailer and commits the file. All of it
 * shares one State, whose destructor releases the parts in dependency order. The free functions at
 * the end list the encoders and probe them with the same context setup as the writer.
 */
#include "platform/av/avi_writer.h"

#include "platform/atomic_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>

namespace kv {

namespace {

// Libav's free function wants the address of a pointer, so this clears the local copy.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct FormatFree {
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
// avio_context_free() leaves the buffer alone. It is freed through io->buffer because libavformat
// may have replaced the one it was given.
struct IoFree {
    void operator()(AVIOContext* io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using FormatPtr = std::unique_ptr<AVFormatContext, FormatFree>;
using IoPtr = std::unique_ptr<AVIOContext, IoFree>;

void quietLibav()
{
    // The log level is global to the process, so setting it once is enough.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

const AVCodec* findEncoder(const std::string& name)
{
    return avcodec_find_encoder_by_name(name.empty() ? "rawvideo" : name.c_str());
}

AVPixelFormat pixelFormatFor(const AVCodec* codec, const std::string& name)
{
    // The uncompressed case stays in BGR24, the layout the frames arrive in.
    if (name.empty() || !codec->pix_fmts)
        return AV_PIX_FMT_BGR24;
    // Picks the encoder's format that loses least from BGR24; the 0 says that alpha does not
    // matter.
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr);
}

// A context for the encoder at the size and rate; quality as the encoder
// understands one (fixed quantiser, or a constant rate factor).
CodecContextPtr makeVideoContext(
    const AVCodec* codec, const std::string& name, Size size, int fps, int quality)
{
    CodecContextPtr c(avcodec_alloc_context3(codec));
    if (!c)
        return c;
    c->width = size.cx;
    c->height = size.cy;
    // One tick is one frame, so a timestamp is simply the frame number.
    c->time_base = { 1, fps };
    c->framerate = { fps, 1 };
    c->pix_fmt = pixelFormatFor(codec, name);
    // Asks for a key frame at least every ten seconds: 100 frames at 10 fps.
    c->gop_size = fps * 10;
    // With 0 libavcodec picks the number of threads.
    c->thread_count = 0;
    quality = std::clamp(quality, 0, 100);
    if (name == "libx264" || name == "libx265") {
        // The scale runs backwards: quality 100 gives 0, 75 gives 12.75 and 0 gives 51.
        av_opt_set_double(c->priv_data, "crf", 51.0 * (100 - quality) / 100.0, 0);
    } else if (!name.empty() && !(codec->capabilities & AV_CODEC_CAP_LOSSLESS)) {
        // Quantiser scale 1 (best) to 31 (smallest).
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Quality 100 gives scale 1, 50 gives 16 and 0 gives 31; the factor turns it into
        // libavcodec's lambda units.
        c->global_quality = FF_QP2LAMBDA * (1 + (100 - quality) * 30 / 100);
    }
    return c;
}

// libavformat writes the file through these, into the temporary file's
// stream: it never opens a file by name itself.
#if LIBAVFORMAT_VERSION_MAJOR < 61
int writeToStream(void* stream, uint8_t* bytes, int size)
#else
int writeToStream(void* stream, const uint8_t* bytes, int size)
#endif
{
    auto* file = static_cast<std::FILE*>(stream);
    // A short write is an error, with EIO standing in when errno was not set.
    if (size > 0 && std::fwrite(bytes, 1, size_t(size), file) != size_t(size))
        return AVERROR(errno ? errno : EIO);
    return size;
}

int64_t seekInStream(void* stream, int64_t offset, int whence)
{
    auto* file = static_cast<std::FILE*>(stream);
    // This request asks for the file's size and must not move the position. The flush comes first
    // because fstat() does not see bytes still in the stream's buffer.
    if (whence == AVSEEK_SIZE) {
        struct stat st { };
        if (std::fflush(file) != 0 || ::fstat(::fileno(file), &st) != 0)
            return AVERROR(errno ? errno : EIO);
        return st.st_size;
    }
    // AVSEEK_FORCE is a libavformat flag that fseeko() does not know, so it is masked out.
    if (::fseeko(file, off_t(offset), whence & ~AVSEEK_FORCE) != 0)
        return AVERROR(errno ? errno : EIO);
    return ::ftello(file);
}

} // namespace

// Everything one open file needs. The stream pointers belong to format and die with it;
// audioSamples and frameNumber are the next timestamps of the two streams.
struct AviWriter::State {
    std::unique_ptr<AtomicFile> file;
    IoPtr io;
    FormatPtr format;
    CodecContextPtr video;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    int audioBlockAlign = 0;
    int64_t audioSamples = 0;
    FramePtr frame;
    PacketPtr packet;
    SwsPtr scaler;
    int64_t frameNumber = 0;

    ~State()
    {
        // The file goes last: a writer that did not finish removes it.
        video.reset();
        // format uses io, and io writes to the stream of file, so each goes before what it depends
        // on.
        format.reset();
        io.reset();
        file.reset();
    }

    // Moves every packet the encoder has ready into the file.
    bool drain(std::string& error)
    {
        for (;;) {
            const int r = avcodec_receive_packet(video.get(), packet.get());
            // EAGAIN means the encoder wants another frame first, and EOF that it is fully
            // flushed; both end the loop as success.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                error = "The video encoder failed: " + avError(r);
                return false;
            }
            // The encoder counts in frames, while the muxer may have chosen another time base when
            // it wrote the header.
            av_packet_rescale_ts(packet.get(), video->time_base, videoStream->time_base);
            packet->stream_index = videoStream->index;
            // The muxer takes over the packet's data and leaves it blank, so the same packet
            // serves the next pass.
            const int w = av_interleaved_write_frame(format.get(), packet.get());
            if (w < 0) {
                error = "The AVI file could not be written: " + avError(w);
                return false;
            }
        }
    }
};

AviWriter::AviWriter() = default;
AviWriter::~AviWriter() = default;

bool AviWriter::open(const std::filesystem::path& target, const AviVideoSettings& video,
    const std::optional<AviAudioFormat>& audio)
{
    quietLibav();
    // Replaces any earlier state, and with it a file that was not finished.
    m_state = std::make_unique<State>();
    State& s = *m_state;
    const AVCodec* codec = findEncoder(video.encoder);
    if (!codec) {
        m_error = "The video compressor " + video.encoder + " is not available.";
        return false;
    }
    if (video.size.cx <= 0 || video.size.cy <= 0 || video.framesPerSecond <= 0) {
        m_error = "The video size is empty.";
        return false;
    }
    s.video = makeVideoContext(codec, video.encoder, video.size, video.framesPerSecond, video.quality);
    if (!s.video) {
        m_error = "Out of memory.";
        return false;
    }

    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr) < 0 || !raw) {
        m_error = "The AVI writer is not available.";
        return false;
    }
    s.format.reset(raw);
    // Must be set before avcodec_open2(), which decides where the codec headers go.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(s.video.get(), codec, nullptr); r < 0) {
        m_error = "The video compressor " + std::string(codec->name) + " refuses a "
            + std::to_string(video.size.cx) + " x " + std::to_string(video.size.cy)
            + " picture: " + avError(r);
        return false;
    }
    s.videoStream = avformat_new_stream(s.format.get(), nullptr);
    // Copied after opening, because the encoder fills in its extra data only then.
    if (!s.videoStream || avcodec_parameters_from_context(s.videoStream->codecpar, s.video.get()) < 0) {
        m_error = "Out of memory.";
        return false;
    }
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = s.video->framerate;

    // Other audio settings give a file without an audio stream, and writeAudio() then returns
    // false.
    if (audio && audio->channels > 0 && audio->samplesPerSec > 0
        && (audio->bitsPerSample == 8 || audio->bitsPerSample == 16)) {
        s.audioStream = avformat_new_stream(s.format.get(), nullptr);
        if (!s.audioStream) {
            m_error = "Out of memory.";
            return false;
        }
        AVCodecParameters* p = s.audioStream->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = audio->bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
        p->sample_rate = audio->samplesPerSec;
        av_channel_layout_default(&p->ch_layout, audio->channels);
        p->bits_per_coded_sample = audio->bitsPerSample;
        // 16-bit stereo gives 4 bytes a frame, and at 22050 Hz a bit rate of 705600.
        s.audioBlockAlign = audio->channels * audio->bitsPerSample / 8;
        p->block_align = s.audioBlockAlign;
        p->bit_rate = int64_t(s.audioBlockAlign) * 8 * audio->samplesPerSec;
        // One tick is one sample frame, as audioSamples counts.
        s.audioStream->time_base = { 1, audio->samplesPerSec };
    }

    // The temporaries that killed exports left in the folder go first.
    RemoveStaleTemporariesIn(target.parent_path());
    // Created only now, so a refused encoder or size leaves no temporary file behind.
    s.file = std::make_unique<AtomicFile>(target);
    if (s.file->failed()) {
        m_error = s.file->result().error;
        return false;
    }
    constexpr int kBufferSize = 1 << 16;
    // Must come from av_malloc(), since libavformat may free or replace it.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    if (buffer)
        s.io.reset(avio_alloc_context(
            buffer, kBufferSize, 1, s.file->stream(), nullptr, writeToStream, seekInStream));
    // Without a context the buffer still belongs to this function; av_free() accepts null.
    if (!s.io) {
        av_free(buffer);
        m_error = "Out of memory.";
        return false;
    }
    s.format->pb = s.io.get();
    // Tells libavformat that pb belongs to the caller and is not its to close.
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (const int r = avformat_write_header(s.format.get(), nullptr); r < 0) {
        m_error = "The AVI file could not be written: " + avError(r);
        return false;
    }
    s.frame.reset(av_frame_alloc());
    s.packet.reset(av_packet_alloc());
    if (!s.frame || !s.packet) {
        m_error = "Out of memory.";
        return false;
    }
    // av_frame_get_buffer() reads these three to work out the planes it allocates.
    s.frame->format = s.video->pix_fmt;
    s.frame->width = s.video->width;
    s.frame->height = s.video->height;
    if (av_frame_get_buffer(s.frame.get(), 0) < 0) {
        m_error = "Out of memory.";
        return false;
    }
    return true;
}

bool AviWriter::writeFrame(const uint8_t* rows, int width, int height, int stride)
{
    // The frame is allocated only after the header is written, so null means open() did not get
    // that far.
    if (!m_state || !m_state->frame)
        return false;
    State& s = *m_state;
    // Reuses the scaler while the source size stays the same; otherwise libswscale frees it and
    // makes another. Hence release(): the old pointer may not survive the call.
    s.scaler.reset(sws_getCachedContext(s.scaler.release(), width, height, AV_PIX_FMT_BGR24, s.video->width,
        s.video->height, s.video->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    // The encoder may still refer to the last picture's buffer; in that case this gives the frame
    // a new one instead of overwriting it.
    if (!s.scaler || av_frame_make_writable(s.frame.get()) < 0) {
        m_error = "The frame could not be converted.";
        return false;
    }
    const uint8_t* src[1] = { rows };
    const int srcStride[1] = { stride };
    sws_scale(s.scaler.get(), src, srcStride, 0, height, s.frame->data, s.frame->linesize);
    // At 10 fps frame number 25 is shown at 2.5 seconds.
    s.frame->pts = s.frameNumber++;
    if (const int r = avcodec_send_frame(s.video.get(), s.frame.get()); r < 0) {
        m_error = "The video encoder failed: " + avError(r);
        return false;
    }
    // Emptying the encoder after each frame leaves it ready to accept the next one.
    return s.drain(m_error);
}

bool AviWriter::writeAudio(std::span<const uint8_t> bytes)
{
    if (!m_state || !m_state->audioStream || m_state->audioBlockAlign <= 0)
        return false;
    State& s = *m_state;
    // Packets of at most a tenth of a second, interleaved with the video.
    const size_t chunk
        = size_t(s.audioBlockAlign) * size_t(std::max(1, s.audioStream->codecpar->sample_rate / 10));
    // Bytes after the last whole sample frame are dropped: 10 bytes at 4 a frame write 8. The
    // chunk is 8820 bytes for 16-bit stereo at 22050 Hz, and its minimum of one frame keeps the
    // loop advancing at rates below 10.
    const size_t whole = bytes.size() - bytes.size() % size_t(s.audioBlockAlign);
    for (size_t at = 0; at < whole; at += chunk) {
        const size_t n = std::min(chunk, whole - at);
        PacketPtr p(av_packet_alloc());
        if (!p || av_new_packet(p.get(), int(n)) < 0) {
            m_error = "Out of memory.";
            return false;
        }
        std::copy_n(bytes.data() + at, n, p->data);
        // Timestamps carry on across calls: an 8820-byte packet of 4-byte frames moves
        // audioSamples on by 2205.
        p->pts = p->dts = s.audioSamples;
        p->duration = int64_t(n) / s.audioBlockAlign;
        p->stream_index = s.audioStream->index;
        // PCM needs no earlier packet to be decoded, so each one is a key packet.
        p->flags |= AV_PKT_FLAG_KEY;
        s.audioSamples += p->duration;
        if (const int r = av_interleaved_write_frame(s.format.get(), p.get()); r < 0) {
            m_error = "The AVI file could not be written: " + avError(r);
            return false;
        }
    }
    return true;
}

bool AviWriter::finish()
{
    if (!m_state || !m_state->frame)
        return false;
    State& s = *m_state;
    // A null frame tells the encoder that no more will come, so that it releases the pictures it
    // held back. EOF means it was told before.
    if (const int r = avcodec_send_frame(s.video.get(), nullptr); r < 0 && r != AVERROR_EOF) {
        m_error = "The video encoder failed: " + avError(r);
        return false;
    }
    if (!s.drain(m_error))
        return false;
    // Needs both streams complete; the muxer seeks back to fill in sizes and counts it did not
    // know at the start.
    if (const int r = av_write_trailer(s.format.get()); r < 0) {
        m_error = "The AVI file could not be written: " + avError(r);
        return false;
    }
    avio_flush(s.io.get());
    // Write errors met while flushing are not returned but kept in the context, so they are
    // checked before the commit.
    if (s.io->error < 0) {
        m_error = "The AVI file could not be written: " + avError(s.io->error);
        return false;
    }
    // The last step, so that no earlier failure can touch the target.
    if (const FileResult r = s.file->commit(); !r) {
        m_error = r.error;
        return false;
    }
    return true;
}

std::vector<VideoEncoderInfo> AviVideoEncoders()
{
    quietLibav();
    std::vector<VideoEncoderInfo> list;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi)
        return list;
    void* it = nullptr;
    while (const AVCodec* c = av_codec_iterate(&it)) {
        if (!av_codec_is_encoder(c) || c->type != AVMEDIA_TYPE_VIDEO)
            continue;
        // Leaves out encoders that are experimental or flagged as hardware.
        if (c->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE))
            continue;
        const std::string name = c->name;
        // rawvideo is what an empty encoder name already selects. The underscore test goes by name
        // alone and drops h264_nvenc, for instance.
        if (name == "rawvideo" || name.find('_') != std::string::npos) // wrappers of hardware encoders
            continue;
        // AV1 has no place in AVI files, and one of its encoders never
        // returns from a probe that sends it no frame.
        if (c->id == AV_CODEC_ID_AV1)
            continue;
        // Only 1 is a clear yes; 0 means no and a negative result means unknown.
        if (avformat_query_codec(avi, c->id, FF_COMPLIANCE_NORMAL) != 1)
            continue;
        list.push_back({ name, c->long_name ? c->long_name : name });
    }
    return list;
}

bool VideoEncoderAccepts(const std::string& encoder, int width, int height)
{
    quietLibav();
    const AVCodec* codec = findEncoder(encoder);
    if (!codec || width <= 0 || height <= 0)
        return false;
    // Built as open() builds it, so the probe meets the same pixel format choice.
    CodecContextPtr c = makeVideoContext(codec, encoder, { width, height }, 10, 100);
    if (!c)
        return false;
    // Whether the encoder takes the size does not depend on its threads, and
    // an encoder opened with a thread per core starts them all only to be
    // closed again.
    c->thread_count = 1;
    // Opening is the whole test; the context is freed on return.
    return avcodec_open2(c.get(), codec, nullptr) >= 0;
}

} // namespace kv
