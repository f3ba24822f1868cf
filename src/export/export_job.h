// The SWF export's worker job: the parameters the command hands to the
// worker thread, and the thread's work (ExportSwf).
//
// The worker never touches the open project beyond reading it once to make
// its own copy; every later step (stop flags, the loop at the end, the image
// pass, the movie) works on the copy. It stops when the progress interface
// reports a cancel, leaving no partial movie behind.
#pragma once

#include "export/export_options.h"
#include "export/export_swf_bitmaps.h"
#include "export/sound_preparation.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class glimpser;
class swf_callback;

struct WorkerJob {
    ExportOptions options; // the user's choices, the movie's path among them
    const glimpser* project = nullptr; // the open project, only read
    std::unique_ptr<glimpser> project_copy; // made by the worker
    swf_callback* progress = nullptr; // may be null
    // Start times of the buttons that play the movie (auto stop); the
    // command collects them from the project's objects.
    std::vector<uint32_t> play_button_times;
    // The movie driver's depth limit (see SwfBitmapsOptions); tests lower it.
    int32_t depthLimit = SwfBitmapsOptions {}.depthLimit;
    // Called on the worker thread once the copy is made, before the job first
    // looks for a cancel; may be empty. Tests hold the worker here.
    std::function<void()> afterCopy;
    // The MP3 files the export wrote beside the project's sounds.
    Mp3CacheRecord createdMp3;
};

// The copy's stop flags for the export: with autoStop, the play buttons'
// times and the existing flags in ascending order, then the end time; else,
// unless a flag lies within 100 ms of the end, a marker at the end time
// that goes to frame 0 and plays (the movie loops).
void ApplyExportStopFlags(glimpser& copy, bool autoStop, const std::vector<uint32_t>& playButtonTimes);

// The quality code (see ExportQuality) of an export with these options.
int ExportQualityCode(const ExportOptions& options);
// True when an export of the project with these options makes the recorded
// frames a screen-video stream (the options ask for it and the movie is
// shorter than kScreenVideoMaxDuration), leaving its blocks as they are.
bool ExportMakesScreenVideo(const ExportOptions& options, const glimpser& project);

// The worker thread's work. Returns how it ended; a failure carries the
// reason for the user. The recorded frames become a screen-video stream
// when ExportMakesScreenVideo says so, else bitmap blocks.
ExportResult ExportSwf(WorkerJob& job);

} // namespace kv
