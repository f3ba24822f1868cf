// BlockDeflater: zlib compression at level 9 of many small buffers, one
// after another, with one compressor kept for all of them. Each result is a
// complete zlib stream, byte for byte what zlib's one-shot compress2 gives at
// the same level; keeping the compressor saves setting up its tables (about
// 256 KiB) for every block. Not shared between threads.
#pragma once

#include "core/util/zlib_stream.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

class BlockDeflater {
public:
    // Throws SWFError when zlib cannot be set up (short memory).
    BlockDeflater();
    ~BlockDeflater();
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    // The compressed form of input; valid until the next call. Throws
    // SWFError when zlib fails.
    std::span<const uint8_t> Compress(std::span<const uint8_t> input);

private:
    ZlibStream m_stream;
    std::vector<uint8_t> m_output;
};

} // namespace kv
