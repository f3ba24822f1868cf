// The screen-video SWF movie driver: the recorded frames become one Screen
// Video stream of the capture rectangle's size in 32 × 32 blocks, each video
// frame holding only the blocks that changed since the one before; everything
// else (frame 0, markers, objects, pointer, sounds, writing) is as in the
// bitmap driver (export/export_swf_bitmaps.h).
//
// Recorded frames that fall into the same movie frame are painted into one
// video frame. The stream lies below everything else, at the first free
// depth (1 without a play bar, the bar's first free depth with one), placed
// where the capture rectangle lies in the canvas rectangle, so that it stays
// under the objects and the pointer after a canvas change or a crop.
//
// Runs on the export's worker thread; writes through a temporary file like
// the bitmap driver, leaving no partial movie.
#pragma once

#include "export/export_swf_bitmaps.h"

#include <filesystem>

namespace kv {

class glimpser;
class swf_callback;

// Movies this long (ms) or longer are written with bitmap blocks even when
// the screen-video form is chosen.
inline constexpr uint32_t kScreenVideoMaxDuration = 160000;

// Builds and writes the movie. The project is the export's copy, its blocks
// as the recording or the export's re-packing left them (JPEG or packed); a
// block that cannot be decoded is skipped, leaving the picture before, and
// the result's notice says how many frames had one (damaged_file_text). Progress as ExportSwfBitmaps, a
// step per video frame; polled for cancel between video frames.
ExportResult ExportSwfVideo(const std::filesystem::path& output, glimpser& project, swf_callback* progress,
    const SwfBitmapsOptions& options = {});

} // namespace kv
