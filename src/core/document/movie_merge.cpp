// glimpser::merge: another movie appended after this one.
#include "core/document/glimpser.h"

#include <algorithm>
#include <array>
#include <new>

namespace kv {
namespace {

// Where the two canvases go along one axis: the shift of each and the
// merged canvas's extent.
struct AxisPlacement {
    int32_t shiftA = 0;
    int32_t shiftB = 0;
    int32_t extent = 0;
};

AxisPlacement placeOnAxis(int32_t a0, int32_t a1, int32_t b0, int32_t b1, int code)
{
    const int32_t wA = a1 - a0, wB = b1 - b0, W = std::max(wA, wB);
    auto position = [&](int32_t w) {
        switch (code) {
        case 1:
            return (W - w) / 2;
        case 2:
            return W - w;
        default:
            return 0;
        }
    };
    return { position(wA) - a0, position(wB) - b0, W };
}

} // namespace

bool glimpser::merge(glimpser& other, int alignment, std::string* error)
{
    if (alignment < 0 || alignment > 8 || &other == this)
        return false;
    const AxisPlacement h = placeOnAxis(
        canvas_rect.left, canvas_rect.right, other.canvas_rect.left, other.canvas_rect.right, alignment % 3);
    const AxisPlacement v = placeOnAxis(
        canvas_rect.top, canvas_rect.bottom, other.canvas_rect.top, other.canvas_rect.bottom, alignment / 3);
    const uint32_t shiftTime = end_time - other.start_time + 200;

    try {
        // Everything is made aside first, so that running out of memory
        // leaves both documents as they were.
        std::vector<std::unique_ptr<rect_item>> added;
        {
            std::lock_guard guard(other.lock);
            added.reserve(other.frames.size());
            for (const auto& frame : other.frames) {
                auto copy = frame->Clone();
                if (!copy)
                    throw std::bad_alloc();
                copy->time += shiftTime;
                for (int i = 0; i < copy->storedBlockCount(); ++i)
                    copy->rects[size_t(i)] = copy->rects[size_t(i)].translated(h.shiftB, v.shiftB);
                added.push_back(std::move(copy));
            }
        }

        // Cursor table: other's shapes map to the last equal entry here, or to
        // a new entry while there is room.
        std::array<cursor_item, mouse_track::kMaxCursors> cursors = track.cursors;
        int32_t cursorCount = track.cursor_count;
        std::array<int, mouse_track::kMaxCursors> mapped;
        mapped.fill(-1);
        std::vector<int> takenOver;
        for (int i = 0; i < other.track.cursor_count; ++i)
            for (int j = 0; j < track.cursor_count; ++j)
                if (track.cursors[size_t(j)].same_shape(&other.track.cursors[size_t(i)]))
                    mapped[size_t(i)] = j;
        for (int i = 0; i < other.track.cursor_count; ++i) {
            if (mapped[size_t(i)] >= 0 || cursorCount >= mouse_track::kMaxCursors)
                continue;
            cursors[size_t(cursorCount)] = other.track.cursors[size_t(i)];
            mapped[size_t(i)] = cursorCount++;
            takenOver.push_back(i);
        }

        std::list<mouse_item> samples = track.samples;
        for (mouse_item& s : samples) {
            s.x = int16_t(s.x + h.shiftA);
            s.y = int16_t(s.y + v.shiftA);
        }
        for (mouse_item s : other.track.samples) {
            s.time += shiftTime;
            s.x = int16_t(s.x + h.shiftB);
            s.y = int16_t(s.y + v.shiftB);
            const int m = s.cursor < mouse_track::kMaxCursors ? mapped[s.cursor] : -1;
            s.cursor = uint8_t(m < 0 ? 0 : m);
            samples.push_back(s);
        }

        std::vector<uint32_t> flags = stop_flags;
        for (uint32_t t : other.stop_flags)
            flags.push_back(t + shiftTime);

        {
            std::lock_guard guard(lock);
            frames.reserve(frames.size() + added.size());
        }

        // The other's objects join first, placed relative to this movie's
        // (which all move below): that call changes nothing when it fails.
        objects->appendObjects(*other.objects, shiftTime, h.shiftB - h.shiftA, v.shiftB - v.shiftA);

        // Nothing below allocates.
        const Rect capturedA = capture_rect.translated(h.shiftA, v.shiftA);
        const Rect capturedB = other.capture_rect.translated(h.shiftB, v.shiftB);
        capture_rect = capturedA.united(capturedB);
        canvas_rect = Rect { 0, 0, h.extent, v.extent };
        // The merged movie runs to the end of the other's last moment.
        end_time = end_time + 200 + (other.end_time - other.start_time);
        {
            std::lock_guard guard(lock);
            for (auto& frame : frames)
                for (int i = 0; i < frame->storedBlockCount(); ++i)
                    frame->rects[size_t(i)] = frame->rects[size_t(i)].translated(h.shiftA, v.shiftA);
            for (auto& frame : added)
                frames.push_back(std::move(frame));
        }
        for (int i : takenOver)
            other.track.cursors[size_t(i)].owned = 0;
        track.cursors = std::move(cursors);
        track.cursor_count = cursorCount;
        track.samples = std::move(samples);
        objects->moveObjects(h.shiftA, v.shiftA);
        stop_flags = std::move(flags);
        rebuild_click_sounds();
        return true;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "There is not enough memory to merge the movies.";
        return false;
    }
}

} // namespace kv
