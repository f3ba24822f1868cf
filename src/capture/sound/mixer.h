// CMixer: the recording source multiplexer.
//
// Linux has no system-wide recording switch, so the multiplexer is kept by the
// program: its items are the capture devices, and the selected item is the
// device the recorder opens (SelectedSource). The microphone line is the first
// capture device that is not a "Monitor of" device; the playback (wave-out)
// line is the first "Monitor of" device, which records what the computer
// plays. There are no analog or undefined lines.
//
// Threads: any thread; the selection is guarded by a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

constexpr uint32_t kMixerDestinationWaveIn = 7;
constexpr uint32_t kMixerSourceUndefined = 0x1000;
constexpr uint32_t kMixerSourceMicrophone = 0x1003;
constexpr uint32_t kMixerSourceWaveOut = 0x1008;
constexpr uint32_t kMixerSourceAnalog = 0x100A;
constexpr uint32_t kMixerNoSource = 0x100B; // the control is on the destination line
constexpr uint32_t kMixerControlMux = 0x70010001;

class CMixer {
public:
    // Lists the capture devices by name; AudioIn::deviceNames unless a test
    // gives its own.
    using DeviceLister = std::function<std::vector<std::string>()>;

    // Finds the control; without capture devices, or for any control but the
    // recording multiplexer, the mixer is invalid and its operations return 0.
    CMixer(uint32_t destinationType, uint32_t sourceType, uint32_t controlType, DeviceLister lister = {});

    bool IsValid() const { return m_valid; }

    // Sets the multiplexer item of the source line of that type to value (1
    // selects it in place of any other, 0 deselects it when it is selected, which
    // leaves the system's default device), storing the
    // item's value before the change in *previous. 1 when the selection was
    // written; 0 without such a line, when invalid, or when the write failed
    // (the device went away), in which case the selection is unchanged.
    int SelectSource(uint32_t sourceLineType, uint32_t value, uint32_t* previous);

    // The device name the multiplexer selects now; empty means the system's
    // default device.
    static std::string SelectedSource();

private:
    std::string lineDevice(const std::vector<std::string>& devices, uint32_t lineType) const;

    DeviceLister m_lister;
    std::vector<std::string> m_items;
    bool m_valid = false;
};

} // namespace kv
