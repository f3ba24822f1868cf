// HFBitmap_ex: a bitmap block of an exported movie: a rectangle without
// outline filled with one bitmap. Its shape takes a character id of its own
// at construction, right after its bitmap's, so a block's ids are known
// before it is added to a frame.
#pragma once

#include "swf/hf/hf_bitmap.h"

#include <cstdint>
#include <span>

namespace kv {

class HFBitmap_ex : public HFBitmap {
public:
    // JPEG bytes, referenced until the movie is written (DefineBitsJPEG2).
    HFBitmap_ex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int width, int height, const uint8_t* jpeg,
        uint32_t length);
    // Colour table and rows already compressed with zlib in the lossless
    // layout; copied, so the caller may free them at once (DefineBitsLossless,
    // or DefineBitsLossless2 with alpha).
    HFBitmap_ex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int format, int width, int height,
        int colourTableSize, bool alpha, std::span<const uint8_t> compressed);
    // Pixel rows (padded to 4 bytes) and a colour table of 3 bytes per entry
    // (4 with alpha), compressed by the tag.
    HFBitmap_ex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int format, int width, int height,
        int colourTableSize, bool alpha, std::span<const uint8_t> pixels, std::span<const uint8_t> palette);

    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;
    // Sets the rectangle and keeps a copy of it as the clip.
    virtual void SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    uint16_t ShapeId() const { return m_shapeId; }
    SWFRect clip;

private:
    uint16_t m_shapeId;
    bool m_shapeIdUsed = false;
};

} // namespace kv
