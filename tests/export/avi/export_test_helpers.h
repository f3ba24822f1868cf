// Helpers of the AVI and GIF export tests: a progress that asks to stop, a
// PCM WAVE file, and the folder's files (to show that nothing was left).
#pragma once

#include "core/util/swf_callback.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kvtest {

// Asks to stop once SetPos reaches cancelAt (never when negative).
class StopAtProgress : public kv::swf_callback {
public:
    explicit StopAtProgress(int cancelAt = -1)
        : m_cancelAt(cancelAt)
    {
    }
    void SetTitle(const std::string&) override { }
    void SetFormat(const char*) override { }
    void SetRange(int total) override { range = total; }
    void SetPos(int position) override
    {
        last = position;
        if (m_cancelAt >= 0 && position >= m_cancelAt)
            cancelled = true;
    }
    void Done() override { ++done; }
    bool IsCancelled() const override { return cancelled; }

    int range = -1;
    int last = -1;
    int done = 0;
    bool cancelled = false;

private:
    int m_cancelAt;
};

// A 16-bit PCM WAVE file of the samples (interleaved).
inline void writeWav16(
    const std::filesystem::path& path, int rate, int channels, const std::vector<int16_t>& samples)
{
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

inline std::set<std::string> filesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace kvtest
