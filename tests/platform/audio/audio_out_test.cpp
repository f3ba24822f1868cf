/*
 * Plays a tone through SDL's disk driver, which writes the device's output to a file, and looks
 * for the same bytes in that file; a second case makes the open fail.
 */
#include "platform/audio/audio_out.h"

#include "support/disk_audio.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(AudioOutTest, PlaysTheQueuedSamplesUnchanged)
{
    kvtest::TempDir dir;
    // A short pause per buffer keeps the silence around the sound small.
    kvtest::DiskAudio audio(dir / "in.raw", dir / "out.raw", 5);
    std::vector<uint8_t> tone = kvtest::makeTone(dir / "tone.raw", 22050, 16, 0.3, 1000);
    ASSERT_FALSE(tone.empty());
    std::vector<uint8_t> written;
    {
        kv::AudioOut out;
        ASSERT_TRUE(out.open("", { 1, 22050, 16 })) << out.errorText();
        ASSERT_TRUE(out.queue(tone.data(), tone.size()));
        // Checked before start(), when playback has not yet begun to drain the queue.
        EXPECT_GT(out.queuedBytes(), 0u);
        ASSERT_TRUE(out.start());
        written = kvtest::waitForPlayback(dir / "out.raw", tone);
        EXPECT_EQ(out.queuedBytes(), 0u);
    }
    // Silence before and after, the samples in between exactly as queued.
    EXPECT_NE(std::search(written.begin(), written.end(), tone.begin(), tone.end()), written.end());
}

TEST(AudioOutTest, ReportsADeviceThatCannotBeOpened)
{
    kvtest::TempDir dir;
    // The missing folder keeps the disk driver from creating its output file.
    kvtest::DiskAudio audio(dir / "in.raw", dir / "no such folder" / "out.raw", 0);
    kv::AudioOut out;
    EXPECT_FALSE(out.open("", { 1, 22050, 16 }));
    EXPECT_FALSE(out.errorText().empty());
    // One whole 16-bit mono frame, so its size gives no reason to refuse it; the device not being
    // open does.
    uint8_t sample[2] = {};
    EXPECT_FALSE(out.queue(sample, 2));
}

} // namespace
