// PackedImage: a Surface's header followed by its palette and rows packed
// losslessly with LZO1X-1 or zlib, stored byte for byte in project files and
// picture resources. The record is held as its exact bytes; its size is the
// record size that holders store beside it.
//
// Layout (little-endian): 0 method (10 = LZO1X-1; any other value = a zlib
// stream: 1 to 9 zlib's level that packed it, 11 PACK_ZLIB_SHORT, 12
// PACK_DEFLATE), 1 depth, 2-3
// reserved (written 0, ignored), 4 unpacked_size (palette plus rows), 8
// palette_count, 10 width, 12 height, 14 stride, 16 red_mask, 20 green_mask,
// 24 blue_mask, 28 the packed stream, then 4 reserved bytes (written 0,
// ignored). Record size = stream length + 32.
//
// Failures are reported to the message log with the texts named below and
// give an empty result; nothing is shown to the user. Every function may run
// on any thread at the same time as the others.
#pragma once

#include "core/imaging/surface.h"
#include "platform/geom.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

using PackedImage = std::vector<uint8_t>;

// PACK_DEFLATE: the smaller zlib stream the export packs its pictures of a
// byte per pixel as, made by libdeflate (about 0.91 of PACK_ZLIB's size on
// text, at 1.2 times its time), read back by any zlib inflate.
// PACK_ZLIB_SHORT: zlib at level 9 searching at most kShortChain links of a
// hash chain instead of 4096, what the export packs its full-colour pictures
// with: about 0.43 of PACK_ZLIB's time for 0.3 to 0.4 % more bytes on screen
// pictures of several hundred colours.
enum PackMethod : uint8_t { PACK_ZLIB = 9, PACK_LZO = 10, PACK_ZLIB_SHORT = 11, PACK_DEFLATE = 12 };
constexpr int kShortChain = 1024;

// What decides PACK_DEFLATE's bytes besides the input: "libdeflate <version>
// level <level>".
const std::string& pack_deflate_name();

struct PackedImageHeader {
    static constexpr size_t kSize = 28;
    static constexpr size_t kRecordOverhead = 32; // header plus trailing reserved bytes

    uint8_t method = PACK_ZLIB;
    uint8_t depth = 0;
    uint32_t unpacked_size = 0;
    uint16_t palette_count = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t stride = 0;
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;

    // The fields as stored; null when the record is shorter than 32 bytes.
    // Nothing is checked beyond that (see packed_image_check).
    static std::optional<PackedImageHeader> read(std::span<const uint8_t> record);
    void write(uint8_t* out) const;
    // Palette bytes: 4 per entry when the masks are 1, 2, 3, else 3.
    uint64_t paletteBytes() const;
};

// The header of a record when every field agrees with the others and with the
// data present: depth 8, 16, 24 or 32; stride ≥ width × depth / 8; stride ×
// height + palette bytes == unpacked_size; an unpacked size the packed stream
// can produce at all. Null otherwise.
std::optional<PackedImageHeader> packed_image_check(std::span<const uint8_t> record);

// Packs the surface's palette and rows with the method (a zlib level, LZO,
// PACK_ZLIB_SHORT or PACK_DEFLATE). Empty on failure (logged "lossless_encode compress2
// ERROR!"): an invalid zlib level, a
// compressor error, or a surface whose 4-byte palette is not marked by masks
// 1, 2, 3 (such a record could not be read back).
PackedImage lossless_encode(const Surface& surface, uint8_t method);

// The record lossless_encode gives for a surface without palette of this
// depth (16, 24 or 32), size, stride and masks whose rows are `rows`
// (stride × height bytes, top row first), packed straight from the caller's
// memory. Empty on failure, as above, and for an 8-bit depth or rows of
// another length.
PackedImage lossless_encode_rows(std::span<const uint8_t> rows, uint8_t depth, uint16_t width,
    uint16_t height, uint16_t stride, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
    uint8_t method);

// Unpacks a record (its whole bytes). Null on failure: a header that does not
// check out (logged "lossless_decode header ERROR!"), a stream the
// decompressor rejects or that would overrun unpacked_size (logged
// "lossless_decode uncompress[0] ERROR!"), or one that unpacks to a different
// length (logged "lossless_decode uncompress[1] ERROR!"). Never a partly
// filled surface.
SurfacePtr lossless_decode(std::span<const uint8_t> record);

// True when the record's header checks out and its stream unpacks to exactly
// unpacked_size bytes: for zlib, to the stream's end with its Adler-32
// checksum verified. The pixels are not kept: a check of a record that is
// passed on packed. Failures are not logged.
bool lossless_unpacks(std::span<const uint8_t> record);

// The first `rows` rows of a record's picture (and its palette), unpacked
// only as far as they reach: for a caller that shows just the top of a
// picture. The surface may hold more rows (height() says how many); the
// stream past them is not checked. Null when rows < 1 or the record cannot
// be unpacked that far.
SurfacePtr lossless_decode_top(std::span<const uint8_t> record, int rows);

// The pixels of rect (exclusive right and bottom) of a record, in a new
// surface of the same depth, masks and palette with rows padded to 4 bytes.
// Null when the rectangle is empty, reaches outside the image (logged
// "lossless_decode_rect ERROR!") or the record cannot be unpacked.
SurfacePtr lossless_decode_rect(std::span<const uint8_t> record, const Rect& rect);

} // namespace kv
