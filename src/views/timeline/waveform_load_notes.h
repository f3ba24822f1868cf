// What the waveform loads of one set of sound rows (a project's opening,
// an added sound) found wrong, told once: every load of the set reports in,
// and when the last is in, the one box text names each sound that could
// not be shown and why. GUI thread only (the loads report on it).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kv {

class WaveformLoadNotes {
public:
    explicit WaveformLoadNotes(size_t loads)
        : m_pending(loads)
    {
    }

    // One load of the set is in: a file that is no sound at all (refused)
    // or one whose samples cannot be read (unreadable says why); shown is
    // false when its row went meanwhile, which then tells nothing. The box
    // text when this was the set's last load and any had something to say;
    // empty otherwise.
    std::string Arrived(
        const std::filesystem::path& file, bool refused, const std::string& unreadable, bool shown);

private:
    size_t m_pending;
    std::string m_damaged; // the damaged-file texts
    std::string m_unreadable; // "name: reason." lines
};

} // namespace kv
