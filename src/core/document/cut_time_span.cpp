// glimpser::cut_time_span: a span of time taken out of the movie.
#include "core/document/glimpser.h"

#include "core/document/change_finder.h"
#include "core/document/frame_picture.h"
#include "core/imaging/packed_image.h"

#include <algorithm>
#include <new>

namespace kv {
namespace {

constexpr int kCutGapThreshold = 64;

// The picture of the capture rectangle after every frame with a time below
// `until` (when inclusive is false) or up to it (inclusive), in the format of
// the first frame's first block.
SurfacePtr composeUntil(const std::vector<std::unique_ptr<rect_item>>& frames, const Rect& capture,
    uint32_t until, bool inclusive)
{
    if (frames.empty() || frames.front()->count == 0)
        return nullptr;
    SurfacePtr picture = make_frame_canvas(*frames.front(), 0, capture.width(), capture.height());
    if (!picture)
        return nullptr;
    for (const auto& frame : frames) {
        if (frame->time > until || (!inclusive && frame->time == until))
            break;
        compose_frame(*picture, *frame, { capture.left, capture.top });
    }
    return picture;
}

} // namespace

bool glimpser::cut_time_span(uint32_t from, uint32_t to, const std::vector<const rect_item*>* /*before*/,
    const std::vector<const rect_item*>* /*after*/, std::string* error)
{
    if (from >= to)
        return false;
    const uint32_t d = to - from;
    const uint64_t spanStart = uint64_t(start_time) + from, spanEnd = uint64_t(start_time) + to;
    auto inSpan = [&](uint32_t t) { return t >= spanStart && t <= spanEnd; };

    try {
        std::lock_guard guard(lock);
        // The first frame after the span, F, takes the change from the
        // picture before the span to the picture at F.
        auto firstAfter
            = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f->time > spanEnd; });
        std::vector<PackedBlock> newBlocks;
        bool replaceF = false;
        if (firstAfter != frames.end()) {
            const bool cutsFirstFrame = frames.front()->time >= spanStart;
            SurfacePtr after = composeUntil(frames, capture_rect, (*firstAfter)->time, true);
            SurfacePtr before
                = cutsFirstFrame ? nullptr : composeUntil(frames, capture_rect, uint32_t(spanStart), false);
            std::array<Rect, 2> changed {};
            int n = 0;
            if (after && cutsFirstFrame) {
                changed[0] = capture_rect;
                n = 1;
            } else if (after && before) {
                n = find_changes(*after, *before, capture_rect, kCutGapThreshold, changed);
            }
            for (int i = 0; i < n; ++i) {
                const Rect r = changed[size_t(i)].intersected(capture_rect);
                if (r.width() <= 0 || r.height() <= 0)
                    continue;
                SurfacePtr part = cut_area(*after, r.translated(-capture_rect.left, -capture_rect.top));
                PackedImage packed = part ? lossless_encode(*part, PACK_ZLIB) : PackedImage {};
                if (packed.empty()) {
                    if (error)
                        *error = "The picture after the cut could not be made.";
                    return false;
                }
                newBlocks.emplace_back(r, std::move(packed));
            }
            replaceF = !newBlocks.empty();
        }
        // F switched off keeps its own blocks, to be switched on again: the
        // change goes into a frame of its own where the span was.
        rect_item* F = firstAfter != frames.end() ? firstAfter->get() : nullptr;
        std::unique_ptr<rect_item> bridge;
        if (replaceF && F->isOff()) {
            bridge = std::make_unique<rect_item>();
            bridge->time = uint32_t(spanStart);
            frames.reserve(frames.size() + 1);
        }

        // Objects and markers last among what may fail: they write sound files.
        std::string why;
        if (!objects->cutObjects(folder, from, to, start_time, why)) {
            if (error)
                *error = why;
            return false;
        }

        if (replaceF)
            replace_blocks(bridge ? *bridge : *F, newBlocks);
        std::erase_if(frames, [&](const auto& f) { return inSpan(f->time); });
        for (auto& f : frames)
            if (f->time > spanEnd)
                f->time -= d;
        if (bridge) {
            const auto at = std::find_if(
                frames.begin(), frames.end(), [&](const auto& f) { return f->time > bridge->time; });
            frames.insert(at, std::move(bridge));
        }
        std::erase_if(stop_flags, inSpan);
        for (uint32_t& t : stop_flags)
            if (t > spanEnd)
                t -= d;
        track.remove_range(from, to, start_time);
        end_time = end_time - start_time > d ? end_time - d : start_time;
        return true;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "There is not enough memory to cut the movie.";
        return false;
    }
}

} // namespace kv
