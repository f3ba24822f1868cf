// glimpser::split: one movie becomes two at a time.
#include "core/document/glimpser.h"

#include <algorithm>
#include <new>

namespace kv {

// Cuts the movie at time p and returns one half as a new document, while this one keeps the other.
// A nonzero former hands back the earlier half, zero the later one. With a movie from 0 to 1000
// and p = 400, former = 1 returns 0 to 400 and leaves 400 to 1000 here. Frames and stop flags keep
// their times; neither half is moved back to zero.
std::unique_ptr<glimpser> glimpser::split(uint32_t p, int former, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::unique_ptr<glimpser> {
        if (error)
            *error = why;
        return nullptr;
    };
    // Both bounds are excluded, so each half has some length. This refusal leaves error untouched,
    // unlike the failures below.
    if (p <= start_time || p >= end_time)
        return nullptr;
    const bool early = former != 0;
    try {
        auto part = std::make_unique<glimpser>();
        part->sound_quality_low = sound_quality_low;
        part->capture_rect = capture_rect;
        part->folder = folder;
        part->name = name;
        part->magic = magic;
        part->version = version;
        part->reserved = reserved;
        part->stored_frame_count = stored_frame_count;
        part->screen_rect = screen_rect;
        part->control_bar_style = control_bar_style;
        part->loading_screen_on = loading_screen_on;
        part->loading_screen = loading_screen;
        part->canvas_rect = canvas_rect;
        part->background_colour = background_colour;
        part->author = author;
        part->description = description;
        part->cursor_style = cursor_style;
        part->sound_file = sound_file;

        // Everything that can fail comes first, while this document is whole.
        // A frame recorded at p itself goes into the full picture, so that no
        // two frames share a time; one switched off stays, after the picture,
        // to be switched on again.
        std::unique_ptr<rect_item> key;
        const bool frameAtP = std::any_of(
            frames.begin(), frames.end(), [&](const auto& f) { return f->time == p && !f->isOff(); });
        if (!frames.empty()) {
            // Later frames may hold only the blocks that changed, so the later half needs a whole
            // picture to start from. Passing p + 1 takes in the frame at p, and the time is then
            // set back to p.
            key = compose_key_frame(frameAtP ? p + 1 : p);
            if (key)
                key->time = p;
            if (!key)
                return fail("The picture of the movie at the split point could not be made.");
        }
        part->frames.reserve(frames.size() + 1);
        // One extra place, because the key frame may be inserted here with no earlier frame
        // removed.
        frames.reserve(frames.size() + 1);
        part->stop_flags.reserve(stop_flags.size());
        std::vector<uint32_t> kept;
        kept.reserve(stop_flags.size());
        std::string why;
        if (!objects->splitObjects(*part->objects, folder, p, early, why))
            return fail(why);

        // From here on nothing allocates except list growth of the new part.
        if (early) {
            part->start_time = start_time;
            part->end_time = p;
            start_time = p;
        } else {
            part->start_time = p;
            part->end_time = end_time;
            end_time = p;
        }
        {
            std::lock_guard guard(lock);
            auto firstLater = frames.begin();
            while (firstLater != frames.end() && (*firstLater)->time < p)
                ++firstLater;
            // The key frame already holds this frame's picture. Erasing invalidates firstLater, so
            // it takes the iterator that erase returns.
            if (frameAtP && key)
                firstLater = frames.erase(std::find_if(
                    firstLater, frames.end(), [&](const auto& f) { return f->time == p && !f->isOff(); }));
            if (early) {
                part->frames.assign(
                    std::make_move_iterator(frames.begin()), std::make_move_iterator(firstLater));
                frames.erase(frames.begin(), firstLater);
                if (key)
                    frames.insert(frames.begin(), std::move(key));
            } else {
                if (key)
                    part->frames.push_back(std::move(key));
                part->frames.insert(part->frames.end(), std::make_move_iterator(firstLater),
                    std::make_move_iterator(frames.end()));
                frames.erase(firstLater, frames.end());
            }
        }
        // A flag exactly at p belongs to the later half. With p = 400 and flags 200 and 400, an
        // early split gives 200 to the part and keeps 400; otherwise the two swap.
        for (uint32_t t : stop_flags)
            ((t < p) == early ? part->stop_flags : kept).push_back(t);
        stop_flags = std::move(kept);
        part->track.clear();
        mouse_track::split_at(&part->track, &track, p, early);
        return part;
    } catch (const std::bad_alloc&) {
        return fail("There is not enough memory to split the movie.");
    }
}

} // namespace kv
