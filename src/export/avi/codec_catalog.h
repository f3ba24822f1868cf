// The compressor list of the AVI export: "Uncompressed RGB" first, then every
// video encoder of libavcodec that the AVI writer can use, each probed for
// the frame sizes it accepts. Opening encoders for every size is slow, so the
// list is made once per process and kept.
//
// Any thread; the first call does the probing.
#pragma once

#include "export/avi/avi_frame_plan.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

// Whether an encoder takes a frame of width × height.
using EncoderSizeTest = std::function<bool(int width, int height)>;

// Probes the sizes 640 × 480, 800 × 600, 1024 × 768 and 1280 × 1024 (the
// largest accepted becomes the maximum) and, when one passed, 64 × 49 and
// 65 × 48 for the refusal flags (both set unless the odd size passes). False
// when no size passed.
bool ProbeCompressorSizes(CompressorItem& item, const EncoderSizeTest& accepts);

// The list ("Uncompressed RGB" first); made on first use, then the same.
const std::vector<CompressorItem>& CompressorList();
// True once the list is made (CompressorList then returns at once).
bool CompressorListReady();

// The long name of the entry's encoder, for its About button.
std::string CompressorAbout(const CompressorItem& item);

} // namespace kv
