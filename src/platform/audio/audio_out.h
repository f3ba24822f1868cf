// AudioOut: one SDL playback device fed from a queue (no callback).
//
// Threads: every function is called by the owner's thread; SDL plays the queue
// on its own thread. The device is closed by the destructor.
#pragma once

#include "platform/audio/audio_format.h"
#include "platform/audio/sdl_audio_subsystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class AudioOut {
public:
    AudioOut();
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // The playback devices by name, in SDL's order.
    static std::vector<std::string> deviceNames();

    // Opens the playback device of that name (empty: the system's default) for
    // exactly this format. The device starts paused and plays silence while
    // its queue is empty. False, with errorText(), when it cannot be opened.
    bool open(const std::string& deviceName, const AudioFormat& format);
    bool isOpen() const { return m_device != 0; }
    // Appends whole sample frames to the queue; false when no device is open or
    // SDL refuses them.
    bool queue(const void* data, size_t bytes);
    // Bytes queued and not yet handed to the device.
    size_t queuedBytes() const;
    bool start();
    bool pause();
    // Drops what is queued.
    void clear();
    void close();

    const std::string& errorText() const { return m_error; }

private:
    std::unique_ptr<SdlAudioSubsystem> m_sdl; // while a device is open
    uint32_t m_device = 0;
    std::string m_error;
};

} // namespace kv
