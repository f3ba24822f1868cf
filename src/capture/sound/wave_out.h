// CWaveOut: plays a range of a CWave on a playback device.
//
// Threads: every function is called by the owning thread; the device plays on
// SDL's audio thread.
#pragma once

#include "capture/sound/wave.h"
#include "capture/sound/wave_device.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class AudioOut;

class CWaveOut {
public:
    static constexpr size_t kBlockBytes = 4096;

    CWaveOut();
    ~CWaveOut();
    CWaveOut(const CWaveOut&) = delete;
    CWaveOut& operator=(const CWaveOut&) = delete;

    void SetDevice(const CWaveDevice& device) { m_device = device; }
    void SetWave(const CWave& wave) { m_wave = wave; }
    const CWave& GetWave() const { return m_wave; }

    // Opens the device in the wave's format.
    bool Open();
    // Plays sample frames [from, to); -1 means the start or the end.
    bool Play(int64_t from = -1, int64_t to = -1);
    bool Pause();
    bool Restart();
    // Stops playing and drops what is left.
    bool Reset();
    bool Close();
    // The sample frame playing now, counted from the start of the wave; -1 when
    // nothing is open.
    int64_t GetPosition() const;
    std::string GetErrorText() const { return m_error; }

private:
    int64_t m_playFrom = 0; // bytes
    int64_t m_playTo = 0; // bytes
    std::unique_ptr<AudioOut> m_audio;
    std::string m_error;
    CWave m_wave;
    CWaveDevice m_device;
};

} // namespace kv
