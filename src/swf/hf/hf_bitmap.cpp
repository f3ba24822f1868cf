/*
 * Builds rectangles filled with a bitmap by passing the image to the inherited fill setters, which
 * create the bitmap tag at once; the tag waits in the object until the shape is written.
 */
#include "swf/hf/hf_bitmap.h"

namespace kv {

HFBitmap::HFBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width, int height, const uint8_t* jpeg,
    uint32_t length)
    : HFRectangle(x1, y1, x2, y2)
{
    SetJpegBitmapFill(width, height, jpeg, length);
    // With zero width AddStyles adds no line style.
    lineWidth = 0;
}

HFBitmap::HFBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int format, int width, int height,
    int colourTableSize, bool alpha, std::span<const uint8_t> pixels, std::span<const uint8_t> palette)
    : HFRectangle(x1, y1, x2, y2)
{
    SetPixelBitmapFill(format, width, height, colourTableSize, alpha, pixels, palette);
    lineWidth = 0;
}

HFBitmap::HFBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    : HFRectangle(x1, y1, x2, y2)
{
}

} // namespace kv
