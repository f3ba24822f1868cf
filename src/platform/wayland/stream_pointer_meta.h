// The pointer metadata of a screen stream's buffer, read from the bytes of
// its metadata region: where the pointer is, its hotspot and, when the
// producer sent one, its new picture. Another process writes these bytes:
// every offset and size is checked against the region.
#pragma once

#include "platform/geom.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

struct StreamPointerMeta {
    // false: the pointer is hidden (or off the stream), as a region without
    // a valid pointer or with an empty (0 × 0) picture says
    bool visible = false;
    Point position; // stream pixels
    Point hotspot;
    // A new picture: size × pixels of 0xAARRGGBB, top row first; none when
    // the buffer brought none, or one that does not fit its region or has a
    // format this reader does not know.
    Size size;
    std::optional<std::vector<uint32_t>> argb;
};

// None when the region is too small for the pointer's fields. data must be
// aligned for 32-bit reads.
std::optional<StreamPointerMeta> readStreamPointerMeta(const void* data, size_t size);

} // namespace kv
