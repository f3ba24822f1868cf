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
// of 4 on the sides the compressor needs. {0, 0} when the compressor accepts
// no size or the result is empty.
Size FittedAviSize(Size capture, const CompressorItem& compressor);

// The part of the capture, from its top-left corner, that the video shows,
// in capture pixels. The columns and rows that the rounding takes off are cut
// off, not squeezed in: a capture that already fits is copied pixel for
// pixel. Only a capture larger than the compressor's largest size is scaled,
// from this part to the video's size. {0, 0} with an empty video.
Size AviSourceSize(Size capture, const CompressorItem& compressor);

// One video frame of the export: its time (ms on the recording clock) and how
// many recorded frames, from the first, the picture holds by then.
struct AviFrameStep {
    uint32_t time = 0;
    size_t framesPainted = 0;
    friend bool operator==(const AviFrameStep&, const AviFrameStep&) = default;
};

// The frames at 10 per second of a movie from start to end for recorded frames
// at these times (ascending): one every 100 ms from start for as long as the
// movie lasts (at least one), each showing what the editing view shows then:
// every recorded frame at or before its time, and the first one before that.
// Empty without recorded frames.
std::vector<AviFrameStep> AviFrameLoop(const std::vector<uint32_t>& frameTimes, uint32_t start, uint32_t end);

} // namespace kv
