// glimpser::recompress_frames: every frame re-blocked into smaller changed
// blocks against the picture before it.
#include "core/document/glimpser.h"

#include "core/document/change_finder.h"
#include "core/document/frame_picture.h"
#include "core/imaging/packed_image.h"

#include <new>
#include <optional>

namespace kv {
namespace {

constexpr int kReblockGapThreshold = 16;
// Blocks of fewer pixels are kept as they are.
constexpr int64_t kSmallBlockPixels = 4097;

struct Piece {
    Rect rect; // screen coordinates
    SurfacePtr picture;
};

int64_t pixelsOf(const Rect& r)
{
    return int64_t(r.width()) * r.height();
}

// The frame's blocks cut down to what differs from canvas (the picture before
// the frame, showing the screen rectangle capture), at most 7, packed with
// zlib at level 9; nothing when a block does not decode.
std::optional<std::vector<PackedBlock>> reblock(
    const rect_item& frame, const Surface& canvas, const Rect& capture)
{
    std::vector<Piece> finals;
    std::vector<Piece> candidates;
    for (int i = 0; i < frame.count; ++i) {
        if (frame.kinds[size_t(i)] != BLOCK_PACKED)
            return std::nullopt;
        SurfacePtr picture = decode_block(frame, i);
        if (!picture)
            return std::nullopt;
        Piece piece { frame.rects[size_t(i)], std::move(picture) };
        (pixelsOf(piece.rect) < kSmallBlockPixels ? finals : candidates).push_back(std::move(piece));
    }

    while (!candidates.empty()) {
        std::vector<Piece> next;
        size_t looked = 0;
        for (; looked < candidates.size(); ++looked) {
            if (finals.size() + next.size() + (candidates.size() - looked) >= size_t(rect_item::kMaxBlocks))
                break;
            Piece& piece = candidates[looked];
            if (pixelsOf(piece.rect) < kSmallBlockPixels) {
                finals.push_back(std::move(piece));
                continue;
            }
            SurfacePtr before = cut_area(canvas, piece.rect.translated(-capture.left, -capture.top));
            std::array<Rect, 2> changed {};
            const int n = before
                ? find_changes(*piece.picture, *before, piece.rect, kReblockGapThreshold, changed)
                : 0;
            std::vector<Piece> halves;
            if (n == 2) {
                for (const Rect& r : changed) {
                    SurfacePtr part
                        = cut_area(*piece.picture, r.translated(-piece.rect.left, -piece.rect.top));
                    if (!part)
                        break;
                    halves.push_back({ r, std::move(part) });
                }
            }
            if (halves.size() == 2) {
                for (Piece& half : halves)
                    next.push_back(std::move(half));
            } else {
                finals.push_back(std::move(piece));
            }
        }
        for (; looked < candidates.size(); ++looked)
            next.push_back(std::move(candidates[looked]));
        candidates = std::move(next);
        if (finals.size() + candidates.size() >= size_t(rect_item::kMaxBlocks)) {
            for (Piece& piece : candidates)
                finals.push_back(std::move(piece));
            candidates.clear();
        }
    }

    std::vector<PackedBlock> blocks;
    for (const Piece& piece : finals) {
        PackedImage packed = lossless_encode(*piece.picture, PACK_ZLIB);
        if (packed.empty())
            return std::nullopt;
        blocks.emplace_back(piece.rect, std::move(packed));
    }
    return blocks;
}

} // namespace

bool glimpser::recompress_frames(swf_callback* progress)
{
    if (frames.empty() || frames.front()->count == 0)
        return false;
    for (const auto& frame : frames)
        if (frame->count > 2)
            return false;
    SurfacePtr canvas = make_frame_canvas(*frames.front(), 0, capture_rect.width(), capture_rect.height());
    if (!canvas)
        return false;
    if (progress)
        progress->SetRange(int(frames.size()));
    try {
        std::vector<std::optional<std::vector<PackedBlock>>> reblocked(frames.size());
        for (size_t k = 0; k < frames.size(); ++k) {
            if (ProgressCancelled(progress))
                return false;
            if (progress)
                progress->SetPos(int(k));
            const rect_item& frame = *frames[k];
            if (k > 0)
                reblocked[k] = reblock(frame, *canvas, capture_rect);
            compose_frame(*canvas, frame, { capture_rect.left, capture_rect.top });
        }
        if (ProgressCancelled(progress))
            return false;

        // Take the result; nothing below allocates.
        for (size_t k = 0; k < frames.size(); ++k) {
            if (!reblocked[k])
                continue;
            replace_blocks(*frames[k], *reblocked[k]);
        }
        if (progress)
            progress->Done();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace kv
