// AudioOut: one SDL playback device fed from a queue (no callback).
//
// Threads: every function is called by the owner's thread; SDL plays the queue
// on its own thread. The device is closed by the destructor.
#pragma once

#include "platform/audio/audio_device.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kv {

class AudioOut : public AudioDevice {
public:
    AudioOut();
    ~AudioOut();

    // The playback devices by name, in SDL's order.
    static std::vector<std::string> deviceNames();

    // Opens the playback device of that name (empty: the system's default) for
    // exactly this format. The device starts paused and plays silence while
    // its queue is empty. False, with errorText(), when it cannot be opened.
    bool open(const std::string& deviceName, const AudioFormat& format);
    // Appends whole sample frames to the queue; false when no device is open or
    // SDL refuses them.
    bool queue(const void* data, size_t bytes);
    // Bytes queued and not yet handed to the device.
    size_t queuedBytes() const;
    // Drops what is queued.
    void clear();
};

} // namespace kv
