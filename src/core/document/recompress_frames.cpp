// glimpser::recompress_frames: every frame re-blocked into smaller changed
// blocks against the picture before it.
#include "core/document/glimpser.h"

#include "core/document/change_finder.h"
#include "core/document/frame_picture.h"
#include "core/document/frame_workers.h"
#include "core/imaging/packed_image.h"

#include <algorithm>
#include <memory>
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
    SurfacePtr before; // the same area of the picture before the frame; null for small pieces
};

int64_t pixelsOf(const Rect& r)
{
    return int64_t(r.width()) * r.height();
}

bool touchesAny(const Rect& r, const std::vector<Rect>& areas)
{
    return std::any_of(areas.begin(), areas.end(), [&](const Rect& a) { return a.intersects(r); });
}

// Where a frame switched off would draw once it is on again: its blocks'
// areas, until a later frame that is on has drawn over them. There the
// picture before a later frame depends on the switch.
class SwitchedOffAreas {
public:
    void add(const rect_item& frame)
    {
        for (int i = 0; i < frame.storedBlockCount(); ++i)
            m_areas.push_back(frame.rects[size_t(i)]);
    }
    void drawnOver(const rect_item& frame)
    {
        std::erase_if(m_areas, [&](const Rect& a) {
            for (int i = 0; i < frame.count; ++i)
                if (frame.rects[size_t(i)].intersected(a) == a)
                    return true;
            return false;
        });
    }
    const std::vector<Rect>& areas() const { return m_areas; }

private:
    std::vector<Rect> m_areas;
};

// A frame's blocks unpacked, each with what the picture showed under it
// before the frame (canvas shows the screen rectangle capture); nothing when
// a block is not a PackedImage or does not unpack. A block over an area that
// a frame switched off may draw keeps no picture before: what lies under it
// is not known, so it is kept whole.
std::optional<std::vector<Piece>> unpackAgainst(
    const rect_item& frame, const Surface& canvas, const Rect& capture, const std::vector<Rect>& unsure)
{
    std::vector<Piece> pieces;
    for (int i = 0; i < frame.count; ++i) {
        if (frame.kinds[size_t(i)] != BLOCK_PACKED)
            return std::nullopt;
        Piece piece { frame.rects[size_t(i)], decode_block(frame, i), nullptr };
        if (!piece.picture)
            return std::nullopt;
        if (pixelsOf(piece.rect) >= kSmallBlockPixels && !touchesAny(piece.rect, unsure))
            piece.before = cut_area(canvas, piece.rect.translated(-capture.left, -capture.top));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The pieces cut down to what differs from what they cover, at most 7, packed
// with zlib at level 9, in the order they became final; nothing when one
// cannot be packed.
std::optional<std::vector<PackedBlock>> reblock(std::vector<Piece> pieces)
{
    std::vector<Piece> finals;
    std::vector<Piece> candidates;
    for (Piece& piece : pieces)
        (pixelsOf(piece.rect) < kSmallBlockPixels ? finals : candidates).push_back(std::move(piece));

    while (!candidates.empty()) {
        std::vector<Piece> next;
        size_t looked = 0;
        for (; looked < candidates.size(); ++looked) {
            if (finals.size() + next.size() + (candidates.size() - looked) >= size_t(rect_item::kMaxBlocks))
                break;
            Piece& piece = candidates[looked];
            if (pixelsOf(piece.rect) < kSmallBlockPixels || !piece.before) {
                finals.push_back(std::move(piece));
                continue;
            }
            std::array<Rect, 2> changed {};
            const int n
                = find_changes(*piece.picture, *piece.before, piece.rect, kReblockGapThreshold, changed);
            std::vector<Piece> halves;
            if (n == 2) {
                for (const Rect& r : changed) {
                    const Rect inside = r.translated(-piece.rect.left, -piece.rect.top);
                    Piece half { r, cut_area(*piece.picture, inside), cut_area(*piece.before, inside) };
                    if (!half.picture || !half.before)
                        break;
                    halves.push_back(std::move(half));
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
    // A first frame switched off still holds the blocks the canvas is made
    // from; only a first frame without any block refuses.
    if (frames.empty() || frames.front()->storedBlockCount() == 0)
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
        // The picture before each frame is built here in frame order; the
        // re-blocking and packing run on the workers.
        FrameWorkers workers;
        SwitchedOffAreas switchedOff;
        for (size_t k = 0; k < frames.size() && !workers.failed(); ++k) {
            if (ProgressCancelled(progress))
                return false;
            if (progress)
                progress->SetPos(int(k));
            const rect_item& frame = *frames[k];
            // A frame switched off is kept as it is, to be switched on again.
            if (frame.isOff()) {
                switchedOff.add(frame);
                continue;
            }
            if (k > 0) {
                // A frame whose blocks do not unpack is kept as it is.
                if (auto pieces = unpackAgainst(frame, *canvas, capture_rect, switchedOff.areas())) {
                    auto shared = std::make_shared<std::vector<Piece>>(std::move(*pieces));
                    workers.submit([shared, &result = reblocked[k]] {
                        result = reblock(std::move(*shared));
                        return true;
                    });
                }
            }
            compose_frame(*canvas, frame, { capture_rect.left, capture_rect.top });
            switchedOff.drawnOver(frame);
        }
        if (!workers.finish() || ProgressCancelled(progress))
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
