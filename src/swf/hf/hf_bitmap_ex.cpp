/*
 * Draws a bitmap rectangle whose shape id is reserved during construction. The fill is set first,
 * so the bitmap's tag takes its character id before the shape does; AddToFrame later hands the
 * reserved id to DefineAndPlace, which writes bitmap, shape and placement.
 */
#include "swf/hf/hf_bitmap_ex.h"

#include "swf/swf_tag.h"

namespace kv {

HFBitmap_ex::HFBitmap_ex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int width, int height,
    const uint8_t* jpeg, uint32_t length)
    : HFBitmap(x0, y0, x1, y1, width, height, jpeg, length)
    , clip(x0, y0, x1, y1)
    , m_shapeId(NextCharacterId())
{
}

HFBitmap_ex::HFBitmap_ex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int format, int width, int height,
    int colourTableSize, bool alpha, std::span<const uint8_t> compressed)
    : HFBitmap(x0, y0, x1, y1)
    , clip(x0, y0, x1, y1)
    , m_shapeId(0)
{
    SetLosslessBitmapFill(format, width, height, colourTableSize, alpha, compressed);
    lineWidth = 0;
    // Taken in the body because the fill's tag must get its id first; an initialiser would run
    // before SetLosslessBitmapFill and reverse the two ids.
    m_shapeId = NextCharacterId();
}

HFBitmap_ex::HFBitmap_ex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int format, int width, int height,
    int colourTableSize, bool alpha, std::span<const uint8_t> pixels, std::span<const uint8_t> palette)
    : HFBitmap(x0, y0, x1, y1, format, width, height, colourTableSize, alpha, pixels, palette)
    , clip(x0, y0, x1, y1)
    , m_shapeId(NextCharacterId())
{
}

void HFBitmap_ex::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    // The reserved id serves the first definition; a block defined again
    // (after a setter cleared `defined`) takes a new one, as ids are unique.
    std::optional<uint16_t> id;
    if (!m_shapeIdUsed && !defined) {
        id = m_shapeId;
        m_shapeIdUsed = true;
    }
    // With an empty id the shape tag picks its own; for a block still defined, only a placement is
    // written.
    DefineAndPlace(
        frame, stage, [this](FDTDefineShape3& shape) { AddRectangleRecords(shape); }, id);
}

void HFBitmap_ex::SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    SetBounds(x0, y0, x1, y1);
    clip = SWFRect(x0, y0, x1, y1);
}

} // namespace kv
