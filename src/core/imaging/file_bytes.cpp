/*
 * Reduces the platform layer's results to an optional and a bool, so callers learn that a read or
 * write failed but not why.
 */
#include "core/imaging/file_bytes.h"

#include "platform/atomic_file.h"

namespace kv {

std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes).ok)
        return std::nullopt;
    return bytes;
}

bool write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    return WriteFileAtomically(path, { bytes }).ok;
}

} // namespace kv
