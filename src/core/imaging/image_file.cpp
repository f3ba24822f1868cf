/*
 * Chains reading, decoding and packing. The file's bytes live only until the decoder returns, so a
 * decoder must not hand back a surface that still points into them.
 */
#include "core/imaging/image_file.h"

#include "core/imaging/file_bytes.h"

namespace kv {

SurfacePtr image_decode_file(const std::filesystem::path& path, ImageDecoder decode)
{
    auto bytes = read_file_bytes(path);
    if (!bytes || bytes->empty())
        return nullptr;
    return decode(*bytes);
}

PackedImage image_load_file(const std::filesystem::path& path, ImageDecoder decode)
{
    SurfacePtr surface = image_decode_file(path, decode);
    return surface ? lossless_encode(*surface, PACK_ZLIB) : PackedImage {};
}

} // namespace kv
