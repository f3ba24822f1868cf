// glimpser::reduce_frame_colors: an export copy's blocks made ready for the
// SWF writer.
#include "core/document/glimpser.h"

#include "core/imaging/color_reduce.h"
#include "core/imaging/packed_image.h"
#include "platform/app_services.h"

namespace kv {

// Gives true when at least one block was rewritten. Cancelling ends the loop but keeps the blocks
// rewritten so far.
bool glimpser::reduce_frame_colors(swf_callback* progress)
{
    bool changed = false;
    if (progress)
        progress->SetRange(int(frames.size()));
    int position = 0;
    for (auto& frame : frames) {
        if (ProgressCancelled(progress))
            break;
        if (!frame->check_bug())
            continue;
        for (int i = 0; i < frame->count; ++i) {
            auto& bytes = frame->data[size_t(i)];
            // JPEG blocks and records that are already export ready keep their bytes.
            if (frame->kinds[size_t(i)] != BLOCK_PACKED || record_is_export_ready(bytes, 1))
                continue;
            // A failure in any of the three steps hands a null or empty value to the next, and the
            // old bytes stay because they are replaced only after packing has worked.
            SurfacePtr picture = lossless_decode(bytes);
            SurfacePtr reduced = picture ? surface_reduce_colors(*picture, 1, false) : nullptr;
            PackedImage packed = reduced ? lossless_encode(*reduced, PACK_ZLIB) : PackedImage {};
            if (packed.empty())
                continue;
            bytes = std::move(packed);
            changed = true;
        }
        // Checked again because the bytes may be new; a frame that fails now is left with count 0.
        if (!frame->check_bug())
            appServices().ShowMainMessageBox("export_ready 1", MB_OK);
        if (progress)
            progress->SetPos(++position);
    }
    if (progress)
        progress->Done();
    return changed;
}

} // namespace kv
