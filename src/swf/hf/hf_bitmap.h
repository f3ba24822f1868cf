// HFBitmap: a rectangle filled with a bitmap (JPEG or lossless), drawn
// without an outline. The bitmap definition is appended to the frame just
// before the shape that uses it.
#pragma once

#include "swf/hf/hf_shape.h"

#include <cstdint>
#include <span>

namespace kv {

class HFBitmap : public HFRectangle {
public:
    // A JPEG stream, referenced until the movie is written.
    HFBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width, int height, const uint8_t* jpeg,
        uint32_t length);
    // Pixel rows (padded to 4 bytes) and a palette, compressed by the tag.
    HFBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int format, int width, int height,
        int colourTableSize, bool alpha, std::span<const uint8_t> pixels, std::span<const uint8_t> palette);
    // No bitmap yet and the default line: the caller sets both.
    HFBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
};

} // namespace kv
