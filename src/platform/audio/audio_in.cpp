/*
 * Records through SDL's callback. open() stores the caller's function and passes this object as
 * userdata; onAudio() gets it back on SDL's audio thread and hands each block on.
 */
#include "platform/audio/audio_in.h"

#include <SDL.h>

#include <cstring>

namespace kv {

AudioIn::AudioIn() = default;

AudioIn::~AudioIn()
{
    // The base destructor would close too late: m_callback is already destroyed by then.
    close();
}

std::vector<std::string> AudioIn::deviceNames()
{
    return SdlAudioSubsystem().deviceNames(true);
}

bool AudioIn::hasSoundDevices()
{
    SdlAudioSubsystem sdl;
    if (!sdl.ok())
        return false;
    // SDL's dummy driver runs only when asked for by name, where a machine
    // has no sound: its one capture device records silence.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0)
        return false;
    return SDL_GetNumAudioDevices(1) > 0 && SDL_GetNumAudioDevices(0) > 0;
}

bool AudioIn::open(
    const std::string& deviceName, const AudioFormat& format, size_t blockBytes, DataCallback callback)
{
    // Stops the old device before m_callback, which its thread may be using, is replaced.
    close();
    // The first test also keeps the remainder from dividing by zero. For 16-bit stereo a frame is
    // 4 bytes, so 4096 bytes give 1024 frames.
    if (format.frameBytes() <= 0 || blockBytes % format.frameBytes() != 0 || blockBytes > 0x7FFFFFFF) {
        m_error = "Unsupported audio format";
        return false;
    }
    m_callback = std::move(callback);
    return openDevice(
        deviceName, true, format, int(blockBytes / format.frameBytes()), &AudioIn::onAudio, this);
}

void AudioIn::onAudio(void* self, uint8_t* stream, int len)
{
    auto* in = static_cast<AudioIn*>(self);
    if (in->m_callback && len > 0)
        in->m_callback(stream, static_cast<size_t>(len));
}

} // namespace kv
