/*
 * Plays sound by pushing bytes into SDL's own queue. open() passes no callback, which is what
 * turns that queue on; queue(), queuedBytes() and clear() then work on m_device.
 */
#include "platform/audio/audio_out.h"

#include <SDL.h>

namespace kv {

AudioOut::AudioOut() = default;

AudioOut::~AudioOut() = default;

std::vector<std::string> AudioOut::deviceNames()
{
    return SdlAudioSubsystem().deviceNames(false);
}

bool AudioOut::open(const std::string& deviceName, const AudioFormat& format)
{
    // At 22050 samples per second, 1024 frames last about 46 ms.
    return openDevice(deviceName, false, format, 1024, nullptr, nullptr);
}

bool AudioOut::queue(const void* data, size_t bytes)
{
    if (m_device == 0 || bytes > 0x7FFFFFFF)
        return false;
    if (SDL_QueueAudio(m_device, data, static_cast<Uint32>(bytes)) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    return true;
}

size_t AudioOut::queuedBytes() const
{
    return m_device ? SDL_GetQueuedAudioSize(m_device) : 0;
}

void AudioOut::clear()
{
    if (m_device)
        SDL_ClearQueuedAudio(m_device);
}

} // namespace kv
