// SoundOutput: where the playback engine (sound_engine.h) sends its mixed
// sound: 16-bit stereo blocks written in order, played one after the other.
// The engine learns how far the output has played from the bytes still
// waiting; it keeps no timing of its own.
//
// Threads: the engine's caller only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Opens for interleaved signed 16-bit stereo at rate frames per second and
    // starts playing (silence while nothing waits). False, with the reason in
    // ErrorText, when it cannot.
    virtual bool Open(int rate) = 0;
    virtual void Close() = 0;
    // Appends whole frames; false when the output refuses them.
    virtual bool Write(const int16_t* samples, size_t bytes) = 0;
    // Bytes written and not yet played.
    virtual size_t Pending() const = 0;
    virtual std::string ErrorText() const { return {}; }
};

// Asked when the sound device cannot be opened: the text and caption of the
// question; true to try again, false to go on without sound.
using SoundRetryPrompt = std::function<bool(const std::string& text, const std::string& caption)>;

// The system's default playback device (SDL). A device that cannot be opened
// is offered to the prompt ("The sound hardware is in use by another
// app..."), which may ask to try again; without a prompt the open fails.
std::unique_ptr<SoundOutput> MakeDeviceSoundOutput(SoundRetryPrompt prompt = {});

} // namespace kv
