/*
 * Reads and writes little-endian numbers and finds chunks by id in a byte span. FindRiffChunk is
 * built on the bounds-checked helpers and steps from header to header.
 */
#include "core/sound/riff_chunks.h"

#include <cstring>

namespace kv {

uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t offset)
{
    // The offset is compared first, so the subtraction cannot wrap below zero; ReadLe32 and
    // HasFourCC follow the same order.
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return 0;
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return 0;
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16
        | uint32_t(bytes[offset + 3]) << 24;
}

void WriteLe32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

bool HasFourCC(std::span<const uint8_t> bytes, size_t offset, const char* id)
{
    return offset <= bytes.size() && bytes.size() - offset >= 4
        && std::memcmp(bytes.data() + offset, id, 4) == 0;
}

std::optional<RiffChunk> FindRiffChunk(std::span<const uint8_t> bytes, size_t from, const char* id)
{
    size_t at = from;
    while (at <= bytes.size() && bytes.size() - at >= 8) {
        RiffChunk chunk;
        chunk.idOffset = at;
        chunk.declaredSize = ReadLe32(bytes, at + 4);
        chunk.dataOffset = at + 8;
        size_t present = bytes.size() - chunk.dataOffset;
        chunk.dataBytes = chunk.declaredSize < present ? chunk.declaredSize : present;
        // An odd size is followed by one pad byte: a chunk at 0 with 5 bytes of data has its next
        // chunk at 14, not 13.
        chunk.nextOffset = chunk.dataOffset + size_t(chunk.declaredSize) + (chunk.declaredSize & 1);
        if (HasFourCC(bytes, at, id))
            return chunk;
        // Tested after the id, so a chunk with such a size is still returned when it is the one
        // sought, with dataBytes clamped; it just cannot be stepped over.
        if (chunk.declaredSize >= 0x80000000u)
            break;
        at = chunk.nextOffset;
    }
    return std::nullopt;
}

} // namespace kv
