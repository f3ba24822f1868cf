// rect_item: one recorded frame. A time on the recording clock and up to 7
// changed blocks of the screen picture, each a rectangle in screen
// coordinates (exclusive right and bottom), a kind byte and the block's data.
//
// File record (little-endian; V = archive_version(), gates apply to reading):
//   count             1 byte, at most 7
//   stored_blocks     1 byte            V >= 4
//   reserved          2 bytes, ignored  V <= 5
//   time              4 bytes, rounded down to a multiple of 100 both ways
//   blocks            count blocks when stored_blocks is 255, else
//                     stored_blocks blocks; each: kind (1 byte), left, top,
//                     right, bottom (4 bytes each), size n (4 bytes), n bytes
//   obsolete text     1 length byte L, L bytes, ignored  V <= 5
// Writing always writes the current form (stored_blocks, no reserved word,
// no obsolete text).
//
// A rect_item owns its blocks' data. It is not synchronised: the document's
// lock guards the frames it holds.
#pragma once

#include "core/imaging/surface.h"
#include "platform/archive.h"
#include "platform/geom.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

// Kinds of a block's data.
enum BlockKind : uint8_t {
    BLOCK_JPEG = 1, // JPEG data (the JPEG capture path, the export's image pass)
    BLOCK_PACKED = 2, // a PackedImage record (core/imaging/packed_image.h)
};

class rect_item {
public:
    // Blocks a frame may use; the arrays hold one more entry.
    static constexpr int kMaxBlocks = 7;
    static constexpr int kSlots = 8;
    // stored_blocks value meaning "the record holds count blocks".
    static constexpr uint8_t kStoredAll = 255;
    // Largest unpacked size check_bug accepts in a PackedImage (16 MiB).
    static constexpr uint32_t kMaxUnpackedSize = 0x1000000;

    // An empty frame: count 0, every kind 2, no data, stored_blocks 255.
    rect_item();

    uint8_t count = 0; // blocks in use, 0 to 7
    std::array<Rect, kSlots> rects {};
    uint32_t time = 0; // ms on the recording clock, a multiple of 100
    std::array<uint8_t, kSlots> kinds {};
    // Each block's bytes; a block's size is data[i].size() (for a
    // PackedImage its record size).
    std::array<std::vector<uint8_t>, kSlots> data {};
    uint8_t stored_blocks = kStoredAll;
    // Capture scratch: per block, the grabbed picture waiting for
    // compression. Used only by the capture engine; never saved or cloned.
    std::array<SurfacePtr, kSlots> captured {};

    // Frees the data of the first count blocks and returns count.
    int FreeData();

    // A copy of the stored blocks (count blocks when stored_blocks is 255,
    // else stored_blocks): their kinds, rectangles and data, with the same
    // stored_blocks, time and count. Null when memory is short.
    std::unique_ptr<rect_item> Clone() const;

    // The number of blocks the file record holds.
    int storedBlockCount() const { return stored_blocks == kStoredAll ? count : stored_blocks; }

    // A frame switched off keeps its blocks but shows none: count is 0 and
    // stored_blocks holds the real number. Switching gives false when the
    // frame already was off, or on.
    bool isOff() const { return stored_blocks != kStoredAll; }
    bool switchOff();
    bool switchOn();

    // Writes or reads the record. Writing more than 7 blocks logs
    // "rect_item::serialize ERROR[0]" and fails without writing; reading more
    // than 7 logs "rect_item::serialize ERROR[1]" and fails. A block size that
    // is negative or larger than what remains of the data throws
    // ArchiveException (BadData); a short archive throws ArchiveException.
    bool serialize(Archive& ar);

    // True when every block below count is usable. A block without data, or a
    // PackedImage announcing more than 16 MiB unpacked, shows "Corrupt
    // frame,disable"; a PackedImage that does not unpack, or JPEG data without
    // a JPEG start, shows "rect_item::check_bug i=%d,type=%d" (block index,
    // count). Either way count becomes 0 and the result is false. The boxes
    // go through appServices() untranslated.
    bool check_bug();
};

} // namespace kv
