// Keeps SDL's audio subsystem initialised while an object lives. SDL counts
// the initialisations, so any number of owners may exist on any threads.
// The driver is chosen when the first owner starts it (SDL_AUDIODRIVER).
#pragma once

#include <string>
#include <vector>

namespace kv {

class SdlAudioSubsystem {
public:
    SdlAudioSubsystem();
    ~SdlAudioSubsystem();
    SdlAudioSubsystem(const SdlAudioSubsystem&) = delete;
    SdlAudioSubsystem& operator=(const SdlAudioSubsystem&) = delete;

    bool ok() const { return m_ok; }
    // SDL's error text when starting failed.
    const std::string& errorText() const { return m_error; }

    // The capture (or playback) devices by name, in SDL's order; needs ok().
    std::vector<std::string> deviceNames(bool capture) const;

private:
    bool m_ok = false;
    std::string m_error;
};

} // namespace kv
