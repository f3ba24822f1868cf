// mouse_item: one timed sample of the pointer track.
//
// File record (little-endian; V = archive_version()): kind (1 byte), cursor
// (1 byte), time (4 bytes, rounded down to a multiple of 100 both ways), x (2
// bytes), y (2 bytes); for V <= 2 a length byte L and L ignored bytes follow.
#pragma once

#include "platform/archive.h"

#include <cstdint>

namespace kv {

// Kinds of samples.
enum SampleKind : uint8_t {
    SAMPLE_MOVE = 0,
    SAMPLE_CLICK = 1,
    SAMPLE_DOUBLE_CLICK = 2,
    SAMPLE_KEY = 3,
    SAMPLE_HIDDEN = 4, // pointer hidden
    // Raw button releases while recording, merged into clicks and double
    // clicks by mouse_track::merge_clicks.
    SAMPLE_RELEASE_FRAME = 10, // over a window frame
    SAMPLE_RELEASE_CLIENT = 11, // inside a window
};

struct mouse_item {
    int16_t x = 0; // screen coordinates
    int16_t y = 0;
    uint8_t cursor = 0; // index into the track's cursor table
    uint8_t kind = SAMPLE_MOVE;
    uint32_t time = 0; // ms on the recording clock

    // Position, cursor index, kind and time become 0.
    void clear() { *this = mouse_item {}; }
    void reset() { clear(); }
    mouse_item clone() const { return *this; }

    // Reads or writes the record. The caller checks the cursor index against
    // its table and repairs the time order (mouse_track::serialize).
    void serialize(Archive& ar);

    // Bytes of the record when written.
    static constexpr uint64_t kRecordSize = 10;

    friend bool operator==(const mouse_item&, const mouse_item&) = default;
};

// Times in the file are multiples of 100 ms.
inline uint32_t round_down_100(uint32_t ms)
{
    return ms - ms % 100;
}

} // namespace kv
