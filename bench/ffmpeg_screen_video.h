// The baselines of the recording benchmarks: ffmpeg's x11grab reading a
// display at 10 frames a second, with the CPU time it took and the frames it
// delivered, in one of three forms (FfmpegForm). Of the two that only grab,
// the one passing the grabbed frames on untouched is the floor of any
// recorder that reads the screen this way; the other adds a copy of every
// frame (the raw video encoder's), about what a recorder spends copying its
// grabs out. The frames
// are ffmpeg's own count (its -progress report), not the rate times the
// length: x11grab drops frames when the encoder cannot keep up.
#pragma once

#include "child_process.h"
#include "ratio_reporter.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kvbench {

// The frames of the last report in a file written by ffmpeg's -progress, or
// -1 when the file holds no finished report.
inline int ffmpegProgressFrames(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    int frames = -1, last = -1;
    while (std::getline(in, line)) {
        if (line.rfind("frame=", 0) == 0)
            frames = std::atoi(line.c_str() + 6);
        else if (line == "progress=end")
            last = frames;
    }
    return last;
}

enum class FfmpegForm {
    Flashsv, // its Screen Video encoder into an FLV file
    GrabCopy, // -c:v rawvideo -f null -: each frame copied into a packet
    GrabOnly, // -c:v copy -f null -: the grabbed frames passed on as they are
};

inline const char* describe(FfmpegForm form)
{
    switch (form) {
    case FfmpegForm::Flashsv:
        return "x11grab + flashsv";
    case FfmpegForm::GrabCopy:
        return "x11grab copying each frame (-c:v rawvideo -f null)";
    case FfmpegForm::GrabOnly:
        break;
    }
    return "x11grab only, no copy (-c:v copy -f null)";
}

struct FfmpegRecording {
    std::string error; // empty when ffmpeg ran to its end
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int frames = 0; // as ffmpeg counted them
};

// Records `size` ("1920x1080") of the whole display for `seconds` in the
// form given: Flashsv writes the FLV file `out`. ffmpeg's progress report
// goes to `out` + ".progress" for the time of the run.
inline FfmpegRecording recordWithFfmpeg(const std::string& display, const std::string& size, int seconds,
    const std::filesystem::path& out, FfmpegForm form = FfmpegForm::Flashsv)
{
    FfmpegRecording result;
    const std::filesystem::path progress = out.string() + ".progress";
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-progress",
        progress.string(), "-f", "x11grab", "-framerate", "10", "-video_size", size, "-i", display, "-t",
        std::to_string(seconds) };
    if (form == FfmpegForm::Flashsv)
        args.insert(args.end(), { "-c:v", "flashsv", "-y", out.string() });
    else
        args.insert(
            args.end(), { "-c:v", form == FfmpegForm::GrabCopy ? "rawvideo" : "copy", "-f", "null", "-" });
    auto ffmpeg = ChildProcess::start(args, false, true);
    if (!ffmpeg) {
        result.error = "ffmpeg cannot be started";
        return result;
    }
    const bool ended = ffmpeg->wait();
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = ffmpeg->cpuSeconds();
    result.frames = ffmpegProgressFrames(progress);
    std::error_code ec;
    std::filesystem::remove(progress, ec);
    if (!ended)
        result.error = "ffmpeg failed";
    else if (result.frames < 0)
        result.error = "ffmpeg reported no frame count";
    return result;
}

// Keeps the CPU share (of one core) of a grab-only form on a scene; once both
// forms ran on it, a note says which is the floor.
inline void noteGrabShare(const std::string& scene, FfmpegForm form, double share)
{
    static std::map<std::string, std::map<FfmpegForm, double>> shares;
    std::map<FfmpegForm, double>& ran = shares[scene];
    ran[form] = share;
    if (!ran.count(FfmpegForm::GrabCopy) || !ran.count(FfmpegForm::GrabOnly))
        return;
    const double copy = ran[FfmpegForm::GrabCopy], only = ran[FfmpegForm::GrabOnly];
    addNote("floor on %s: ffmpeg %s at %.2f%% of one core (the other grab-only form %.2f%%)", scene.c_str(),
        describe(only <= copy ? FfmpegForm::GrabOnly : FfmpegForm::GrabCopy), 100 * std::min(copy, only),
        100 * std::max(copy, only));
}

} // namespace kvbench
