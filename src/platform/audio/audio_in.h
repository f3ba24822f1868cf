// AudioIn: one SDL capture device, delivering recorded sample blocks to a
// callback.
//
// Threads: open, start, pause and close are called by the owner's thread (one
// thread at a time). The data callback runs on SDL's audio thread. After pause()
// or close() returns, the callback is not running and is not called again until
// start(). The device is closed by the destructor.
#pragma once

#include "platform/audio/audio_device.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

class AudioIn : public AudioDevice {
public:
    // One full block of captured bytes (always the block size given to open).
    using DataCallback = std::function<void(const uint8_t* data, size_t bytes)>;

    AudioIn();
    ~AudioIn();

    // The capture devices by name, in SDL's order; empty without devices.
    static std::vector<std::string> deviceNames();
    // True when there is at least one capture and one playback device. SDL's
    // dummy driver (SDL_AUDIODRIVER=dummy) counts as none.
    static bool hasSoundDevices();

    // Opens the capture device of that name (empty: the system's default) for
    // exactly this format, delivering blocks of blockBytes (a multiple of the
    // frame size). The device starts paused. False, with errorText(), when the
    // device cannot be opened in that format. Closes a device opened before.
    bool open(
        const std::string& deviceName, const AudioFormat& format, size_t blockBytes, DataCallback callback);

private:
    static void onAudio(void* self, uint8_t* stream, int len);

    DataCallback m_callback;
};

} // namespace kv
