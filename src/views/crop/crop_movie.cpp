#include "views/crop/crop_movie.h"

#include "core/document/frame_picture.h"
#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "objects/project_objects.h"
#include "objects/shap_list.h"
#include "platform/dib.h"

#include <new>
#include <utility>

namespace kv {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

bool HasImage(const rect_item& frame, int i)
{
    return !frame.data[size_t(i)].empty();
}

// Block i cut to the part inside area (screen coordinates): a packed block of
// just that part. False when the block does not decode.
bool CutBlock(rect_item& frame, int i, const Rect& area)
{
    const Rect bounds = frame.rects[size_t(i)];
    const Rect part = bounds.intersected(area);
    SurfacePtr picture = decode_block(frame, i);
    if (!picture)
        return false;
    SurfacePtr cut = cut_area(*picture, part.translated(-bounds.left, -bounds.top));
    if (!cut)
        return false;
    PackedImage packed = lossless_encode(*cut, PACK_ZLIB);
    if (packed.empty())
        return false;
    frame.data[size_t(i)] = std::move(packed);
    frame.kinds[size_t(i)] = BLOCK_PACKED;
    frame.rects[size_t(i)] = part;
    return true;
}

// Moves the blocks that still hold an image to the front, in their order. A
// frame switched off stays off with the blocks it keeps.
void CompactBlocks(rect_item& frame)
{
    int kept = 0;
    for (int i = 0; i < frame.storedBlockCount(); ++i) {
        if (!HasImage(frame, i))
            continue;
        if (kept != i) {
            frame.rects[size_t(kept)] = frame.rects[size_t(i)];
            frame.kinds[size_t(kept)] = frame.kinds[size_t(i)];
            frame.data[size_t(kept)] = std::move(frame.data[size_t(i)]);
            frame.data[size_t(i)].clear();
        }
        ++kept;
    }
    if (frame.isOff())
        frame.stored_blocks = uint8_t(kept);
    else
        frame.count = uint8_t(kept);
}

} // namespace

std::string EmptyCropMessage()
{
    return "The crop rectangle leaves nothing of the movie. Drag its edges so that it covers a part of the "
           "recording.";
}

bool CropKeepsWholeMovie(const Rect& crop, const glimpser& document)
{
    const Rect r = crop.translated(document.canvas_rect.left, document.canvas_rect.top);
    return !r.isEmpty() && r.intersected(document.capture_rect) == document.capture_rect
        && r.intersected(document.canvas_rect) == document.canvas_rect;
}

std::unique_ptr<glimpser> CropMovie(const Rect& crop, const glimpser* document, std::string* error)
{
    if (!document)
        return nullptr;
    const Rect r = crop.translated(document->canvas_rect.left, document->canvas_rect.top);
    // Edges that crossed give an empty rectangle, and so an empty cut.
    const Rect C = r.isEmpty() ? Rect {} : r.intersected(document->capture_rect);
    const Rect M = r.isEmpty() ? Rect {} : r.intersected(document->canvas_rect);
    if (C.isEmpty() || M.isEmpty()) {
        SetError(error, EmptyCropMessage());
        return nullptr;
    }
    std::unique_ptr<glimpser> copy;
    try {
        copy = document->clone();
    } catch (const std::bad_alloc&) {
        copy = nullptr;
    }
    if (!copy) {
        SetError(error, "There is not enough memory to crop the movie.");
        return nullptr;
    }
    // What the copy leaves at its defaults, the replacement must keep: where
    // it is saved, its options and the pictures pasted since the last save.
    copy->extension = document->extension;
    copy->record_flags = document->record_flags;
    copy->control_bar_preview = document->control_bar_preview;
    copy->playbar_top = document->playbar_top;
    copy->new_recording = document->new_recording;
    if (document->cursor_style_bitmap)
        copy->cursor_style_bitmap = std::make_unique<Dib>(*document->cursor_style_bitmap);
    ProjectObjects* from = projectObjectsOf(*document);
    if (ProjectObjects* to = projectObjectsOf(*copy); from && to)
        to->Shapes().newFiles = from->Shapes().newFiles;
    copy->canvas_rect = M;
    copy->capture_rect = C;

    for (size_t f = 0; f < copy->frames.size(); ++f) {
        rect_item& frame = *copy->frames[f];
        for (int i = 0; i < frame.storedBlockCount() && i < rect_item::kMaxBlocks; ++i) {
            const Rect b = frame.rects[size_t(i)];
            if (!b.intersects(C)) {
                frame.data[size_t(i)].clear();
                frame.data[size_t(i)].shrink_to_fit();
            } else if (!C.contains(b) && HasImage(frame, i) && !CutBlock(frame, i, C)) {
                SetError(
                    error, "A recorded frame of the movie cannot be read, so the movie cannot be cropped.");
                return nullptr;
            }
        }
        CompactBlocks(frame);
    }
    // A frame left without blocks changed only what was cut away, whether it
    // was on or off.
    std::erase_if(copy->frames, [](const std::unique_ptr<rect_item>& frame) {
        if (frame->storedBlockCount() != 0)
            return false;
        frame->FreeData();
        return true;
    });
    copy->stored_frame_count = int32_t(copy->frames.size());
    return copy;
}

} // namespace kv
