/*
 * Unpacks the blocks of recorded frames and puts them together into pictures. A canvas is made in
 * the format of one block, frames are drawn onto it in the caller's order, and areas cut from the
 * result can be packed and put back into a frame as its new blocks. Damaged blocks are found by
 * their headers alone and taken out, so that drawing does not meet them later.
 */
#include "core/document/frame_picture.h"

#include "core/imaging/jpeg_decode.h"
#include "core/imaging/surface_ops.h"

#include <algorithm>
#include <optional>

namespace kv {

SurfacePtr decode_block(const rect_item& frame, int i)
{
    // The limit is the stored count, not count, so that the blocks a switched-off frame keeps can
    // still be decoded.
    if (i < 0 || i >= frame.storedBlockCount() || i >= rect_item::kMaxBlocks)
        return nullptr;
    const auto& bytes = frame.data[size_t(i)];
    if (frame.kinds[size_t(i)] == BLOCK_JPEG)
        return jpeg_decode(bytes);
    return lossless_decode(bytes);
}

bool block_is_whole(const rect_item& frame, int i)
{
    if (i < 0 || i >= rect_item::kMaxBlocks)
        return false;
    const auto& bytes = frame.data[size_t(i)];
    const Size wanted = frame.rects[size_t(i)].size();
    const bool jpeg = frame.kinds[size_t(i)] == BLOCK_JPEG;
    std::optional<Size> announced;
    if (jpeg) {
        announced = jpeg_picture_size(bytes);
    } else if (auto header = PackedImageHeader::read(bytes)) {
        announced = Size { header->width, header->height };
    }
    // Only the header is read: unpacking every block of a long recording
    // here would make opening it many times slower.
    return announced && *announced == wanted;
}

int remove_damaged_blocks(const std::vector<std::unique_ptr<rect_item>>& frames)
{
    int damaged = 0;
    for (const auto& frame : frames) {
        if (!frame)
            continue;
        // The blocks in use and those a frame switched off keeps.
        int n = std::min(std::max<int>(frame->count, frame->storedBlockCount()), rect_item::kMaxBlocks);
        bool lost = false;
        // i moves on only past a whole block. With three blocks and block 1 damaged, block 2 moves
        // into place 1, n drops to 2, and place 1 is tested again with its new content.
        for (int i = 0; i < n;) {
            if (block_is_whole(*frame, i)) {
                ++i;
                continue;
            }
            // Kind, rectangle and data move together, because the three arrays share one index,
            // and the drawing order of the remaining blocks stays the same.
            for (int k = i; k + 1 < n; ++k) {
                frame->kinds[size_t(k)] = frame->kinds[size_t(k + 1)];
                frame->rects[size_t(k)] = frame->rects[size_t(k + 1)];
                frame->data[size_t(k)] = std::move(frame->data[size_t(k + 1)]);
            }
            // Swapping with an empty vector also gives back the memory of the last place, which
            // matters when the damaged block was itself the last and nothing was moved out of it.
            std::vector<uint8_t>().swap(frame->data[size_t(n - 1)]);
            --n;
            // Each counter drops only when the lost block lay within it, so a count of 0 stays 0.
            // kStoredAll is a marker, not a number of blocks, and must not be decremented.
            if (i < frame->count)
                --frame->count;
            if (frame->stored_blocks != rect_item::kStoredAll && i < frame->stored_blocks)
                --frame->stored_blocks;
            lost = true;
        }
        damaged += lost ? 1 : 0;
    }
    return damaged;
}

SurfacePtr make_frame_canvas(const rect_item& frame, int i, int width, int height)
{
    // Surface::make takes 16-bit sizes, so a larger value would be cut down silently by the casts
    // below.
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
    // The palette is copied only when both have the same number of bytes, which keeps the copy
    // inside the canvas's palette.
    if (canvas && canvas->paletteBytes() == block->paletteBytes())
        std::copy_n(block->palette(), block->paletteBytes(), canvas->palette());
    return canvas;
}

namespace {

bool composeBlocks(Surface& canvas, const rect_item& frame, int blocks, Point origin)
{
    bool all = true;
    for (int i = 0; i < blocks && i < rect_item::kMaxBlocks; ++i) {
        SurfacePtr block = decode_block(frame, i);
        if (!block) {
            all = false;
            continue;
        }
        const Rect& r = frame.rects[size_t(i)];
        // Block rectangles are in screen coordinates. With origin (100, 50), a block at (130, 70)
        // is drawn at (30, 20) on the canvas.
        surface_blit(
            canvas, r.left - origin.x, r.top - origin.y, *block, 0, 0, block->width(), block->height());
    }
    return all;
}

} // namespace

bool compose_frame(Surface& canvas, const rect_item& frame, Point origin)
{
    return composeBlocks(canvas, frame, frame.count, origin);
}

bool compose_frame_on(Surface& canvas, const rect_item& frame, Point origin)
{
    return composeBlocks(canvas, frame, frame.storedBlockCount(), origin);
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
    // Rows are copied one at a time because the part has a stride of its own, computed from its
    // smaller width.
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
        // The packed data is moved, not copied, so the caller's list no longer holds the pictures
        // afterwards.
        frame.data[i] = std::move(blocks[i].second);
    }
}

} // namespace kv
