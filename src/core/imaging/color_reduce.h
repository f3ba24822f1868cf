// Reducing pictures for the SWF and GIF exports: to 8-bit palette pictures
// over the current palette, or to the 32-bit alpha, red, green, blue byte
// order the SWF export stores.
#pragma once

#include "core/imaging/act_palette.h"
#include "core/imaging/surface.h"

#include <cstdint>
#include <span>

namespace kv {

enum ReduceMode : int { REDUCE_ARGB32 = 1, REDUCE_PALETTE = 3 };

// A new picture, or null when nothing was done (the given one is untouched in
// every case):
// - 8-bit, any mode: 256 palette entries, entry i starting as (i, 2i, 3i)
//   mod 256 and the picture's own entries copied over the first ones; rows
//   padded to 4 bytes; masks kept.
// - 16, 24 or 32 bits, mode 1: 32-bit with masks 0xFF00, 0xFF0000,
//   0xFF000000 (bytes alpha, red, green, blue); alpha 255, or for a 32-bit
//   picture that is not opaque, the top byte of each pixel value.
// - 16, 24 or 32 bits, mode 3: 8-bit over the current palette (ColorLookup
//   with L = 8), masks 0. A 32-bit picture that is not opaque turns pixels of
//   alpha (top byte) 49 or less into index 128, and when there is one, the
//   result carries 4-byte entries (masks 1, 2, 3), entry 128 being (0, 0, 0, 0).
// - Other depths or modes: null.
SurfacePtr surface_reduce_colors(const Surface& surface, int mode, bool opaque);
// The same, mode 3 mapping to the given palette instead of the current one.
SurfacePtr surface_reduce_colors(const Surface& surface, int mode, bool opaque, const ActPalette& palette);

// The picture (16, 24 or 32 bits) as 8-bit indices into a table of exactly
// its colours, when it has 256 or fewer: entries of 3 bytes (red, green,
// blue as mode 1 would give them) in the order the colours first appear, top
// row first, masks 0, rows padded to 4 bytes. Any fourth byte of a pixel is
// ignored (the picture counts as opaque). Null for other depths or more
// colours; the given picture is untouched.
SurfacePtr surface_exact_palette(const Surface& surface);

// 1 when a packed record can go into an SWF file unchanged: a zlib stream of
// level 9, PACK_ZLIB_SHORT or PACK_DEFLATE, at least 128 bytes, and either 8-bit with 256
// palette entries, or 8-bit with 1 to 255 entries of 3 bytes (masks 0) and
// mode not 3, or 32-bit with masks 0xFF00, 0xFF0000, 0xFF000000 and mode not
// 3. Otherwise 0.
int record_is_export_ready(std::span<const uint8_t> record, int mode);

} // namespace kv
