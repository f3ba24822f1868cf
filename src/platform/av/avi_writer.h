// AviWriter: one AVI file with one video stream at a fixed frame rate and at
// most one PCM audio stream, on libavformat's AVI muxer and a libavcodec
// encoder ("Uncompressed RGB" is rawvideo BGR24). Frames are given as 24-bit
// rows (blue, green, red), top row first, of any size: libswscale scales each
// one to the video's size and converts it to the encoder's pixel format.
//
// The file is written into a new temporary file beside the target (an
// AtomicFile's, never a file that was there, nor through a link) and renamed
// over it by finish() only when everything was written; a writer destroyed
// before that (a failure, a cancel) removes the temporary file, so a failed
// export never leaves a partial file or destroys the previous one. Opening
// removes what killed exports left in the folder.
//
// One thread uses a writer. Errors come back as false with error() saying why.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

struct AviVideoSettings {
    std::string encoder; // libavcodec encoder name; empty for rawvideo BGR24
    Size size; // of the video
    int framesPerSecond = 10;
    int quality = 100; // percent, clamped to 0..100; used by encoders that take one
};

// PCM audio as a WAVE file's format chunk describes it.
struct AviAudioFormat {
    int samplesPerSec = 0;
    int channels = 0;
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed)
};

class AviWriter {
public:
    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Opens the encoder and the file with its streams; false when the encoder
    // does not exist or refuses the size, or the file cannot be created.
    bool open(const std::filesystem::path& target, const AviVideoSettings& video,
        const std::optional<AviAudioFormat>& audio);
    // Encodes one frame (width × height, rows of stride bytes).
    bool writeFrame(const uint8_t* rows, int width, int height, int stride);
    // Appends sample bytes to the audio stream (whole sample frames).
    bool writeAudio(std::span<const uint8_t> bytes);
    // Flushes the encoder, finishes the file and renames it over the target.
    bool finish();

    const std::string& error() const { return m_error; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::string m_error;
};

// The video encoders libavcodec offers for AVI files here (those the AVI
// muxer accepts, no hardware or experimental ones): name and long name.
struct VideoEncoderInfo {
    std::string name;
    std::string longName;
};
std::vector<VideoEncoderInfo> AviVideoEncoders();

// True when the encoder opens for a frame of width × height at 10 fps.
bool VideoEncoderAccepts(const std::string& encoder, int width, int height);

} // namespace kv
