// ZlibDeflater: one zlib compressor kept for many buffers, one after another.
// Each result is a complete zlib stream, byte for byte what a fresh stream
// at the same level (and search chain) gives; keeping the compressor saves
// setting up its tables (about 256 KiB) for every buffer.
//
// Level 9 may search a shorter chain than its own 4,096 links: the rest of
// level 9's settings stay. Header-only, like ZlibStream. Not shared between
// threads.
#pragma once

#include "core/util/zlib_stream.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace kv {

class ZlibDeflater {
public:
    // `maxChain` 0 keeps the level's own chain; any other value needs level 9.
    explicit ZlibDeflater(int level, int maxChain = 0)
        : m_stream(ZlibStream::Mode::Deflate, level)
        , m_maxChain(maxChain)
    {
    }

    bool ok() const { return m_stream.ok(); }

    // The most bytes one input of `size` bytes packs to; 0 when it cannot be
    // packed in one call (zlib takes at most 4 GB in and out).
    size_t Bound(size_t size)
    {
        constexpr size_t most = std::numeric_limits<uInt>::max();
        if (!m_stream.ok() || size > most)
            return 0;
        const size_t bound = deflateBound(&m_stream.get(), uLong(size));
        return bound <= most ? bound : 0;
    }

    // Packs input into output, which holds at least Bound(input.size())
    // bytes; returns the packed length, 0 when zlib fails.
    size_t Compress(std::span<const uint8_t> input, std::span<uint8_t> output)
    {
        const size_t bound = Bound(input.size());
        if (bound == 0 || output.size() < bound)
            return 0;
        z_stream& z = m_stream.get();
        // A reset puts the level's own settings back, so the chain is set
        // again for every buffer.
        if (deflateReset(&z) != Z_OK)
            return 0;
        if (m_maxChain != 0 && deflateTune(&z, kLevel9Good, kLevel9Lazy, kLevel9Nice, m_maxChain) != Z_OK)
            return 0;
        z.next_in = const_cast<Bytef*>(input.data());
        z.avail_in = uInt(input.size());
        z.next_out = output.data();
        z.avail_out = uInt(bound);
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            return 0;
        return bound - z.avail_out;
    }

private:
    // Level 9's own settings beside its chain, as zlib's table has them.
    static constexpr int kLevel9Good = 32;
    static constexpr int kLevel9Lazy = 258;
    static constexpr int kLevel9Nice = 258;

    ZlibStream m_stream;
    int m_maxChain;
};

} // namespace kv
