// Turns rows of 8-, 16-, 24- or 32-bit pixels into red, green, blue bytes,
// as the JPEG encoders feed them: 8-bit pixels through a palette (indices
// past its end read black), others through the masks (16-bit channels
// widened to 8 bits, see pixel_masks.h).
#pragma once

#include "core/imaging/pixel_masks.h"
#include "core/imaging/screen_pixel_format.h"
#include "core/imaging/surface.h"

#include <cstdint>

namespace kv {

class RgbRows {
public:
    // A surface's own format and palette (3- or 4-byte entries).
    explicit RgbRows(const Surface& surface);
    // The screen's format; an 8-bit screen reads the given 256 entries of
    // red, green, blue, flags, or the format's palette when there are none.
    RgbRows(const ScreenPixelFormat& format, const uint8_t* palette);

    int depth() const { return m_depth; }
    // width pixels at src into 3 × width bytes at out.
    void convert(const uint8_t* src, int width, uint8_t* out) const;

private:
    int m_depth = 0;
    PixelMasks m_masks;
    const uint8_t* m_palette = nullptr;
    int m_paletteCount = 0;
    int m_entrySize = 3;
};

} // namespace kv
