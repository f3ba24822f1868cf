#include "core/sound/wave_samples.h"

#include "core/sound/riff_chunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The extensible format's sub-format GUID starts 24 bytes into the chunk data.
constexpr size_t kSubFormatAt = 24;
constexpr size_t kExtensibleBytes = 40;

int32_t FromFloat(double v)
{
    if (!(v == v))
        return 0; // NaN
    const double scaled = std::clamp(v, -1.0, 1.0) * 2147483647.0;
    return int32_t(std::lround(scaled));
}

} // namespace

WaveSampleFormat ParseWaveFormat(std::span<const uint8_t> fmtData, std::string& unreadable)
{
    WaveSampleFormat format;
    unreadable.clear();
    if (fmtData.size() < 16) {
        unreadable = "it has no sample format";
        return format;
    }
    uint16_t tag = ReadLe16(fmtData, 0);
    format.channels = ReadLe16(fmtData, 2);
    format.samplesPerSec = int32_t(ReadLe32(fmtData, 4) & 0x7FFFFFFF);
    format.bitsPerSample = ReadLe16(fmtData, 14);
    if (tag == kTagExtensible) {
        if (fmtData.size() < kExtensibleBytes) {
            unreadable = "its extensible sample format is cut short";
            return format;
        }
        tag = ReadLe16(fmtData, kSubFormatAt);
    }
    if (tag == kTagFloat) {
        format.isFloat = true;
        if (format.bitsPerSample != 32 && format.bitsPerSample != 64)
            unreadable = "it holds " + std::to_string(format.bitsPerSample) + "-bit float samples";
    } else if (tag == kTagPcm) {
        if (format.bitsPerSample != 8 && format.bitsPerSample != 16 && format.bitsPerSample != 24
            && format.bitsPerSample != 32)
            unreadable = "it holds " + std::to_string(format.bitsPerSample) + "-bit samples";
    } else {
        unreadable = "its samples are compressed (format " + std::to_string(tag)
            + "); only PCM and float samples are read";
    }
    if (unreadable.empty() && (format.channels <= 0 || format.samplesPerSec <= 0))
        unreadable = "it names no channels or no sample rate";
    return format;
}

void DecodeWaveSamples(const WaveSampleFormat& format, std::span<const uint8_t> bytes, std::span<int32_t> out)
{
    const size_t width = size_t(format.BytesPerSample());
    if (width == 0 || (format.isFloat ? width != 4 && width != 8 : width > 4))
        return;
    const size_t count = std::min(bytes.size() / width, out.size());
    const uint8_t* p = bytes.data();
    for (size_t i = 0; i < count; ++i, p += width) {
        if (format.isFloat && width == 4) {
            float f;
            std::memcpy(&f, p, 4);
            out[i] = FromFloat(f);
        } else if (format.isFloat && width == 8) {
            double d;
            std::memcpy(&d, p, 8);
            out[i] = FromFloat(d);
        } else if (width == 1) {
            out[i] = int32_t(uint32_t(p[0] ^ 0x80) << 24);
        } else {
            uint32_t v = 0;
            for (size_t b = 0; b < width; ++b)
                v |= uint32_t(p[b]) << (8 * (4 - width + b));
            out[i] = int32_t(v);
        }
    }
}

} // namespace kv
