// Plays a wave file once on the default playback device without waiting for
// it: a new sound stops the one before. GUI thread only.
#pragma once

#include <filesystem>
#include <memory>

namespace kv {

class AudioOut;

class SoundPreview {
public:
    SoundPreview();
    ~SoundPreview();
    // False when the file is no sound the WAVE reader reads or no device
    // plays it.
    bool Play(const std::filesystem::path& file);

private:
    std::unique_ptr<AudioOut> m_out;
};

} // namespace kv
