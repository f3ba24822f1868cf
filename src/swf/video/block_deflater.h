// BlockDeflater: zlib compression at level 9 of a screen video's blocks, one
// after another, with one compressor kept for all of them (ZlibDeflater).
// Each result is byte for byte what zlib's one-shot compress2 gives at the
// same level. Not shared between threads.
#pragma once

#include "core/util/zlib_deflater.h"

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
    ZlibDeflater m_deflater;
    std::vector<uint8_t> m_output;
};

} // namespace kv
