// A recorded block whose packed data is damaged while its header stays whole:
// what a flipped bit on the disk makes of it. Opening a project reads only
// the headers, so such a block shows its damage first when it is unpacked.
#pragma once

#include "core/imaging/packed_image.h"

#include <cstdint>
#include <vector>

namespace kvtest {

// Packs the block again with zlib, which finds any change of its stream, and
// flips one bit in the middle of the stream. The block must unpack before.
inline void damagePackedStream(std::vector<uint8_t>& block)
{
    block = kv::lossless_encode(*kv::lossless_decode(block), kv::PACK_ZLIB);
    block[kv::PackedImageHeader::kSize + (block.size() - kv::PackedImageHeader::kRecordOverhead) / 2] ^= 0x10;
}

} // namespace kvtest
