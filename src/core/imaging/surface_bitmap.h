// Conversions between surfaces and bitmaps (Dib), and the pointer pictures
// the SWF export and the tray need. Results are owned by the caller; null
// means the conversion could not be made.
#pragma once

#include "core/imaging/surface.h"
#include "platform/cursor_image.h"
#include "platform/dib.h"

#include <cstdint>
#include <memory>
#include <span>

namespace kv {

// A 24-bit bitmap of the size (rows padded to 4 bytes), all black.
std::unique_ptr<Dib> create_dib24(int32_t width, int32_t height);

// The surface as an upright bitmap: 32-bit for 32-bit surfaces (the fourth
// byte of each pixel is the source value's top byte), else 24-bit. 8-bit
// pixels go through the palette, others through the masks. Null for a surface
// without pixels.
std::unique_ptr<Dib> surface_to_bitmap(const Surface& surface);

// A 32-bit bitmap as a surface in the byte order alpha, red, green, blue
// (masks 0xFF00, 0xFF0000, 0xFF000000), top row first. Null for another bit
// count.
SurfacePtr surface_from_bitmap32(const Dib& bitmap);

// lossless_decode then surface_to_bitmap.
std::unique_ptr<Dib> record_to_bitmap(std::span<const uint8_t> record);

// A pointer bitmap of double height (AND mask above, XOR image below) as an
// 8-bit surface of the pointer's size with 256 palette entries of 4 bytes
// (red, green, blue, alpha) and masks 0; index 255 is transparent. Mode 0 keeps
// the pointer's colours (an all-inverting pointer is drawn opaque black), mode
// 1 gives its black silhouette. Null for a bitmap of odd or zero height.
SurfacePtr surface_from_cursor_mask(const Dib& bitmap, int mode);

// An icon (hotspot 0, 0) of the region of the bitmap: a 32-bit colour image
// and an all-zero AND mask. Null when the region is empty.
std::unique_ptr<CursorImage> bitmap_region_to_icon(
    const Dib& bitmap, int32_t x, int32_t y, int32_t width, int32_t height);

} // namespace kv
