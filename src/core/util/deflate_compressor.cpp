/*
 * Wraps one libdeflate compressor: the constructor allocates it, the bound and compression calls
 * pass it on, and the unique_ptr frees it through Free.
 */
#include "core/util/deflate_compressor.h"

#include <libdeflate.h>

namespace kv {

void DeflateCompressor::Free::operator()(libdeflate_compressor* c) const
{
    libdeflate_free_compressor(c);
}

DeflateCompressor::DeflateCompressor(int level)
    : m_level(level)
{
    // Any other level leaves the pointer null, which ok() reports, Zlib answers with 0 and
    // ZlibBound still accepts.
    if (level >= 0 && level <= kMaxLevel)
        m_compressor.reset(libdeflate_alloc_compressor(level));
}

DeflateCompressor::~DeflateCompressor() = default;

size_t DeflateCompressor::ZlibBound(size_t inputSize) const
{
    // With no compressor the bound for any level.
    return libdeflate_zlib_compress_bound(m_compressor.get(), inputSize);
}

size_t DeflateCompressor::Zlib(std::span<const uint8_t> input, std::span<uint8_t> out)
{
    if (!m_compressor)
        return 0;
    return libdeflate_zlib_compress(m_compressor.get(), input.data(), input.size(), out.data(), out.size());
}

std::string DeflateCompressor::LibraryName()
{
    return std::string("libdeflate ") + LIBDEFLATE_VERSION_STRING;
}

} // namespace kv
