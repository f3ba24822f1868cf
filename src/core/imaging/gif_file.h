// .gif files through giflib: the whole stream with every image decoded
// (GifFileType with SavedImages filled in), as the picture resources keep it.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace kv {

// Closes a stream and frees everything giflib allocated for it, and the
// memory input of a stream from gif_open.
struct GifCloser {
    void operator()(GifFileType* gif) const;
};
using GifStream = std::unique_ptr<GifFileType, GifCloser>;

// GIF data in memory opened for reading record by record (DGifGetRecordType
// and the rest); the data must outlive the reading. Null when giflib cannot
// read the screen descriptor, or when the screen, an image or all images
// together are larger than picture_too_large allows.
GifStream gif_open(std::span<const uint8_t> data);

// The decoded stream of GIF data in memory; null when giflib cannot read it
// all (a damaged or cut-short stream).
GifStream gif_read(std::span<const uint8_t> data);

// The same for a file; null when it does not open.
GifStream gif_load_file(const std::filesystem::path& path);

} // namespace kv
