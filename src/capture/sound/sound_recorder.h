// SoundRecorder: records the microphone (or another recording source) into a
// WAVE file while a screen recording runs.
//
// Use: Start, then Pause/Resume as the recording pauses, Stop, SaveWave.
// Failures are put in the message log and returned: Start gives 0 when the
// device cannot record, and SaveWave gives 0, writing no file, when nothing
// was recorded, so that no silent sound is added to a project.
//
// Threads: Start, Stop and SaveWave run on the thread that owns the recording
// (the capture thread); Pause, Resume and GetPosition may come from any thread
// at any time (the main thread pauses and resumes). The device delivers
// samples on SDL's audio thread.
#pragma once

#include "capture/sound/mixer.h"
#include "capture/sound/wave.h"
#include "capture/sound/wave_in.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace kv {

class SoundRecorder {
public:
    // Recording sources of Start.
    enum Source { kSourcePlayback = 0, kSourceMicrophone = 1, kSourceSystem = 2 };

    explicit SoundRecorder(CMixer::DeviceLister lister = {});

    // Selects the source (0 what the computer plays, 1 the microphone, 2 the
    // system's default recording device) and starts recording PCM in that
    // format. 1 recording, 0 failed (message log and GetErrorText say why).
    int Start(int source, int channels, int samplesPerSec, int bitsPerSample);
    // Ends the recording and puts the source selection back.
    void Stop();
    // Writes what was recorded as a WAVE file. 1 written; 0 when the device
    // never recorded, nothing was recorded, or the file cannot be written.
    int SaveWave(const std::filesystem::path& path);
    void Pause();
    void Resume();
    // Around a dubbing recording; nothing to do.
    void Prepare() { }
    int Finish() { return 1; }

    // Sample frames recorded so far; -1 when not recording.
    int64_t GetPosition() const;
    // Why the last Start or SaveWave failed; empty when it did not.
    const std::string& GetErrorText() const { return m_error; }

private:
    void fail(std::string text);

    CMixer::DeviceLister m_lister;
    CWave m_wave;
    mutable std::mutex m_deviceLock; // guards m_waveIn against Pause/Resume
    CWaveIn m_waveIn;
    int m_source = kSourceSystem;
    uint32_t m_savedMicrophone = 0;
    uint32_t m_savedPlayback = 0;
    bool m_recorded = false; // the device opened and started
    std::string m_error;
};

} // namespace kv
