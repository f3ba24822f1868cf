#include "core/document/frame_picture.h"

#include "core/imaging/jpeg_decode.h"
#include "core/imaging/surface_ops.h"

#include <algorithm>

namespace kv {

SurfacePtr decode_block(const rect_item& frame, int i)
{
    if (i < 0 || i >= frame.count)
        return nullptr;
    const auto& bytes = frame.data[size_t(i)];
    if (frame.kinds[size_t(i)] == BLOCK_JPEG)
        return jpeg_decode(bytes);
    return lossless_decode(bytes);
}

SurfacePtr make_frame_canvas(const rect_item& frame, int i, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    SurfacePtr block = decode_block(frame, i);
    if (!block)
        return nullptr;
    const uint16_t stride = surface_stride_for(width, block->depth());
    if (stride == 0)
        return nullptr;
    const uint16_t paletteCount = block->depth() == 8 ? block->palette_count() : 0;
    SurfacePtr canvas = Surface::make(uint16_t(width), uint16_t(height), block->depth(), stride, paletteCount,
        block->red_mask(), block->green_mask(), block->blue_mask(), block->paletteForm());
    if (canvas && canvas->paletteBytes() == block->paletteBytes())
        std::copy_n(block->palette(), block->paletteBytes(), canvas->palette());
    return canvas;
}

bool compose_frame(Surface& canvas, const rect_item& frame, Point origin)
{
    bool all = true;
    for (int i = 0; i < frame.count; ++i) {
        SurfacePtr block = decode_block(frame, i);
        if (!block) {
            all = false;
            continue;
        }
        const Rect& r = frame.rects[size_t(i)];
        surface_blit(
            canvas, r.left - origin.x, r.top - origin.y, *block, 0, 0, block->width(), block->height());
    }
    return all;
}

SurfacePtr cut_area(const Surface& canvas, const Rect& area)
{
    if (area.width() <= 0 || area.height() <= 0 || area.left < 0 || area.top < 0
        || area.right > canvas.width() || area.bottom > canvas.height())
        return nullptr;
    const uint16_t stride = surface_stride_for(area.width(), canvas.depth());
    if (stride == 0)
        return nullptr;
    SurfacePtr part = Surface::make(uint16_t(area.width()), uint16_t(area.height()), canvas.depth(), stride,
        canvas.palette_count(), canvas.red_mask(), canvas.green_mask(), canvas.blue_mask(),
        canvas.paletteForm());
    if (!part)
        return nullptr;
    std::copy_n(canvas.palette(), canvas.paletteBytes(), part->palette());
    const size_t rowBytes = size_t(area.width()) * size_t(canvas.bytesPerPixel());
    for (int y = 0; y < area.height(); ++y)
        std::copy_n(canvas.row(area.top + y) + size_t(area.left) * size_t(canvas.bytesPerPixel()), rowBytes,
            part->row(y));
    return part;
}

void replace_blocks(rect_item& frame, std::vector<PackedBlock>& blocks)
{
    frame.FreeData();
    frame.count = uint8_t(std::min<size_t>(blocks.size(), rect_item::kMaxBlocks));
    frame.stored_blocks = rect_item::kStoredAll;
    for (size_t i = 0; i < frame.count; ++i) {
        frame.kinds[i] = BLOCK_PACKED;
        frame.rects[i] = blocks[i].first;
        frame.data[i] = std::move(blocks[i].second);
    }
}

} // namespace kv
