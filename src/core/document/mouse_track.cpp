/*
 * Builds the pointer track sample by sample during a recording, then splits, cuts, copies and
 * stores it. Samples refer to their shape by table index, so code that hands samples to another
 * track also copies the table with its order unchanged. The last_ fields remember the previous
 * sample and decide whether the next one is worth recording. add_sample holds m_lock while its
 * private helpers run, and the helpers take no lock themselves. Reading an archive checks counts
 * and indexes before using them, and finishes by merging clicks.
 */
#include "core/document/mouse_track.h"

#include "core/document/archive_version.h"

#include <iterator>
#include <utility>

namespace kv {

mouse_track::mouse_track()
{
    init();
}

void mouse_track::init()
{
    std::lock_guard guard(m_lock);
    cursors.fill(cursor_item {});
    cursors[0] = cursor_item::arrow();
    // Built once and shared by the arrow entry of every track that runs init.
    static const std::shared_ptr<const CursorImage> arrowIcon
        = std::make_shared<const CursorImage>(CursorImage::arrow());
    cursors[0].icon = arrowIcon;
    cursors[0].source_cursor = kArrowCursor;
    cursor_count = 1;
    visible = 1;
    locked = 0;
    default_cursor = kArrowCursor;
    last_cursor = kArrowCursor;
    last_x = -1;
    last_y = -1;
    last_kind = 0;
    last_time = 0;
    samples.clear();
}

void mouse_track::clear()
{
    for (int i = 0; i < cursor_count && i < kMaxCursors; ++i) {
        cursors[i].icon.reset();
        cursors[i].source_cursor = kNoCursor;
        cursors[i].bitmap.reset();
        cursors[i].bitmap32.reset();
    }
    // Zeroed only after the loop, which needs the old count to find the used entries.
    cursor_count = 0;
    last_x = -1;
    last_y = -1;
    last_cursor = kNoCursor;
    default_cursor = kNoCursor;
    samples.clear();
}

bool mouse_track::split_at(mouse_track* target, mouse_track* source, uint32_t t, bool former)
{
    if (!source || !target)
        return false;
    target->visible = source->visible;
    target->locked = source->locked;
    target->default_cursor = source->default_cursor;
    target->last_cursor = source->last_cursor;
    target->last_x = source->last_x;
    target->last_y = source->last_y;
    target->last_kind = source->last_kind;
    target->last_time = source->last_time;
    target->cursor_count = source->cursor_count;
    for (auto it = source->samples.begin(); it != source->samples.end();) {
        // Taken before the splice: afterwards it belongs to the target's list, and advancing it
        // would leave the source.
        auto next = std::next(it);
        // For t = 1000, former moves a sample at 900 and leaves one at 1000; not former does the
        // reverse. Times are not shifted here.
        if ((it->time < t) == former)
            target->samples.splice(target->samples.end(), source->samples, it);
        it = next;
    }
    target->cursors = source->cursors;
    for (cursor_item& c : target->cursors)
        c.owned = 0;
    return true;
}

void mouse_track::remove_range(uint32_t from, uint32_t to, uint32_t start)
{
    const uint32_t first = start + from;
    const uint32_t last = start + to;
    for (auto it = samples.begin(); it != samples.end();) {
        if (it->time >= first && it->time <= last) {
            it = samples.erase(it);
            continue;
        }
        // from - to wraps around, and adding it subtracts the span. With start 10000, from 1000
        // and to 3000, a sample at 15000 moves to 13000. Samples after the span land later than
        // start + from, so time order holds.
        if (it->time > last)
            it->time += from - to;
        ++it;
    }
}

void mouse_track::setCursorLookup(CursorLookup lookup)
{
    // add_sample reads m_lookup under this lock, possibly on another thread.
    std::lock_guard guard(m_lock);
    m_lookup = std::move(lookup);
}

std::optional<CursorImage> mouse_track::lookupCursor(CursorHandle h) const
{
    if (h == kArrowCursor)
        return CursorImage::arrow();
    if (h == kIBeamCursor)
        return CursorImage::ibeam();
    // Called with m_lock held by add_sample, so the callback must not sample into this track or
    // replace the lookup.
    if (m_lookup)
        return m_lookup(h);
    return std::nullopt;
}

int mouse_track::findOrAddCursor(CursorHandle h)
{
    for (int i = 0; i < cursor_count && i < kMaxCursors; ++i)
        if (cursors[i].source_cursor == h)
            return i;
    if (cursor_count >= kMaxCursors)
        return -1;
    std::optional<CursorImage> picture = lookupCursor(h);
    if (!picture)
        picture = CursorImage::arrow();
    cursor_item& c = cursors[cursor_count];
    // Resets fields that clear() leaves in an entry, such as the hotspot.
    c = cursor_item {};
    c.source_cursor = h;
    c.ibeam = h == kIBeamCursor ? 1 : 0;
    c.hotspot_x = uint16_t(picture->hotspot.x);
    c.hotspot_y = uint16_t(picture->hotspot.y);
    // Moves the picture away, so the hotspot has to be read before this.
    c.icon = std::make_shared<const CursorImage>(std::move(*picture));
    c.owned = 1;
    return cursor_count++;
}

void mouse_track::add_sample(CursorHandle h, int32_t x, int32_t y, uint8_t kind, uint32_t time)
{
    // One lock covers the whole step, the checks of the last sample included:
    // the capture thread and the main thread both sample.
    std::lock_guard guard(m_lock);
    if (h == last_cursor && x == last_x && y == last_y && kind == SAMPLE_MOVE
        && time - last_time < kStillInterval) {
        // last_time stays unchanged, so the interval runs from the last recorded sample: after one
        // at 1000, a still move at 1030 is dropped and one at 1050 is recorded. Setting last_kind
        // lets a later hidden sample through, as the pointer has been seen again.
        last_kind = SAMPLE_MOVE;
        return;
    }
    if (h == kNoCursor && kind == SAMPLE_KEY) {
        h = last_cursor;
        if (h == kNoCursor) {
            last_kind = SAMPLE_KEY;
            return;
        }
    }
    int index = 0;
    // A hidden sample needs no shape: it keeps index 0 and adds nothing to the table.
    if (kind == SAMPLE_HIDDEN) {
        if (last_kind == SAMPLE_HIDDEN)
            return;
    } else {
        // Set before the early returns, so even a sample that is then dropped ends a run of hidden
        // ones.
        last_kind = kind;
        if (h == kNoCursor)
            return;
        index = findOrAddCursor(h);
        if (index < 0)
            return;
    }
    last_kind = kind;
    // The sample narrows the position to 16 bits, while last_x and last_y keep the full values for
    // the next comparison.
    samples.push_back(mouse_item { int16_t(x), int16_t(y), uint8_t(index), kind, time });
    last_x = x;
    last_y = y;
    last_cursor = h;
    last_time = time;
}

bool mouse_track::assign(const mouse_track* source)
{
    if (!source)
        return false;
    visible = source->visible;
    locked = source->locked;
    cursor_count = source->cursor_count;
    default_cursor = source->default_cursor;
    last_cursor = source->last_cursor;
    last_x = source->last_x;
    last_y = source->last_y;
    click_sound = source->click_sound;
    double_click_sound = source->double_click_sound;
    key_sound = source->key_sound;
    // Appends, so the result equals the source's samples only if this track had none.
    for (const mouse_item& s : source->samples)
        samples.push_back(s.clone());
    for (int i = 0; i < kMaxCursors; ++i) {
        // Saved first because the entry assignment overwrites the mark.
        const uint8_t owned = cursors[i].owned;
        cursors[i] = source->cursors[i];
        cursors[i].owned = owned;
    }
    return true;
}

bool mouse_track::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        ar.writeInt32(cursor_count);
        for (int i = 0; i < cursor_count && i < kMaxCursors; ++i)
            cursors[i].serialize(ar);
        ar.writeInt32(int32_t(samples.size()));
        for (mouse_item& s : samples)
            s.serialize(ar);
        ar.writeInt32(visible);
        ar.writeInt32(locked);
        ar.writeString(click_sound);
        ar.writeString(double_click_sound);
        ar.writeString(key_sound);
        return true;
    }

    const int32_t n = ar.readInt32();
    // Checked before the loop, which would otherwise index past the fixed table.
    if (n < 0 || n > kMaxCursors)
        throw ArchiveException(ArchiveException::Cause::BadData, "mouse_track: cursor count out of range");
    for (int i = 0; i < n; ++i)
        cursors[i].serialize(ar);
    cursor_count = n;

    const int32_t m = ar.readInt32();
    // Dividing the remaining bytes bounds the count before any sample is stored: 95 bytes left
    // allow at most 9 records of 10.
    if (m < 0 || uint64_t(m) > ar.remaining() / mouse_item::kRecordSize)
        throw ArchiveException(ArchiveException::Cause::BadData, "mouse_track: sample count out of range");
    samples.clear();
    uint32_t previous = 0;
    for (int32_t i = 0; i < m; ++i) {
        mouse_item s;
        s.serialize(ar);
        if (s.cursor >= n)
            throw ArchiveException(
                ArchiveException::Cause::BadData, "mouse_track: sample cursor out of range");
        // Makes times strictly increasing. Stored times 0, 250 and 200 become 100, 200 and 300:
        // 250 is first rounded to 200, and the last one is then no later than its predecessor.
        if (s.time <= previous)
            s.time = previous + 100;
        previous = s.time;
        samples.push_back(s);
    }
    visible = ar.readInt32();
    locked = ar.readInt32();
    // For older files the sound names keep the values they had before the read.
    if (archive_version() >= kPointerExtrasFromV) {
        click_sound = ar.readString();
        double_click_sound = ar.readString();
        key_sound = ar.readString();
    }
    // Runs last because it needs the repaired time order; raw releases still in the file become
    // clicks here.
    merge_clicks();
    return true;
}

} // namespace kv
