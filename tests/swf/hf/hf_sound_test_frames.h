// Made-up MP3 data for the sound object tests: whole Layer III frames with a
// real header and a body of one repeated byte (the frame's number), so a test
// can tell which frames ended up where. Nothing here decodes to sound.
#pragma once

#include "swf/sound/mp3_frames.h"

#include <cstdint>
#include <vector>

namespace kvtest {

struct Mp3Kind {
    uint8_t b1, b2, b3; // header bytes after 0xFF
};
// 11025 Hz MPEG-2.5, 16 kbit/s, mono: 576 samples, 104 bytes.
constexpr Mp3Kind kMp3At11k { 0xE3, 0x20, 0xC0 };
// 22050 Hz MPEG-2, 64 kbit/s, mono: 576 samples, 208 bytes.
constexpr Mp3Kind kMp3At22k { 0xF3, 0x80, 0xC0 };
// 44100 Hz MPEG-1, 128 kbit/s, joint stereo: 1152 samples, 417 bytes.
constexpr Mp3Kind kMp3At44k { 0xFB, 0x90, 0x40 };
// 8000 Hz MPEG-2.5, 16 kbit/s, mono: 576 samples, 144 bytes.
constexpr Mp3Kind kMp3At8k { 0xE3, 0x28, 0xC0 };

inline std::vector<uint8_t> mp3Frames(Mp3Kind kind, int count)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> frame = { 0xFF, kind.b1, kind.b2, kind.b3 };
        frame.resize(kv::ParseMp3FrameHeader(frame, 0)->length, uint8_t(i));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

} // namespace kvtest
