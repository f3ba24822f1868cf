// The baseline of the recording benchmarks: ffmpeg's x11grab recording a
// display at 10 frames a second with its Screen Video encoder (flashsv) into
// an FLV file, with the CPU time it took and the frames it kept.
#pragma once

#include "child_process.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvbench {

// The video frames in an FLV file (tags of type 9).
inline int flvVideoFrames(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 13 || std::memcmp(bytes.data(), "FLV", 3) != 0)
        return 0;
    int frames = 0;
    for (size_t at = 13; at + 11 <= bytes.size();) {
        const size_t length = size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        frames += (bytes[at] & 0x1F) == 9;
        at += 11 + length + 4;
    }
    return frames;
}

struct FfmpegRecording {
    std::string error; // empty when ffmpeg ran to its end
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int frames = 0;
};

// Records `size` ("1920x1080") of the whole display for `seconds` into `out`.
// encode false: x11grab into the null muxer as raw video, the floor of any
// recorder that reads the screen this way (frames then counts the rate's).
inline FfmpegRecording recordWithFfmpeg(const std::string& display, const std::string& size, int seconds,
    const std::filesystem::path& out, bool encode = true)
{
    FfmpegRecording result;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f",
        "x11grab", "-framerate", "10", "-video_size", size, "-i", display, "-t", std::to_string(seconds) };
    if (encode)
        args.insert(args.end(), { "-c:v", "flashsv", "-y", out.string() });
    else
        args.insert(args.end(), { "-c:v", "rawvideo", "-f", "null", "-" });
    auto ffmpeg = ChildProcess::start(args, false, true);
    if (!ffmpeg) {
        result.error = "ffmpeg cannot be started";
        return result;
    }
    if (!ffmpeg->wait()) {
        result.error = "ffmpeg failed";
        return result;
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = ffmpeg->cpuSeconds();
    result.frames = encode ? flvVideoFrames(out) : int(result.wallSeconds * 10);
    return result;
}

} // namespace kvbench
