/*
 * Keeps the state of a project: its settings, recorded frames, mouse track, stop flags and
 * annotation objects. New frames enter through queue_push, wait in pending, and join the frame
 * list when queue_pop takes them. The mutex guards the two frame lists, while the track, stop
 * flags and settings are used without it here. From this state the code also makes deep copies,
 * the end time, the click sounds and key frames.
 */
#include "core/document/glimpser.h"

#include "core/document/frame_picture.h"
#include "core/imaging/packed_image.h"
#include "core/util/msglog.h"

#include <algorithm>
#include <new>

namespace kv {

glimpser::glimpser()
    : objects(makeDocumentObjects())
{
    objects->setDocument(this);
    reset();
}

glimpser::~glimpser()
{
    release_recording();
    track.clear();
}

// Puts settings and file header fields back to their defaults. The frames, track, objects, stop
// flags, times, name and folder are left as they are, so emptying a document takes the release
// functions as well.
void glimpser::reset()
{
    play_speed = 1.0;
    new_recording = 0;
    control_bar_style = 2;
    control_bar_preview = 0;
    playbar_top = 0;
    loading_screen_on = 0;
    sound_quality_low = 0;
    cursor_style_bitmap.reset();
    sound_file.clear();
    reserved = 0;
    record_flags = 0;
    magic = kProjectMagic;
    version = kCurrentFileVersion;
    stored_frame_count = 0;
    screen_rect = capture_rect = canvas_rect = Rect {};
    background_colour = Colour { 0xFFFFFF };
    smooth_mouse_track = 1;
    cursor_style = 0;
    author.clear();
    description.clear();
    preload_percent = 10;
}

void glimpser::rect_list_remove_all()
{
    std::lock_guard guard(lock);
    track.clear();
    // No frame is expected to be waiting at this point, so any that is gets logged before it is
    // dropped.
    if (!pending.empty()) {
        msglog_add("rect_list_remove_all ERROR[0]");
        pending.clear();
    }
    frames.clear();
}

std::unique_ptr<glimpser> glimpser::clone() const
{
    try {
        auto copy = std::make_unique<glimpser>();
        // Replaces the empty container that the constructor made. The new one must then be told
        // its document, because the undo steps of the objects cover that document's frames too.
        copy->objects = objects->clone();
        if (!copy->objects)
            return nullptr;
        copy->objects->setDocument(copy.get());
        copy->smooth_mouse_track = smooth_mouse_track;
        copy->sound_quality_low = sound_quality_low;
        copy->capture_rect = capture_rect;
        copy->folder = folder;
        copy->name = name;
        copy->play_speed = play_speed;
        copy->magic = magic;
        copy->start_time = start_time;
        copy->end_time = end_time;
        copy->version = version;
        copy->reserved = reserved;
        copy->stored_frame_count = stored_frame_count;
        copy->screen_rect = screen_rect;
        copy->preload_percent = preload_percent;
        copy->control_bar_style = control_bar_style;
        copy->loading_screen_on = loading_screen_on;
        copy->loading_screen = loading_screen;
        copy->canvas_rect = canvas_rect;
        copy->background_colour = background_colour;
        copy->author = author;
        copy->description = description;
        copy->cursor_style = cursor_style;
        copy->sound_file = sound_file;
        {
            // Only the frame list is copied, each frame deeply; frames still pending stay with the
            // original. One frame that cannot be cloned gives up the whole copy, which frees what
            // was made so far.
            std::lock_guard guard(lock);
            copy->frames.reserve(frames.size());
            for (const auto& frame : frames) {
                auto f = frame->Clone();
                if (!f)
                    return nullptr;
                copy->frames.push_back(std::move(f));
            }
        }
        copy->stop_flags = stop_flags;
        copy->track.clear();
        copy->track.assign(&track);
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void glimpser::rebuild_click_sounds()
{
    std::vector<ClickSound> sounds;
    for (const mouse_item& s : track.samples) {
        const std::string* file = nullptr;
        switch (s.kind) {
        case SAMPLE_CLICK:
            file = &track.click_sound;
            break;
        case SAMPLE_DOUBLE_CLICK:
            file = &track.double_click_sound;
            break;
        case SAMPLE_KEY:
            file = &track.key_sound;
            break;
        default:
            break;
        }
        // Samples of other kinds leave file null, and an empty name means that no sound is set for
        // that kind. The rest keep the order of the samples.
        if (file && !file->empty())
            sounds.push_back({ s.time, *file });
    }
    objects->replaceClickSounds(sounds);
}

void glimpser::SetCaptureOutputPaths(const std::string& newName, const std::string& newFolder)
{
    name = newName;
    folder = newFolder;
}

void glimpser::queue_push(std::unique_ptr<rect_item> frame)
{
    std::lock_guard guard(lock);
    pending.push_back(std::move(frame));
}

rect_item* glimpser::queue_pop()
{
    std::lock_guard guard(lock);
    if (pending.empty())
        return nullptr;
    // The frame changes lists under a single lock, so no other holder of the lock finds it in
    // neither. The returned pointer is not owned by the caller; it stays good when the list grows,
    // as the list holds pointers to the frames, and ends when the frame is removed.
    frames.push_back(std::move(pending.front()));
    pending.pop_front();
    return frames.back().get();
}

int glimpser::queue_pending() const
{
    std::lock_guard guard(lock);
    return int(pending.size());
}

int glimpser::frame_count() const
{
    std::lock_guard guard(lock);
    return int(frames.size());
}

bool glimpser::update_duration()
{
    // Beginning at start_time keeps the 0 that a container without objects reports from counting
    // as a time.
    uint32_t latest = start_time;
    {
        std::lock_guard guard(lock);
        for (const auto& frame : frames)
            latest = std::max(latest, frame->time);
    }
    for (const mouse_item& s : track.samples)
        latest = std::max(latest, s.time);
    for (uint32_t t : stop_flags)
        latest = std::max(latest, t);
    latest = std::max(latest, objects->latestObjectTime());
    end_time = round_down_100(latest);
    return true;
}

std::unique_ptr<rect_item> glimpser::compose_key_frame(uint32_t t) const
{
    std::lock_guard guard(lock);
    if (frames.empty())
        return nullptr;
    const rect_item& first = *frames.front();
    // The first frame's block 0 sets the format of the whole picture, so it must be in use and
    // packed; otherwise there is no key frame.
    if (first.count == 0 || first.kinds[0] != BLOCK_PACKED)
        return nullptr;
    // A defined (black) picture, so that parts no block covers are never
    // made of stale memory; 8-bit pictures take the first block's palette.
    SurfacePtr picture = make_frame_canvas(first, 0, capture_rect.width(), capture_rect.height());
    if (!picture)
        return nullptr;
    for (const auto& frame : frames) {
        // Relies on the frames being in time order. A frame at exactly t is left out: with frames
        // at 0, 100 and 200 and t = 200, only the first two are drawn.
        if (frame->time >= t)
            break;
        compose_frame(*picture, *frame, { capture_rect.left, capture_rect.top });
    }

    PackedImage packed = lossless_encode(*picture, PACK_LZO);
    if (packed.empty())
        return nullptr;
    // Cloning the first frame carries over its remaining fields. Its blocks are then freed and a
    // single one covering the capture rectangle takes their place.
    auto key = first.Clone();
    if (!key)
        return nullptr;
    key->FreeData();
    key->time = t;
    key->count = 1;
    key->stored_blocks = rect_item::kStoredAll;
    key->kinds[0] = BLOCK_PACKED;
    // The rectangle stays in screen coordinates like those of other blocks, although the picture
    // was composed relative to its corner.
    key->rects[0] = capture_rect;
    key->data[0] = std::move(packed);
    return key;
}

// The track is not touched here; the destructor clears it separately.
void glimpser::release_recording()
{
    objects->clear();
    cursor_style_bitmap.reset();
    std::lock_guard guard(lock);
    frames.clear();
    pending.clear();
    stop_flags.clear();
}

} // namespace kv
