// The export image pass: before a movie is built, the recorded blocks and the
// shared pictures of the export's copy of a project are re-encoded into the
// forms the SWF file carries, for the chosen graphics quality.
//
// Quality codes: 1 high (32-bit ARGB lossless blocks, JPEG quality 100), 3 low
// (8-bit blocks over the export's palette, JPEG quality 40). At the high
// quality a block of 256 colours or fewer is an 8-bit block over a table of
// exactly its colours instead: the same pixels. Lossless blocks are packed
// as zlib streams (PACK_DEFLATE, see ExportBlockForm); one whose full-colour form
// takes 128 bytes or less so becomes a JPEG block.
//
// The pass works on the copy only and uses every core: frames are shared out
// among worker threads, each block being replaced by the thread that owns its
// frame. It is cancelled through the progress interface (IsCancelled),
// polled between blocks; a cancelled pass leaves each block either as it was
// or in its finished form, never half done.
//
// Blocks repeat in screen recordings (a blinking caret, a menu opened again):
// within a pass each distinct block is compressed once and its copies take
// the same bytes, and with a BlockCache, blocks compressed by earlier exports
// are taken from the cache instead of being compressed again.
#pragma once

#include "core/imaging/act_palette.h"
#include "core/imaging/packed_image.h"
#include "export/block_cache.h"
#include "platform/geom.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv {

class glimpser;
class rect_item;
class swf_callback;

enum ExportQuality : int { EXPORT_QUALITY_HIGH = 1, EXPORT_QUALITY_LOW = 3 };

// Lossless blocks of this size or less (record bytes) go into the movie as JPEG.
constexpr size_t kSmallLosslessLimit = 128;

// 100 for the high quality code, 40 otherwise.
int ExportJpegQuality(int code);

// The export form of a lossless block record for the code (see above): its
// kind and bytes; none when the record cannot be decoded or packed. `method`
// packs the lossless forms (the benchmarks weigh zlib's level 9 against it);
// PACK_DEFLATE packs those of a byte per pixel, PACK_ZLIB_SHORT the
// full-colour ones.
std::optional<CachedBlock> ExportBlockForm(
    std::span<const uint8_t> record, int code, const ActPalette& palette, uint8_t method = PACK_DEFLATE);

// The cache key of a record's export form: a hash of the record (the block's
// packed pixels), the code, the palette, the form's version and the encoders
// that make it (their libraries' versions and settings).
BlockKey ExportBlockKey(std::span<const uint8_t> record, int code, const ActPalette& palette);

// The record's export form for the code from the cache, when the entry of
// the key holds one the movie can carry in the record's place: a packed
// form of the code's depth and the record's size whose stream unpacks to the
// size its header claims, with zlib's checksum, or a JPEG form of the
// record's size that decodes to its end. The stream is checked once per
// distinct form in the process (see BlockCache::Find): forms the process
// made itself, packing ahead say, are not unpacked again. None otherwise:
// the caller makes the form afresh.
std::optional<CachedBlock> FindExportForm(
    const BlockCache& cache, const BlockKey& key, std::span<const uint8_t> record, int code);

// Re-encodes one lossless block of a recorded frame for the code (see above);
// the low quality maps its colours to `palette`. A block that is already
// export-ready, is not lossless, or cannot be decoded is left as it is.
// Returns true when the block changed.
bool PrepareExportBlock(
    rect_item& frame, int block, int code, const ActPalette& palette, uint8_t method = PACK_DEFLATE);

// The pass over the copy: every recorded frame's blocks unless `video` (the
// frames then become a video stream and stay as they are), then every shared
// picture of the project's objects, the low quality over `palette`. A packed
// block whose data is damaged (it does not decode, or, already in the export
// form, its stream does not unpack: zlib's checksum) is emptied, so that the
// movie leaves it out and the picture before shows in its place;
// `damagedFrames`, when given, receives how many frames had one.
// Progress: range = frames + pictures, one step per frame and per picture,
// Done at the end. `threads` 0 means one per core the process may use. `cache`, when given,
// supplies and keeps the blocks' export forms (and is trimmed after the
// pass). False only when cancelled. What any of the pass's threads throws
// (out of memory, say) is thrown here once all have ended.
bool PrepareExportImages(glimpser& copy, int code, const ActPalette& palette, swf_callback* progress,
    bool video, unsigned threads = 0, BlockCache* cache = nullptr, int* damagedFrames = nullptr);

// The part of a recorded block (bounds: where the block lies) that lies inside
// rect, as a new zlib-9 packed record of the same depth and palette. Empty
// when the part is empty or the block cannot be decoded.
PackedImage CropPackedBlock(const Rect& rect, const Rect& bounds, std::span<const uint8_t> packed);

} // namespace kv
