// cursor_item: one distinct pointer shape of a recording, and its file record.
//
// File record (little-endian; V = archive_version(), gates apply to reading):
//   icon flag        4 bytes: 1 for an icon, 0 for a pointer; ignored when read
//   hotspot x, y     4 bytes each
//   ibeam            4 bytes
//   shape            a bitmap as a .bmp file image (bitmap_serialize), present
//                    only when there is one to write
//   has replacement  1 byte                                     V >= 18
//   replacement      a bitmap as above, then its hotspot x and y (4 bytes
//                    each), when has replacement is 1            V >= 18
// A reader cannot tell from the record whether a shape follows: it tries to
// read one and, when the bytes are not a bitmap, goes back to where it was and
// takes the built-in arrow instead, so the fields after it stay aligned.
//
// Pictures are shared, never changed once made: copies of an entry (a copied
// or split track, a merged movie) refer to the same pictures, which go when
// the last entry holding them goes. `owned` is kept for the document's
// bookkeeping (which of two tracks made an entry); it releases nothing.
#pragma once

#include "platform/archive.h"
#include "platform/cursor_image.h"
#include "platform/dib.h"

#include <cstdint>
#include <memory>

namespace kv {

// A pointer as the capture layer names it: an identifier stable while the
// pointer keeps its shape (0 = none). The two system pointers have fixed
// values.
using CursorHandle = uint64_t;
inline constexpr CursorHandle kNoCursor = 0;
inline constexpr CursorHandle kArrowCursor = ~CursorHandle(0);
inline constexpr CursorHandle kIBeamCursor = ~CursorHandle(0) - 1;

struct cursor_item {
    int32_t ibeam = 0; // 1 when made from the system I-beam pointer
    uint16_t hotspot_x = 0;
    uint16_t hotspot_y = 0;
    // While recording: the captured pointer picture; null after a load.
    std::shared_ptr<const CursorImage> icon;
    // While recording: the pointer this entry was made from; 0 after a load.
    CursorHandle source_cursor = kNoCursor;
    uint8_t owned = 0; // 1 for entries made while recording
    // The shape as one bitmap of double height: the AND mask above the colour
    // image (StackCursorBitmaps).
    std::shared_ptr<const Dib> bitmap;
    // bitmap as a 32-bit shadow picture (MaskToDib32 with alpha 32), for
    // drawing and export.
    std::shared_ptr<const Dib> bitmap32;
    // A 32-bit picture shown instead of the shape, or null, and its hotspot.
    std::shared_ptr<const Dib> replacement;
    int32_t replacement_hotspot_x = 0;
    int32_t replacement_hotspot_y = 0;

    // Writes or reads the record; always true. Writing an entry with an icon
    // takes the flag and hotspot from the icon and rebuilds bitmap from it.
    // Reading an entry without a readable shape gives the arrow with its
    // hotspot and ibeam 0. A replacement announced but not readable throws
    // ArchiveException (BadData); a short archive throws ArchiveException.
    bool serialize(Archive& ar);

    // True when other shows the same shape: other present, equal hotspots,
    // both with a bitmap of the same size, and the records serialize would
    // write for the two entries are the same bytes.
    bool same_shape(const cursor_item* other) const;

    // The entry for the built-in arrow: its picture, hotspot and ibeam 0, as a
    // load makes it when no shape was stored.
    static cursor_item arrow();

private:
    // The record as serialize writes it, without changing the entry.
    void write(Archive& ar, const Dib* shape) const;
};

// The alpha of the shadow picture made from a shape.
inline constexpr uint8_t kCursorShadowAlpha = 32;

} // namespace kv
