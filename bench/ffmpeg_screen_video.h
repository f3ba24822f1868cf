// The baselines of the recording benchmarks: ffmpeg's x11grab reading a
// display at 10 frames a second, either only grabbing (raw video into the null
// muxer) or encoding with its Screen Video encoder (flashsv) into an FLV
// file, with the CPU time it took and the frames it delivered. The frames
// are ffmpeg's own count (its -progress report), not the rate times the
// length: x11grab drops frames when the encoder cannot keep up.
#pragma once

#include "child_process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

struct FfmpegRecording {
    std::string error; // empty when ffmpeg ran to its end
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int frames = 0; // as ffmpeg counted them
};

// Records `size` ("1920x1080") of the whole display for `seconds`: into the
// FLV file `out` with flashsv, or with encode false as raw video into the
// null muxer, the floor of any recorder that reads the screen this way.
// ffmpeg's progress report goes to `out` + ".progress" for the time of the
// run.
inline FfmpegRecording recordWithFfmpeg(const std::string& display, const std::string& size, int seconds,
    const std::filesystem::path& out, bool encode = true)
{
    FfmpegRecording result;
    const std::filesystem::path progress = out.string() + ".progress";
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-progress",
        progress.string(), "-f", "x11grab", "-framerate", "10", "-video_size", size, "-i", display, "-t",
        std::to_string(seconds) };
    if (encode)
        args.insert(args.end(), { "-c:v", "flashsv", "-y", out.string() });
    else
        args.insert(args.end(), { "-c:v", "rawvideo", "-f", "null", "-" });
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

} // namespace kvbench
