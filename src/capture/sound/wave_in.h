// CWaveIn: records from a capture device into a list of sample blocks.
//
// The device hands over one block of the chosen size at a time (SDL keeps two
// buffers in turn, so one fills while the other is delivered); each delivered
// block becomes one CWaveBuffer in arrival order.
//
// Threads: every public function is called by the owning thread. The device's
// callback runs on SDL's audio thread and only appends to the block list under
// a lock. Pause, Close and Record wait until a running callback has returned;
// a block delivered while the device stops is kept.
#pragma once

#include "capture/sound/wave.h"
#include "capture/sound/wave_buffer.h"
#include "capture/sound/wave_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

class AudioIn;

class CWaveIn {
public:
    static constexpr size_t kDefaultBlockBytes = 4096;

    CWaveIn();
    ~CWaveIn();
    CWaveIn(const CWaveIn&) = delete;
    CWaveIn& operator=(const CWaveIn&) = delete;

    void SetDevice(const CWaveDevice& device) { m_device = device; }
    void SetFormat(int channels, int samplesPerSec, int bitsPerSample);
    const CWave& GetWave() const { return m_wave; }

    // Opens the device in the wave's format, not yet recording.
    bool Open();
    bool IsOpen() const;
    // Drops what was recorded and starts recording in blocks of about
    // blockBytes (rounded down to whole frames). Opens the device again when
    // the block size changes.
    bool Record(size_t blockBytes = kDefaultBlockBytes);
    // True when no device is open or it stopped / started again.
    bool Pause();
    bool Resume();
    // Stops recording and closes the device; true when closed or never open.
    bool Close();

    // A new wave with every recorded block joined in order (the blocks stay).
    CWave MakeWave();
    // Sample frames recorded so far; -1 when no device is open.
    int64_t GetPosition() const;
    // The device's text for the last failure, empty when there was none.
    std::string GetErrorText() const { return m_error; }

private:
    void OnData(const uint8_t* data, size_t bytes); // SDL's audio thread
    bool OpenDevice(size_t blockBytes);

    std::atomic<int> m_align { 0 }; // bytes of one frame, for the callback
    std::unique_ptr<AudioIn> m_audio;
    mutable std::mutex m_lock; // guards m_blocks and m_frames
    std::vector<CWaveBuffer> m_blocks;
    int64_t m_frames = 0;
    std::string m_error;
    size_t m_blockBytes = kDefaultBlockBytes;
    CWave m_wave;
    CWaveDevice m_device;
};

} // namespace kv
