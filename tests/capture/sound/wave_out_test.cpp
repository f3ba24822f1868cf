/*
 * Plays frames 1000 to 5000 of a tone into a disk-backed audio device and searches the device's
 * output file for exactly those bytes, with silence around them. The output is collected while the
 * player is open and examined after it is gone.
 */
#include "capture/sound/wave_out.h"

#include "support/disk_audio.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(WaveOutTest, PlaysTheRangeOfFrames)
{
    kvtest::TempDir dir;
    kvtest::DiskAudio audio(dir / "in.raw", dir / "out.raw", 5);
    std::vector<uint8_t> tone = kvtest::makeTone(dir / "tone.raw", 22050, 16, 0.3, 1000);
    kv::CWave wave;
    wave.SetPcmFormat(1, 22050, 16);
    // A 16-bit mono frame is 2 bytes, so frames 1000 to 5000 are bytes 2000 to 10000.
    wave.SetData(tone.data(), tone.size() / 2);
    std::vector<uint8_t> written;
    {
        kv::CWaveOut out;
        out.SetWave(wave);
        ASSERT_TRUE(out.Open()) << out.GetErrorText();
        ASSERT_TRUE(out.Play(1000, 5000));
        // The range, and the silence after it.
        written = kvtest::waitForPlayback(
            dir / "out.raw", std::vector<uint8_t>(tone.begin() + 2000, tone.begin() + 10000), 8);
        // The position counts from the start of the wave, not of the range: 5000, not 4000.
        EXPECT_EQ(out.GetPosition(), 5000);
    }
    auto played = std::search(written.begin(), written.end(), tone.begin() + 2000, tone.begin() + 10000);
    ASSERT_NE(played, written.end());
    // Nothing outside the range was played: silence (or the file's start) before
    // it, silence after it.
    auto before = played - std::min<ptrdiff_t>(played - written.begin(), 8);
    EXPECT_TRUE(std::all_of(before, played, [](uint8_t b) { return b == 0; }));
    ASSERT_GE(written.end() - (played + 8000), 8);
    EXPECT_TRUE(std::all_of(played + 8000, played + 8008, [](uint8_t b) { return b == 0; }));
}

} // namespace
