// Pictures of a project's frames: a block's decoded picture, a picture of the
// capture rectangle to compose frames on, and areas cut out of it. Used by the
// key frame and by the whole-movie operations.
//
// Every function runs on the calling thread and keeps no state; results are
// owned by the caller.
#pragma once

#include "core/document/rect_item.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"
#include "platform/geom.h"

#include <memory>
#include <utility>
#include <vector>

namespace kv {

// Block i of the frame unpacked (a PackedImage) or decoded (JPEG data, as a
// 24-bit picture), a block that a frame switched off keeps too; null when
// the data does not decode.
SurfacePtr decode_block(const rect_item& frame, int i);

// True when stored block i of the frame (in use or not) has a picture
// header that announces its rectangle's size. Only the header is read, so a
// few bytes announcing a huge picture are refused without decoding it.
bool block_is_whole(const rect_item& frame, int i);

// Takes out of every frame the blocks that cannot be shown (block_is_whole),
// those of a frame switched off too, so that their place keeps the picture
// the frames before drew. Returns how many frames lost a block.
int remove_damaged_blocks(const std::vector<std::unique_ptr<rect_item>>& frames);

// A black picture of width × height in the format of block i of the frame:
// its depth and masks, and for an 8-bit block its palette. Null when the block
// does not decode or the size cannot be held.
SurfacePtr make_frame_canvas(const rect_item& frame, int i, int width, int height);

// Draws the frame's blocks in order onto the canvas, whose top-left pixel
// shows the screen point origin. Blocks that do not decode are passed over;
// false when there was one.
bool compose_frame(Surface& canvas, const rect_item& frame, Point origin);
// The same with every block the frame keeps, as it shows once it is on
// (a frame switched off draws nothing with compose_frame).
bool compose_frame_on(Surface& canvas, const rect_item& frame, Point origin);

// The pixels of area (canvas coordinates, exclusive right and bottom) in a new
// picture of the canvas's format; null for an empty area or one that leaves
// the canvas.
SurfacePtr cut_area(const Surface& canvas, const Rect& area);

// A block ready to go into a frame: its rectangle (screen coordinates) and
// its PackedImage.
using PackedBlock = std::pair<Rect, PackedImage>;

// Frees the frame's blocks and gives it these (at most 7) instead, in order;
// the record then holds exactly them. Does not allocate.
void replace_blocks(rect_item& frame, std::vector<PackedBlock>& blocks);

} // namespace kv
