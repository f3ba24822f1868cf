/*
 * Opens one SDL audio device and ties it to a hold on SDL's audio subsystem, so the subsystem
 * outlasts the device. openDevice() checks the format, starts the subsystem and opens the device
 * paused; start() and pause() then switch it, and close() takes both down in reverse order. An
 * m_device of 0 means that nothing is open.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>

namespace kv {

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice()
{
    close();
}

bool AudioDevice::openDevice(const std::string& deviceName, bool capture, const AudioFormat& format,
    int frames, Callback callback, void* userdata)
{
    close();
    m_error.clear();
    if (!format.isValid() || frames <= 0 || frames > 0xFFFF) {
        m_error = "Unsupported audio format";
        return false;
    }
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
    // SDL holds the buffer length in 16 bits, which is why frames above 0xFFFF were refused above.
    want.samples = static_cast<Uint16>(frames);
    want.callback = callback;
    want.userdata = userdata;
    SDL_AudioSpec have {};
    // allowed_changes 0: SDL converts whatever the device does to this format.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        deviceName.empty() ? nullptr : deviceName.c_str(), capture ? 1 : 0, &want, &have, 0);
    if (id == 0) {
        m_error = SDL_GetError();
        // Released here because close() returns early while m_device is 0.
        m_sdl.reset();
        return false;
    }
    m_device = id;
    return true;
}

bool AudioDevice::start()
{
    if (m_device == 0)
        return false;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

bool AudioDevice::pause()
{
    if (m_device == 0)
        return false;
    // Takes the device lock, so a running callback has returned.
    SDL_PauseAudioDevice(m_device, 1);
    return true;
}

void AudioDevice::close()
{
    if (m_device == 0)
        return;
    // Joins SDL's audio thread.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    // Only after the device is closed, since this may shut SDL's audio down.
    m_sdl.reset();
}

} // namespace kv
