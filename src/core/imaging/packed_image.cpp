#include "core/imaging/packed_image.h"

#include "core/util/deflate_compressor.h"
#include "core/util/msglog.h"
#include "core/util/zlib_deflater.h"
#include "core/util/zlib_stream.h"
#include "platform/bitmap_headers.h"
#include "platform/memory_pages.h"

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace kv {

namespace {

// The largest expansion a stream can give per packed byte: deflate reaches at
// most 1032:1; an LZO1X length-extension byte adds at most 255 bytes.
constexpr uint64_t kZlibMaxRatio = 1032;
constexpr uint64_t kLzoMaxRatio = 256;
constexpr uint64_t kStreamSlack = 1024;

// PACK_DEFLATE's level: the smallest streams the first export can afford on
// two cores (deflate_levels_bench, swf_export_bench).
constexpr int kPackDeflateLevel = 10;

// Records from this size on have their pages asked for at once.
constexpr size_t kPrefaultFrom = 64 * 1024;

bool lzoReady()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = lzo_init() == LZO_E_OK; });
    return ok;
}

// Per-thread work memory of the packer: the output buffer and LZO's
// dictionary stay allocated between calls on the capture thread, where
// every changed block is packed. Buffers up to 64 MB are kept: a full
// 3840 × 2160 frame at 32 bits needs about 35 MB, and getting that much
// fresh memory for every frame costs far more than packing it. The output
// buffer is not cleared when it grows: the packer writes only the stream's
// length of it, so pages past the longest stream so far are never touched.
class Scratch {
public:
    uint8_t* buffer(size_t size)
    {
        if (m_bufferSize < size) {
            m_buffer.reset();
            m_bufferSize = 0;
            m_buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
            m_bufferSize = size;
        }
        return m_buffer.get();
    }
    uint8_t* lzoMemory()
    {
        if (m_lzo.empty())
            m_lzo.resize(LZO1X_1_MEM_COMPRESS);
        return m_lzo.data();
    }
    // PACK_DEFLATE's compressor, kept for the thread's next blocks (one
    // that memory was short for is asked for again the next time).
    DeflateCompressor* deflater()
    {
        if (!m_deflater || !m_deflater->ok())
            m_deflater = std::make_unique<DeflateCompressor>(kPackDeflateLevel);
        return m_deflater->ok() ? m_deflater.get() : nullptr;
    }
    // PACK_ZLIB_SHORT's compressor, kept like PACK_DEFLATE's.
    ZlibDeflater* shortDeflater()
    {
        if (!m_shortDeflater || !m_shortDeflater->ok())
            m_shortDeflater = std::make_unique<ZlibDeflater>(int(PACK_ZLIB), kShortChain);
        return m_shortDeflater->ok() ? m_shortDeflater.get() : nullptr;
    }
    void release()
    {
        if (m_bufferSize > (size_t(64) << 20)) {
            m_buffer.reset();
            m_bufferSize = 0;
        }
    }

private:
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferSize = 0;
    std::vector<uint8_t> m_lzo;
    std::unique_ptr<DeflateCompressor> m_deflater;
    std::unique_ptr<ZlibDeflater> m_shortDeflater;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

PackedImage encodeFailed()
{
    scratch().release();
    msglog_add("lossless_encode compress2 ERROR!");
    return {};
}

} // namespace

const std::string& pack_deflate_name()
{
    static const std::string name
        = DeflateCompressor::LibraryName() + " level " + std::to_string(kPackDeflateLevel);
    return name;
}

std::optional<PackedImageHeader> PackedImageHeader::read(std::span<const uint8_t> r)
{
    if (r.size() < kRecordOverhead)
        return std::nullopt;
    PackedImageHeader h;
    h.method = r[0];
    h.depth = r[1];
    h.unpacked_size = readLe32(&r[4]);
    h.palette_count = readLe16(&r[8]);
    h.width = readLe16(&r[10]);
    h.height = readLe16(&r[12]);
    h.stride = readLe16(&r[14]);
    h.red_mask = readLe32(&r[16]);
    h.green_mask = readLe32(&r[20]);
    h.blue_mask = readLe32(&r[24]);
    return h;
}

void PackedImageHeader::write(uint8_t* out) const
{
    out[0] = method;
    out[1] = depth;
    out[2] = out[3] = 0;
    writeLe32(out + 4, unpacked_size);
    writeLe16(out + 8, palette_count);
    writeLe16(out + 10, width);
    writeLe16(out + 12, height);
    writeLe16(out + 14, stride);
    writeLe32(out + 16, red_mask);
    writeLe32(out + 20, green_mask);
    writeLe32(out + 24, blue_mask);
}

uint64_t PackedImageHeader::paletteBytes() const
{
    bool rgba = red_mask == 1 && green_mask == 2 && blue_mask == 3;
    return uint64_t(palette_count) * (rgba ? 4 : 3);
}

std::optional<PackedImageHeader> packed_image_check(std::span<const uint8_t> record)
{
    auto h = PackedImageHeader::read(record);
    if (!h)
        return std::nullopt;
    if (h->depth != 8 && h->depth != 16 && h->depth != 24 && h->depth != 32)
        return std::nullopt;
    if (uint64_t(h->stride) * 8 < uint64_t(h->width) * h->depth)
        return std::nullopt;
    if (uint64_t(h->stride) * h->height + h->paletteBytes() != h->unpacked_size)
        return std::nullopt;
    uint64_t packed = record.size() - PackedImageHeader::kRecordOverhead;
    uint64_t ratio = h->method == PACK_LZO ? kLzoMaxRatio : kZlibMaxRatio;
    if (h->unpacked_size > packed * ratio + kStreamSlack)
        return std::nullopt;
    return h;
}

namespace {

// Packs in, the palette and rows of a picture of the header's shape (every
// field but method and unpacked_size, which come from here).
PackedImage encodeBytes(std::span<const uint8_t> in, PackedImageHeader h, uint8_t method)
{
    const size_t n = in.size();
    size_t packedLength = 0;
    uint8_t* work = nullptr;

    if (method == PACK_LZO) {
        if (!lzoReady())
            return encodeFailed();
        // LZO1X-1's documented worst case for incompressible input.
        const size_t bound = n + n / 16 + 64 + 3;
        work = scratch().buffer(bound);
        uint8_t* wrkmem = scratch().lzoMemory();
        lzo_uint outLength = bound;
        if (lzo1x_1_compress(in.data(), n, work, &outLength, wrkmem) != LZO_E_OK)
            return encodeFailed();
        packedLength = outLength;
    } else if (method == PACK_DEFLATE) {
        DeflateCompressor* deflater = scratch().deflater();
        if (!deflater)
            return encodeFailed();
        const size_t bound = deflater->ZlibBound(n);
        work = scratch().buffer(bound);
        packedLength = deflater->Zlib(in, { work, bound });
        if (packedLength == 0)
            return encodeFailed();
    } else if (method == PACK_ZLIB_SHORT) {
        ZlibDeflater* deflater = scratch().shortDeflater();
        const size_t bound = deflater ? deflater->Bound(n) : 0;
        if (bound == 0)
            return encodeFailed();
        work = scratch().buffer(bound);
        packedLength = deflater->Compress(in, { work, bound });
        if (packedLength == 0)
            return encodeFailed();
    } else {
        const size_t bound = std::max<size_t>(compressBound(uLong(n)), n + n / 64 + 256);
        work = scratch().buffer(bound);
        uLongf outLength = bound;
        if (compress2(work, &outLength, in.data(), uLong(n), int(method)) != Z_OK)
            return encodeFailed();
        packedLength = outLength;
    }

    h.method = method;
    h.unpacked_size = uint32_t(n);

    // The record is new memory each time (a recording keeps every frame's):
    // its pages are asked for at once, and written once.
    const size_t recordSize = packedLength + PackedImageHeader::kRecordOverhead;
    PackedImage record;
    record.reserve(recordSize);
    if (recordSize >= kPrefaultFrom)
        prefaultPages(record.data(), recordSize);
    uint8_t header[PackedImageHeader::kSize];
    h.write(header);
    record.insert(record.end(), header, header + PackedImageHeader::kSize);
    record.insert(record.end(), work, work + packedLength);
    record.insert(record.end(), PackedImageHeader::kRecordOverhead - PackedImageHeader::kSize, 0);
    scratch().release();
    return record;
}

PackedImage encodePacked(const Surface& surface, uint8_t method)
{
    bool marked = surface.red_mask() == 1 && surface.green_mask() == 2 && surface.blue_mask() == 3;
    if ((surface.paletteForm() == Surface::PaletteForm::Rgba4) != marked && surface.palette_count() > 0)
        return encodeFailed();
    PackedImageHeader h;
    h.depth = surface.depth();
    h.palette_count = surface.palette_count();
    h.width = surface.width();
    h.height = surface.height();
    h.stride = surface.stride();
    h.red_mask = surface.red_mask();
    h.green_mask = surface.green_mask();
    h.blue_mask = surface.blue_mask();
    return encodeBytes(surface.data(), h, method);
}

} // namespace

PackedImage lossless_encode(const Surface& surface, uint8_t method)
{
    try {
        return encodePacked(surface, method);
    } catch (const std::bad_alloc&) {
        return encodeFailed();
    }
}

PackedImage lossless_encode_rows(std::span<const uint8_t> rows, uint8_t depth, uint16_t width,
    uint16_t height, uint16_t stride, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
    uint8_t method)
{
    if ((depth != 16 && depth != 24 && depth != 32) || uint32_t(stride) * 8 < uint32_t(width) * depth
        || rows.size() != size_t(stride) * height)
        return encodeFailed();
    PackedImageHeader h;
    h.depth = depth;
    h.palette_count = 0;
    h.width = width;
    h.height = height;
    h.stride = stride;
    h.red_mask = red_mask;
    h.green_mask = green_mask;
    h.blue_mask = blue_mask;
    try {
        return encodeBytes(rows, h, method);
    } catch (const std::bad_alloc&) {
        return encodeFailed();
    }
}

SurfacePtr lossless_decode(std::span<const uint8_t> record)
{
    auto h = packed_image_check(record);
    if (!h) {
        msglog_add("lossless_decode header ERROR!");
        return nullptr;
    }
    SurfacePtr s = Surface::makeForOverwrite(
        h->width, h->height, h->depth, h->stride, h->palette_count, h->red_mask, h->green_mask, h->blue_mask);
    if (!s || s->unpacked_size() != h->unpacked_size) {
        msglog_add("lossless_decode header ERROR!");
        return nullptr;
    }
    const uint8_t* in = record.data() + PackedImageHeader::kSize;
    const size_t inLength = record.size() - PackedImageHeader::kRecordOverhead;
    uint8_t* out = s->data().data();
    size_t produced = 0;
    bool ok;
    if (h->method == PACK_LZO) {
        lzo_uint outLength = h->unpacked_size;
        ok = lzoReady() && lzo1x_decompress_safe(in, inLength, out, &outLength, nullptr) == LZO_E_OK;
        produced = outLength;
    } else {
        uLongf outLength = h->unpacked_size;
        ok = uncompress(out, &outLength, in, uLong(inLength)) == Z_OK;
        produced = outLength;
    }
    if (!ok) {
        msglog_add("lossless_decode uncompress[0] ERROR!");
        return nullptr;
    }
    if (produced != h->unpacked_size) {
        msglog_add("lossless_decode uncompress[1] ERROR!");
        return nullptr;
    }
    return s;
}

namespace {

// Room the LZO decompressor gets beyond the bytes wanted: it stops before an
// instruction that would run past its output, so what it gives can fall
// short of its room by one copy (a long run of equal pixels).
size_t lzoRoom(size_t wanted, size_t whole)
{
    return std::min(whole, wanted + std::max<size_t>(size_t(64) << 10, wanted / 4));
}

// Unpacks the first `wanted` bytes of the stream into out; false when the
// stream gives fewer (cut short or damaged) or when an LZO copy reaches past
// the room it had.
bool unpackFirst(const PackedImageHeader& h, std::span<const uint8_t> stream, uint8_t* out, size_t wanted)
{
    if (h.method == PACK_LZO) {
        if (!lzoReady())
            return false;
        const size_t room = lzoRoom(wanted, h.unpacked_size);
        uint8_t* buffer = scratch().buffer(room);
        lzo_uint produced = room;
        const int result = lzo1x_decompress_safe(stream.data(), stream.size(), buffer, &produced, nullptr);
        if ((result != LZO_E_OK && result != LZO_E_OUTPUT_OVERRUN) || produced < wanted)
            return false;
        std::memcpy(out, buffer, wanted);
        return true;
    }
    ZlibStream z(ZlibStream::Mode::Inflate);
    if (!z.ok())
        return false;
    z->next_in = const_cast<Bytef*>(stream.data());
    z->avail_in = uInt(stream.size());
    z->next_out = out;
    z->avail_out = uInt(wanted);
    int result = Z_OK;
    while (z->avail_out > 0 && result == Z_OK)
        result = inflate(&z.get(), Z_NO_FLUSH);
    return z->avail_out == 0 && (result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR);
}

} // namespace

bool lossless_unpacks(std::span<const uint8_t> record)
{
    const auto h = packed_image_check(record);
    if (!h)
        return false;
    const std::span<const uint8_t> stream(
        record.data() + PackedImageHeader::kSize, record.size() - PackedImageHeader::kRecordOverhead);
    if (h->method == PACK_LZO) {
        // LZO keeps no checksum: unpacking all of it is the check.
        if (!lzoReady())
            return false;
        lzo_uint produced = h->unpacked_size;
        const bool ok = lzo1x_decompress_safe(stream.data(), stream.size(),
                            scratch().buffer(h->unpacked_size), &produced, nullptr)
                == LZO_E_OK
            && produced == h->unpacked_size;
        scratch().release();
        return ok;
    }
    // Inflated through a small window that is written over again and again.
    constexpr size_t kWindow = size_t(64) << 10;
    uint8_t* window = scratch().buffer(kWindow);
    ZlibStream z(ZlibStream::Mode::Inflate);
    if (!z.ok())
        return false;
    z->next_in = const_cast<Bytef*>(stream.data());
    z->avail_in = uInt(stream.size());
    uint64_t produced = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        z->next_out = window;
        z->avail_out = uInt(kWindow);
        result = inflate(&z.get(), Z_NO_FLUSH);
        produced += kWindow - z->avail_out;
        if (produced > h->unpacked_size)
            return false;
    }
    return result == Z_STREAM_END && produced == h->unpacked_size;
}

SurfacePtr lossless_decode_top(std::span<const uint8_t> record, int rows)
{
    auto h = packed_image_check(record);
    if (!h) {
        msglog_add("lossless_decode header ERROR!");
        return nullptr;
    }
    if (rows < 1)
        return nullptr;
    if (rows >= h->height)
        return lossless_decode(record);
    SurfacePtr s = Surface::makeForOverwrite(h->width, uint16_t(rows), h->depth, h->stride, h->palette_count,
        h->red_mask, h->green_mask, h->blue_mask);
    if (!s) {
        msglog_add("lossless_decode header ERROR!");
        return nullptr;
    }
    const std::span<const uint8_t> stream(
        record.data() + PackedImageHeader::kSize, record.size() - PackedImageHeader::kRecordOverhead);
    if (unpackFirst(*h, stream, s->data().data(), s->unpacked_size()))
        return s;
    // A copy that ran past the room given, or a damaged stream: the whole
    // picture says which, and serves when it unpacks.
    return lossless_decode(record);
}

SurfacePtr lossless_decode_rect(std::span<const uint8_t> record, const Rect& rect)
{
    if (rect.isEmpty() || record.empty())
        return nullptr;
    SurfacePtr full = lossless_decode(record);
    if (!full)
        return nullptr;
    if (!Rect { 0, 0, full->width(), full->height() }.contains(rect)) {
        msglog_add("lossless_decode_rect ERROR!");
        return nullptr;
    }
    const int bpp = full->bytesPerPixel();
    SurfacePtr out = Surface::make(uint16_t(rect.width()), uint16_t(rect.height()), full->depth(),
        surface_stride_for(rect.width(), full->depth()), full->palette_count(), full->red_mask(),
        full->green_mask(), full->blue_mask(), full->paletteForm());
    if (!out)
        return nullptr;
    std::memcpy(out->palette(), full->palette(), full->paletteBytes());
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(
            out->row(y), full->row(rect.top + y) + size_t(rect.left) * bpp, size_t(rect.width()) * bpp);
    return out;
}

} // namespace kv
