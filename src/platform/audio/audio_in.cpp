#include "platform/audio/audio_in.h"

#include <SDL.h>

namespace kv {

AudioIn::AudioIn() = default;

AudioIn::~AudioIn()
{
    close();
}

std::vector<std::string> AudioIn::deviceNames()
{
    return SdlAudioSubsystem().deviceNames(true);
}

bool AudioIn::hasSoundDevices()
{
    SdlAudioSubsystem sdl;
    return sdl.ok() && SDL_GetNumAudioDevices(1) > 0 && SDL_GetNumAudioDevices(0) > 0;
}

bool AudioIn::open(
    const std::string& deviceName, const AudioFormat& format, size_t blockBytes, DataCallback callback)
{
    close();
    m_error.clear();
    if (!format.isValid() || blockBytes == 0 || blockBytes % format.frameBytes() != 0
        || blockBytes / format.frameBytes() > 0xFFFF) {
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
    want.samples = static_cast<Uint16>(blockBytes / format.frameBytes());
    want.callback = &AudioIn::onAudio;
    want.userdata = this;
    m_callback = std::move(callback);
    SDL_AudioSpec have {};
    SDL_AudioDeviceID id
        = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 1, &want, &have, 0);
    if (id == 0) {
        m_error = SDL_GetError();
        m_callback = nullptr;
        m_sdl.reset();
        return false;
    }
    m_device = id;
    return true;
}

bool AudioIn::start()
{
    if (m_device == 0)
        return false;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

bool AudioIn::pause()
{
    if (m_device == 0)
        return false;
    // Takes the device lock, so a running callback has returned.
    SDL_PauseAudioDevice(m_device, 1);
    return true;
}

void AudioIn::close()
{
    if (m_device == 0)
        return;
    // Joins SDL's audio thread.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_sdl.reset();
    m_callback = nullptr;
}

void AudioIn::onAudio(void* self, uint8_t* stream, int len)
{
    auto* in = static_cast<AudioIn*>(self);
    if (in->m_callback && len > 0)
        in->m_callback(stream, static_cast<size_t>(len));
}

} // namespace kv
