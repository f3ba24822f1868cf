/*
 * Holds one counted reference to SDL's audio subsystem from construction to destruction. Both ends
 * take one process-wide mutex.
 */
#include "platform/audio/sdl_audio_subsystem.h"

#include <SDL.h>

#include <mutex>

namespace kv {

namespace {
// SDL_InitSubSystem and SDL_QuitSubSystem are not thread-safe.
std::mutex& initMutex()
{
    // Built on first use, which C++ makes thread-safe.
    static std::mutex m;
    return m;
}
} // namespace

SdlAudioSubsystem::SdlAudioSubsystem()
{
    std::lock_guard lock(initMutex());
    m_ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!m_ok)
        m_error = SDL_GetError();
}

SdlAudioSubsystem::~SdlAudioSubsystem()
{
    // A failed start added nothing to SDL's count, so there is nothing to give back.
    if (!m_ok)
        return;
    std::lock_guard lock(initMutex());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> SdlAudioSubsystem::deviceNames(bool capture) const
{
    std::vector<std::string> names;
    if (!m_ok)
        return names;
    int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
    // A negative count runs no pass, and devices without a name are skipped.
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0))
            names.emplace_back(name);
    return names;
}

} // namespace kv
