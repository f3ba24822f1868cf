// The AVI export's work: the project played through at 10 frames per second
// into an AVI file, each frame the recorded picture with the objects and, on
// request, the pointer at its time, scaled to the compressor's size; on
// request the project's streaming narration becomes the audio stream, placed
// at the sound object's start.
//
// Runs on the export's worker thread over its own copy of the project. It
// stops soon after the progress interface reports a cancel; a cancel or a
// failure leaves no file behind (and an earlier file of that name intact).
#pragma once

#include "export/avi/avi_frame_plan.h"
#include "export/export_swf_bitmaps.h"

#include <filesystem>

namespace kv {

class glimpser;
class swf_callback;

struct AviExportOptions {
    CompressorItem compressor; // "Uncompressed RGB" by default
    int quality = 100; // percent; values outside 0..100 are clamped
    bool exportCursor = true; // avi_cursor
    bool exportSound = true; // avi_audio
    std::filesystem::path outputPath;
};

// Quality as the compressor receives it: the percent clamped to 0..100.
int ClampAviQuality(int percent);

// progress may be null; its range is the number of recorded frames.
ExportResult ExportAvi(const glimpser& project, const AviExportOptions& options, swf_callback* progress);

} // namespace kv
