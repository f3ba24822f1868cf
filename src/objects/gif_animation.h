// GifAnimation: a GIF file held whole in memory together with its frames,
// decoded through giflib from the bytes (no file on disk). The picture items
// keep it to show animated pictures and write its bytes into the project.
//
// Limits: the logical screen and every frame are at most Dib::kMaxSide on a
// side, the screen at most kMaxPixels pixels and all frames together too; a
// file beyond them is refused like a damaged one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kv {

struct GifFrame {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Delay in hundredths of a second, from the frame's graphic control block.
    int32_t delay = 0;
    // The transparent colour index, or -1.
    int32_t transparentIndex = -1;
    // The frame's own colour table, else the file's global one (red, green, blue).
    std::vector<std::array<uint8_t, 3>> palette;
    // width × height colour indices, top row first, de-interlaced.
    std::vector<uint8_t> indices;
};

class GifAnimation {
public:
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

    // Null when giflib cannot read the bytes, the file has no frame, or it
    // exceeds the limits.
    static std::unique_ptr<GifAnimation> Decode(std::span<const uint8_t> bytes);

    // The complete GIF file.
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    int32_t screenWidth() const { return m_screenWidth; }
    int32_t screenHeight() const { return m_screenHeight; }
    const std::vector<GifFrame>& frames() const { return m_frames; }
    // 0: a frame is drawn over the ones before, its transparent pixels
    // letting them show; 1: a frame replaces every pixel it covers. Files
    // read here are always 0.
    int overlay() const { return m_overlay; }

    std::unique_ptr<GifAnimation> Clone() const { return std::make_unique<GifAnimation>(*this); }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    int m_overlay = 0;
    std::vector<GifFrame> m_frames;
};

// Colour-table entries of a frame's colour-mapped form: the palette's, or
// more when an index reaches past the palette (every index gets an entry).
int GifFrameColourCount(const GifFrame& frame);

// One frame as a colour-mapped lossless bitmap takes it: GifFrameColourCount
// entries of red, green, blue, alpha 255 (the transparent index four zero
// bytes, an index past the palette opaque black, as drawn), then the rows,
// each padded with zero bytes to a multiple of 4. Throws std::out_of_range
// for a frame the animation does not have.
std::vector<uint8_t> GifFrameBuffer(const GifAnimation& gif, int frame);

} // namespace kv
