// Walking the chunks of a RIFF file held in memory.
//
// A chunk is a 4-byte id, a 32-bit little-endian size and that many bytes of
// data; the next chunk begins after the data, padded to an even length. A size
// of 2 GiB or more (negative as a signed number) ends the walk, as does the end
// of the bytes. Nothing here reads outside the span it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv {

struct RiffChunk {
    size_t idOffset = 0; // where the 4-byte id starts
    uint32_t declaredSize = 0; // the size field as written
    size_t dataOffset = 0; // idOffset + 8
    size_t dataBytes = 0; // the declared size, clamped to the bytes present
    size_t nextOffset = 0; // where the next chunk would start
};

// The first chunk with this id, walking from the chunk that starts at `from`.
std::optional<RiffChunk> FindRiffChunk(std::span<const uint8_t> bytes, size_t from, const char* id);

// Little-endian numbers at an offset; 0 when they do not fit in the bytes.
uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t offset);
uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t offset);
void WriteLe32(uint8_t* out, uint32_t value);

// True when the four bytes at offset are the id.
bool HasFourCC(std::span<const uint8_t> bytes, size_t offset, const char* id);

} // namespace kv
