// The AVI export's plan: the size of the video for a capture rectangle and a
// compressor, and the times of its frames.
//
// Pure functions of their arguments; any thread.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// One entry of the export dialog's compressor list: a libavcodec encoder
// (empty name: "Uncompressed RGB", rawvideo BGR24) and the sizes it accepts.
struct CompressorItem {
    std::string encoder; // libavcodec encoder name; empty for uncompressed
    std::string description; // the text the list shows
    int max_width = 1280; // largest probed size the encoder accepts
    int max_height = 1024;
    bool refuses_odd_width = false; // refuses a 65 × 48 frame
    bool refuses_odd_height = false; // refuses a 64 × 49 frame
};

// The largest rectangle of the source's aspect ratio inside the box, centred
// across its shorter side; sizes truncated toward zero.
Rect FitRectKeepAspect(const Rect& box, const Rect& source);

// The video's size for a capture of width × height: fitted into the
// compressor's largest size when it is larger, then rounded down to multiples
// of 4 on the sides the compressor needs. The frames are scaled to it.
// {0, 0} when the compressor accepts no size or the result is empty.
Size FittedAviSize(Size capture, const CompressorItem& compressor);

// One video frame of the export: its time (ms on the recording clock) and how
// many recorded frames, from the first, the picture holds by then.
struct AviFrameStep {
    uint32_t time = 0;
    size_t framesPainted = 0;
    friend bool operator==(const AviFrameStep&, const AviFrameStep&) = default;
};

// The frames at 10 per second for recorded frames at these times (ascending):
// one at the first frame's time, then one every 100 ms from start + 100, each
// showing every recorded frame earlier than it, up to one frame after the
// last recorded frame's time that shows them all. Empty without frames.
std::vector<AviFrameStep> AviFrameLoop(const std::vector<uint32_t>& frameTimes, uint32_t start);

} // namespace kv
