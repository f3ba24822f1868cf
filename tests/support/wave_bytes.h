// Byte builders for hand-assembled WAVE files in tests, written from the RIFF
// layout: tests put literal field values in chunks; these only wrap them.
// Bring them in with `using namespace kvtest::wavefile;`.
#pragma once

#include <cstdint>
#include <vector>

namespace kvtest::wavefile {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A chunk: id, size (the body's unless `declared` is given), body, and a pad
// byte after an odd body.
inline Bytes chunk(const char* id, const Bytes& body, uint32_t declared = 0xFFFFFFFF)
{
    Bytes b(id, id + 4);
    put32(b, declared == 0xFFFFFFFF ? uint32_t(body.size()) : declared);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2)
        b.push_back(0);
    return b;
}

// The 16 bytes of a "fmt " chunk's body.
inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, uint16_t(channels * bits / 8));
    put16(b, bits);
    return b;
}

// "RIFF", size, "WAVE", then the chunks as given.
inline Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body = { 'W', 'A', 'V', 'E' };
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body);
}

} // namespace kvtest::wavefile
