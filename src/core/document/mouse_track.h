// mouse_track: the pointer during a recording. A table of at most 64 distinct
// pointer shapes (cursor_item), the timed samples (mouse_item) in time order,
// the pointer row's visibility and lock toggles, and the sound files played
// on clicks, double clicks and key presses.
//
// File record (little-endian; V = archive_version(), gates apply to reading):
//   cursor_count n   4 bytes, 0 to 64
//   cursors          n cursor_item records
//   sample count m   4 bytes
//   samples          m mouse_item records
//   visible, locked  4 bytes each
//   click_sound, double_click_sound, key_sound   archive strings   V >= 18
//
// Threads: add_sample may run on several threads at once (the capture thread
// and the main thread); it takes the track's lock. Every other operation runs
// while no recording adds samples and takes no lock.
#pragma once

#include "core/document/cursor_item.h"
#include "core/document/mouse_item.h"
#include "platform/archive.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace kv {

class mouse_track {
public:
    static constexpr int kMaxCursors = 64;
    // A still pointer is sampled at most once in this many ms.
    static constexpr uint32_t kStillInterval = 50;

    // The picture of a captured pointer, asked for once per new shape; the
    // capture layer installs it. Nothing means the pointer has gone: the
    // entry then shows the arrow.
    using CursorLookup = std::function<std::optional<CursorImage>(CursorHandle)>;

    mouse_track();
    mouse_track(const mouse_track&) = delete;
    mouse_track& operator=(const mouse_track&) = delete;

    int32_t cursor_count = 0; // entries of cursors in use, 0 to 64
    std::array<cursor_item, kMaxCursors> cursors {};
    std::list<mouse_item> samples; // in time order
    int32_t visible = 1; // the pointer is shown and exported
    int32_t locked = 0; // the pointer row's lock toggle
    std::string click_sound; // played on kind 1
    std::string double_click_sound; // played on kind 2
    std::string key_sound; // played on kind 3

    // Sampler state, used while recording.
    CursorHandle default_cursor = kNoCursor;
    CursorHandle last_cursor = kNoCursor;
    int32_t last_x = -1;
    int32_t last_y = -1;
    uint8_t last_kind = 0;
    uint32_t last_time = 0;

    // A fresh track: entry 0 the arrow (also the default and last cursor),
    // cursor_count 1, visible 1, locked 0, last position -1, -1, no samples.
    void init();

    // Empties the table (cursor_count 0, every used entry's pictures and
    // source cursor dropped) and the samples; last position -1, -1, no last
    // or default cursor.
    void clear();

    // Copies visible, locked, the sampler state and cursor_count into target,
    // moves the source's samples before t (former) or at or after t (not
    // former) to the target's tail in order, and copies the 64 cursor entries
    // with the target's owned marks cleared. False when source is null.
    static bool split_at(mouse_track* target, mouse_track* source, uint32_t t, bool former);

    // Removes the samples with start + from <= time <= start + to and moves
    // every later sample earlier by to - from (unsigned arithmetic).
    void remove_range(uint32_t from, uint32_t to, uint32_t start);

    // The sampler. Records a sample of the pointer h at (x, y): finds or adds
    // h's entry (at most 64; a new one takes the pointer's picture and
    // hotspot, ibeam when h is the system I-beam, owned 1) and appends the
    // sample. Not recorded: a move of the same pointer at the same place
    // within 50 ms of the last sample; a sample without pointer (a key press
    // takes the last pointer instead); a second "hidden" sample in a row; a
    // sample of a 65th shape.
    void add_sample(CursorHandle h, int32_t x, int32_t y, uint8_t kind, uint32_t time);
    void setCursorLookup(CursorLookup lookup);

    // Drops repeated samples and merges raw button releases (kinds 10, 11)
    // into clicks and double clicks: two releases less than the double-click
    // time apart become one double click at the time of the first, every other
    // release a click. The first form uses double_click_time().
    void merge_clicks();
    void merge_clicks(uint32_t doubleClickMs);

    // Copies visible, locked, cursor_count, the last cursors and position and
    // the sound names, appends a copy of every sample and copies all 64 cursor
    // entries except their owned marks. False when source is null.
    bool assign(const mouse_track* source);

    // Writes or reads the record; always true. Reading replaces the table's
    // first cursor_count entries and the samples, repairs the sample times
    // (rounded down to 100; a time not after the previous one becomes the
    // previous + 100) and ends with merge_clicks(). A cursor count outside 0 to
    // 64, a sample count larger than the data could hold, or a sample whose
    // cursor index is not below the cursor count throws ArchiveException
    // (BadData); a short archive throws ArchiveException.
    bool serialize(Archive& ar);

private:
    std::optional<CursorImage> lookupCursor(CursorHandle h) const;
    int findOrAddCursor(CursorHandle h);

    std::mutex m_lock; // guards the sampler's work in add_sample
    CursorLookup m_lookup;
};

} // namespace kv
