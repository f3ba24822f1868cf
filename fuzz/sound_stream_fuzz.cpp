// MP3 data cut into stream blocks and event sounds (the MP3 may be a stale or
// foreign file): either refused with SWFError or cut into blocks that hold
// exactly the frames the data starts with, each block's header agreeing with
// its frames.
#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_sound_stream.h"
#include "swf/sound/mp3_frames.h"
#include "swf/swf_error.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    kv::ResetCharacterIds();
    std::span<const uint8_t> frames;
    try {
        frames = kv::Mp3AudioFrames(bytes);
    } catch (const kv::SWFError&) {
        try {
            kv::HFStreamSound refused(1, true, false, bytes);
        } catch (const kv::SWFError&) {
            return 0;
        }
        std::abort(); // the stream must refuse what the frame cut refuses
    }
    if (frames.empty() || frames.data() < data || frames.data() + frames.size() > data + size)
        std::abort();

    kv::HFSound sound(1, true, false, 0, bytes);
    kv::HFStreamSound stream(1, true, false, bytes);
    std::vector<uint8_t> joined;
    for (const auto& block : stream.Blocks()) {
        const std::vector<uint8_t>& b = *block.data;
        if (b.size() < 4 || (b[0] | b[1] << 8) != block.sampleCount || (b[2] | b[3] << 8) != block.seek)
            std::abort();
        uint32_t samples = 0;
        for (size_t at = 4; at < b.size();) {
            auto header = kv::ParseMp3FrameHeader(b, at);
            if (!header || header->length > b.size() - at)
                std::abort();
            samples += uint32_t(header->samples);
            at += header->length;
        }
        if (samples != block.sampleCount)
            std::abort();
        joined.insert(joined.end(), b.begin() + 4, b.end());
    }
    if (!std::equal(joined.begin(), joined.end(), frames.begin(), frames.end()))
        std::abort();
    return 0;
}
