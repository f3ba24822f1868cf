/*
 * Compresses one block at a time into a buffer that is kept between calls and grows only when a
 * block's bound exceeds its size.
 */
#include "swf/video/block_deflater.h"

#include "swf/swf_error.h"

namespace kv {

namespace {
constexpr int kLevel = 9;
}

BlockDeflater::BlockDeflater()
    : m_deflater(kLevel)
{
    if (!m_deflater.ok())
        throw SWFError("zlib could not be set up for screen video blocks");
}

BlockDeflater::~BlockDeflater() = default;

std::span<const uint8_t> BlockDeflater::Compress(std::span<const uint8_t> input)
{
    const size_t bound = m_deflater.Bound(input.size());
    if (bound == 0)
        throw SWFError("a screen video block is too large for zlib");
    // The buffer is not shrunk, so it may be longer than this result; the returned span is cut to
    // the length written.
    if (m_output.size() < bound)
        m_output.resize(bound);
    const size_t length = m_deflater.Compress(input, m_output);
    if (length == 0)
        throw SWFError("zlib could not compress a screen video block");
    return { m_output.data(), length };
}

} // namespace kv
