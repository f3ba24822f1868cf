// AudioIn: one SDL capture device, delivering recorded sample blocks to a
// callback.
//
// Threads: open, start, pause and close are called by the owner's thread (one
// thread at a time). The data callback runs on SDL's audio thread. After pause()
// or close() returns, the callback is not running and is not called again until
// start(). The device is closed by the destructor.
#pragma once

#include "platform/audio/audio_format.h"
#include "platform/audio/sdl_audio_subsystem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class AudioIn {
public:
    // One full block of captured bytes (always the block size given to open).
    using DataCallback = std::function<void(const uint8_t* data, size_t bytes)>;

    AudioIn();
    ~AudioIn();
    AudioIn(const AudioIn&) = delete;
    AudioIn& operator=(const AudioIn&) = delete;

    // The capture devices by name, in SDL's order; empty without devices.
    static std::vector<std::string> deviceNames();
    // True when there is at least one capture and one playback device.
    static bool hasSoundDevices();

    // Opens the capture device of that name (empty: the system's default) for
    // exactly this format, delivering blocks of blockBytes (a multiple of the
    // frame size). The device starts paused. False, with errorText(), when the
    // device cannot be opened in that format. Closes a device opened before.
    bool open(
        const std::string& deviceName, const AudioFormat& format, size_t blockBytes, DataCallback callback);
    bool isOpen() const { return m_device != 0; }
    // Start or stop delivering blocks; false when no device is open.
    bool start();
    bool pause();
    void close();

    // The reason of the last failure, empty when there was none.
    const std::string& errorText() const { return m_error; }

private:
    static void onAudio(void* self, uint8_t* stream, int len);

    std::unique_ptr<SdlAudioSubsystem> m_sdl; // while a device is open
    uint32_t m_device = 0;
    DataCallback m_callback;
    std::string m_error;
};

} // namespace kv
