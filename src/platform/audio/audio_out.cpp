#include "platform/audio/audio_out.h"

#include <SDL.h>

namespace kv {

AudioOut::AudioOut() = default;

AudioOut::~AudioOut()
{
    close();
}

std::vector<std::string> AudioOut::deviceNames()
{
    return SdlAudioSubsystem().deviceNames(false);
}

bool AudioOut::open(const std::string& deviceName, const AudioFormat& format)
{
    close();
    m_error.clear();
    if (!format.isValid()) {
        m_error = "Unsupported audio format";
        return false;
    }
    // SDL's audio runs while a device is open; the driver is chosen here.
    m_sdl = std::make_unique<SdlAudioSubsystem>();
    if (!m_sdl->ok()) {
        m_error = m_sdl->errorText();
        m_sdl.reset();
        return false;
    }
    SDL_AudioSpec want {};
    want.freq = format.samplesPerSecond;
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = nullptr; // queue mode
    SDL_AudioSpec have {};
    SDL_AudioDeviceID id
        = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
    if (id == 0) {
        m_error = SDL_GetError();
        m_sdl.reset();
        return false;
    }
    m_device = id;
    return true;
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

bool AudioOut::start()
{
    if (m_device == 0)
        return false;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

bool AudioOut::pause()
{
    if (m_device == 0)
        return false;
    SDL_PauseAudioDevice(m_device, 1);
    return true;
}

void AudioOut::clear()
{
    if (m_device)
        SDL_ClearQueuedAudio(m_device);
}

void AudioOut::close()
{
    if (m_device == 0)
        return;
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_sdl.reset();
}

} // namespace kv
