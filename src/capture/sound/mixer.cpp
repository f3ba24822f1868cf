/*
 * Keeps one program-wide choice of recording device. The constructor lists the devices once,
 * SelectSource maps a line type to one of them and sets or clears the shared name, and
 * SelectedSource returns a copy. The choice outlives the mixer that made it.
 */
#include "capture/sound/mixer.h"

#include "platform/audio/audio_in.h"

#include <algorithm>
#include <mutex>

namespace kv {

namespace {

std::mutex g_selectionLock;
std::string g_selection; // guarded by g_selectionLock

bool isMonitor(const std::string& name)
{
    return name.find("Monitor of") != std::string::npos;
}

} // namespace

CMixer::CMixer(uint32_t destinationType, uint32_t sourceType, uint32_t controlType, DeviceLister lister)
    : m_lister(lister ? std::move(lister) : DeviceLister(&AudioIn::deviceNames))
{
    (void)sourceType; // the multiplexer sits on the destination line
    if (destinationType != kMixerDestinationWaveIn || controlType != kMixerControlMux)
        return;
    m_items = m_lister();
    m_valid = !m_items.empty();
}

std::string CMixer::lineDevice(const std::vector<std::string>& devices, uint32_t lineType) const
{
    // Any other line type keeps the end iterator and so gives an empty name, which SelectSource
    // takes as no such line.
    auto it = devices.end();
    if (lineType == kMixerSourceMicrophone)
        it = std::find_if(devices.begin(), devices.end(), [](const std::string& n) { return !isMonitor(n); });
    else if (lineType == kMixerSourceWaveOut)
        it = std::find_if(devices.begin(), devices.end(), isMonitor);
    return it == devices.end() ? std::string() : *it;
}

int CMixer::SelectSource(uint32_t sourceLineType, uint32_t value, uint32_t* previous)
{
    if (!m_valid || m_items.size() > 1024) {
        m_valid = false;
        return 0;
    }
    std::string item = lineDevice(m_items, sourceLineType);
    if (item.empty())
        return 0;
    std::lock_guard lock(g_selectionLock);
    // Written before the device is checked, so it is set even when the call then returns 0.
    if (previous)
        *previous = g_selection == item ? 1 : 0;
    // The lister runs with the selection lock held, so it must not call SelectSource or
    // SelectedSource.
    if (value != 0) {
        // The write: the device must still be there.
        std::vector<std::string> now = m_lister();
        if (std::find(now.begin(), now.end(), item) == now.end())
            return 0;
        g_selection = item;
    } else if (g_selection == item) {
        g_selection.clear();
    }
    return 1;
}

std::string CMixer::SelectedSource()
{
    std::lock_guard lock(g_selectionLock);
    return g_selection;
}

} // namespace kv
