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
    kvtest::useDiskAudio(dir / "in.raw", dir / "out.raw", 5);
    std::vector<uint8_t> tone = kvtest::makeTone(dir / "tone.raw", 22050, 16, 0.3, 1000);
    ASSERT_FALSE(tone.empty());
    {
        kv::AudioOut out;
        ASSERT_TRUE(out.open("", { 1, 22050, 16 })) << out.errorText();
        ASSERT_TRUE(out.queue(tone.data(), tone.size()));
        EXPECT_GT(out.queuedBytes(), 0u);
        ASSERT_TRUE(out.start());
        for (int i = 0; i < 1000 && out.queuedBytes() > 0; ++i)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(out.queuedBytes(), 0u);
        std::this_thread::sleep_for(30ms); // the last buffer reaches the file
    }
    std::vector<uint8_t> written = kvtest::readFileBytes(dir / "out.raw");
    // Silence before and after, the samples in between exactly as queued.
    EXPECT_NE(std::search(written.begin(), written.end(), tone.begin(), tone.end()), written.end());
}

TEST(AudioOutTest, ReportsADeviceThatCannotBeOpened)
{
    kvtest::TempDir dir;
    kvtest::useDiskAudio(dir / "in.raw", dir / "no such folder" / "out.raw", 0);
    kv::AudioOut out;
    EXPECT_FALSE(out.open("", { 1, 22050, 16 }));
    EXPECT_FALSE(out.errorText().empty());
    uint8_t sample[2] = {};
    EXPECT_FALSE(out.queue(sample, 2));
}

} // namespace
