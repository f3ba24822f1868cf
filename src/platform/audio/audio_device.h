// AudioDevice: the owner of one open SDL audio device, and of SDL's audio
// while it is open (the driver is chosen when a device opens). The common part
// of AudioIn and AudioOut.
//
// Threads: called by the owner's thread, one thread at a time. After pause()
// or close() returns, no device callback is running.
#pragma once

#include "platform/audio/audio_format.h"
#include "platform/audio/sdl_audio_subsystem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class AudioDevice {
public:
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool isOpen() const { return m_device != 0; }
    // Start or stop the device; false when none is open.
    bool start();
    bool pause();
    void close();

    // The reason of the last failure, empty when there was none.
    const std::string& errorText() const { return m_error; }

protected:
    using Callback = void (*)(void* userdata, uint8_t* stream, int len);

    AudioDevice();
    // Closes the device; a class whose callback uses its own members closes
    // in its own destructor already.
    ~AudioDevice();

    // Opens the device of that name (empty: the system's default) paused, for
    // exactly this format with buffers of frames sample frames. Without a
    // callback the device plays from its queue.
    bool openDevice(const std::string& deviceName, bool capture, const AudioFormat& format, int frames,
        Callback callback, void* userdata);

    uint32_t m_device = 0;
    std::string m_error;

private:
    std::unique_ptr<SdlAudioSubsystem> m_sdl; // while a device is open
};

} // namespace kv
