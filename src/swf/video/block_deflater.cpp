#include "swf/video/block_deflater.h"

#include "swf/swf_error.h"

namespace kv {

namespace {
constexpr int kLevel = 9;
}

BlockDeflater::BlockDeflater()
    : m_stream(ZlibStream::Mode::Deflate, kLevel)
{
    if (!m_stream.ok())
        throw SWFError("zlib could not be set up for screen video blocks");
}

BlockDeflater::~BlockDeflater() = default;

std::span<const uint8_t> BlockDeflater::Compress(std::span<const uint8_t> input)
{
    z_stream& z = m_stream.get();
    if (deflateReset(&z) != Z_OK)
        throw SWFError("zlib could not start a screen video block");
    const uLong bound = deflateBound(&z, uLong(input.size()));
    if (m_output.size() < bound)
        m_output.resize(bound);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = uInt(input.size());
    z.next_out = m_output.data();
    z.avail_out = uInt(m_output.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw SWFError("zlib could not compress a screen video block");
    return { m_output.data(), m_output.size() - z.avail_out };
}

} // namespace kv
