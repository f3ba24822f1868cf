// CWaveDevice: names an audio device. An empty name is the system's default
// device (the only one the recorder asks for unless the mixer chose one).
#pragma once

#include "platform/audio/audio_format.h"

#include <string>

namespace kv {

class CWave;

// The device format of a PCM wave.
AudioFormat audioFormatOf(const CWave& wave);

class CWaveDevice {
public:
    CWaveDevice() = default;
    explicit CWaveDevice(std::string name)
        : m_name(std::move(name))
    {
    }

    const std::string& GetName() const { return m_name; }

    // True when the device opens for recording (or playing) in the wave's
    // format. Opens and closes the device at once.
    bool IsFormatSupported(const CWave& wave) const;
    bool IsOutputFormatSupported(const CWave& wave) const;

private:
    std::string m_name;
};

} // namespace kv
