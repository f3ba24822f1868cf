// MP3 files read from untrusted bytes (a cached MP3 may be stale or foreign):
// the frame walk ends, stays inside the bytes, and adds up what it walked.
#include "swf/sound/mp3_frames.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    auto scan = kv::ScanMp3Frames(bytes);
    if (!scan)
        return 0;
    if (scan->firstOffset >= scan->endOffset || scan->endOffset > size)
        std::abort();
    // Walk again from the first frame: the same frames, ending at the same place.
    size_t at = scan->firstOffset;
    uint32_t frames = 0;
    while (at < scan->endOffset) {
        auto header = kv::ParseMp3FrameHeader(bytes, at);
        if (!header || header->length < 24)
            std::abort();
        at += header->length;
        ++frames;
    }
    if (at != scan->endOffset || frames != scan->frameCount)
        std::abort();
    return 0;
}
