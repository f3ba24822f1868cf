// DeflateCompressor: the one owner of a libdeflate compressor at a level,
// freed when the owner goes. Its output is a standard zlib stream (the format
// zlib's compress2 writes and its inflate reads). At levels 10 to 12 it
// searches for the shortest encoding of the whole input, which zlib does not:
// screen pictures come out about an eighth smaller than at zlib's level 9,
// for a few times the time. The same input at the same level always gives the
// same bytes.
//
// A compressor holds its tables (up to a few MB at the top levels): keep one
// per thread for many buffers. One thread uses a compressor at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct libdeflate_compressor;

namespace kv {

class DeflateCompressor {
public:
    static constexpr int kMaxLevel = 12;

    // ok() is false when the level is outside 0..12 or memory is short.
    explicit DeflateCompressor(int level);
    ~DeflateCompressor();
    DeflateCompressor(const DeflateCompressor&) = delete;
    DeflateCompressor& operator=(const DeflateCompressor&) = delete;

    bool ok() const { return m_compressor != nullptr; }
    int level() const { return m_level; }

    // The most bytes a zlib stream of inputSize bytes can take.
    size_t ZlibBound(size_t inputSize) const;
    // Compresses input as one zlib stream into out; its length, or 0 when out
    // is too short (out of ZlibBound's size never is) or there is no
    // compressor.
    size_t Zlib(std::span<const uint8_t> input, std::span<uint8_t> out);

    // "libdeflate <version>": what, beside the level, decides the bytes.
    static std::string LibraryName();

private:
    struct Free {
        void operator()(libdeflate_compressor* c) const;
    };
    std::unique_ptr<libdeflate_compressor, Free> m_compressor;
    int m_level;
};

} // namespace kv
