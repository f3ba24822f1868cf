// The pictures of a captured frame's blocks, copied out of a grabbed buffer
// on the capture thread and packed later on the compression thread.
#pragma once

#include "core/document/rect_item.h"
#include "core/imaging/surface.h"
#include "platform/geom.h"
#include "platform/pixel_buffer.h"
#include "platform/screen_format.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// The pixels of area (in buffer coordinates) as a 24-bit picture (blue, green,
// red; masks 0xFF0000, 0xFF00, 0xFF), whatever the screen's depth: 16- and
// 32-bit pixels through the screen's masks (a channel of fewer than 8 bits
// is widened by repeating its top bits), 8-bit pixels through the palette.
// Null when the area does not lie inside the buffer.
SurfacePtr copyBlock24(const PixelBuffer& buffer, const Rect& area, const ScreenFormat& format);

// The pixels of area at the screen's own depth and masks; 8-bit pictures
// carry the screen's 256 palette entries. Null as above.
SurfacePtr copyBlockScreen(const PixelBuffer& buffer, const Rect& area, const ScreenFormat& format);

// Takes block i of a captured frame out of buffer (area in buffer
// coordinates). Blocks at the screen's depth of 16, 24 or 32 bits are packed
// at once into frame.data[i] (kind BLOCK_PACKED): whole rows of a top-down
// buffer whose stride is the packed picture's straight from the buffer, any
// other area after gathering its rows into `rows`, memory the caller keeps
// between frames. The record is the one the compression thread makes of
// copyBlockScreen's picture. Other blocks (8-bit screens, or 24-bit blocks
// when not screenDepth) are copied into frame.captured[i] for the compression
// thread. False when the block could be neither copied nor packed.
// The area block i of a frame is taken from (areas in buffer coordinates).
// A block of a top-down buffer whose rows lie as the packed picture has them
// is widened to whole rows when it already spans at least three quarters of
// the width and overlaps no other block: the few unchanged pixels this adds
// cost less to pack than gathering the rows would, since whole rows pack
// straight from the buffer. Other blocks keep their area.
Rect blockArea(const PixelBuffer& buffer, std::span<const Rect> areas, int i, const ScreenFormat& format,
    bool screenDepth);

bool takeBlock(rect_item& frame, int i, const PixelBuffer& buffer, const Rect& area,
    const ScreenFormat& format, bool screenDepth, std::vector<uint8_t>& rows);

} // namespace kv
