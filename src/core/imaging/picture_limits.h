// The largest picture any loader accepts from outside.
//
// A few bytes of a picture file can announce billions of pixels, and the
// decoders allocate what the header announces before they read the pixels.
// Every loader asks picture_too_large right after it has read the header and
// refuses the picture then, before it allocates anything of that size.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

inline constexpr uint64_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = uint64_t(128) << 20;

// libjpeg's own working memory for one picture (the coefficients of a
// progressive picture of the largest size fit), and the most scans a
// progressive picture may have; real ones have about ten.
inline constexpr size_t kMaxJpegMemory = size_t(1) << 30;
inline constexpr int kMaxJpegScans = 500;

// The largest block libpng may allocate. Its own row buffers stay far below;
// chunks besides the pixel data (text, colour profiles) are allocated at their
// declared length before they are read, and a length field can say 2 GiB.
inline constexpr size_t kMaxPngChunkBytes = size_t(8) << 20;

// True when a picture of this size (in pixels) is larger than the program
// reads: wider or higher than kMaxPictureSide, or more than kMaxPicturePixels
// in all.
bool picture_too_large(uint64_t width, uint64_t height);

} // namespace kv
