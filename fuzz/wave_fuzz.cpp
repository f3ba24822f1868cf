// WAVE files read from untrusted bytes: refused or read, never a bad access;
// what is read writes back to a file that reads the same.
#include "capture/sound/wave.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::CWave wave;
    try {
        wave = kv::CWave::FromBytes(std::span<const uint8_t>(data, size));
    } catch (const kv::WaveFileException&) {
        return 0;
    }
    std::vector<uint8_t> again = wave.ToBytes();
    kv::CWave back = kv::CWave::FromBytes(again);
    if (back.GetBufferLength() != wave.GetBufferLength()
        || (wave.GetBufferLength() > 0
            && std::memcmp(back.GetBuffer(), wave.GetBuffer(), wave.GetBufferLength()) != 0))
        std::abort();
    return 0;
}
