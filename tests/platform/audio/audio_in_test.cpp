/*
 * Captures through SDL's disk driver, which reads a raw file as if it were a microphone, so the
 * bytes delivered can be compared with those put in. The capture callback appends to a Sink on
 * another thread while the test polls it under the same mutex. The tone file has to be in place
 * before the device is opened.
 */
#include "platform/audio/audio_in.h"

#include "support/disk_audio.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Collects what the capture callback delivers (SDL's audio thread).
struct Sink {
    std::mutex lock;
    std::vector<uint8_t> bytes;
    std::vector<size_t> blockSizes;

    kv::AudioIn::DataCallback callback()
    {
        return [this](const uint8_t* data, size_t n) {
            std::lock_guard g(lock);
            bytes.insert(bytes.end(), data, data + n);
            blockSizes.push_back(n);
        };
    }
    // The mutex is not recursive, so code that already holds it, such as the end of the
    // whole-blocks test, has to read bytes directly instead of calling this.
    size_t size()
    {
        std::lock_guard g(lock);
        return bytes.size();
    }
    // Waits (at most 30 s) for at least n bytes.
    bool waitFor(size_t n)
    {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (size() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        // Asked once more after the loop, so bytes that arrive right at the deadline still count.
        return size() >= n;
    }
};

// The dummy driver stands for a machine without sound; the disk driver's
// files are devices like a sound card's.
TEST(AudioInDevices, TheDummyDriverHasNoSoundDevices)
{
    const std::pair<const char*, bool> drivers[] = { { "dummy", false }, { "disk", true } };
    for (const auto& [name, expected] : drivers) {
        kvtest::ScopedEnv driver("SDL_AUDIODRIVER", name);
        EXPECT_EQ(kv::AudioIn::hasSoundDevices(), expected) << name;
    }
}

class AudioInTest : public ::testing::Test {
protected:
    kvtest::TempDir dir;
    kvtest::DiskAudio audio { dir / "in.raw", dir / "out.raw", 0 };
};

TEST_F(AudioInTest, CapturesTheInputInWholeBlocksInOrder)
{
    std::vector<uint8_t> tone = kvtest::makeTone(dir / "in.raw", 22050, 16, 0.5, 1000);
    ASSERT_FALSE(tone.empty());
    // Declared before the AudioIn and so destroyed after it: the callback holds a bare pointer to
    // the sink.
    Sink sink;
    kv::AudioIn in;
    ASSERT_EQ(kv::AudioIn::deviceNames().size(), 1u); // the disk driver's one capture device
    ASSERT_TRUE(in.open("", { 1, 22050, 16 }, 4096, sink.callback())) << in.errorText();
    ASSERT_TRUE(in.start());
    ASSERT_TRUE(sink.waitFor(tone.size()));
    in.close();

    std::lock_guard g(sink.lock);
    EXPECT_TRUE(
        std::all_of(sink.blockSizes.begin(), sink.blockSizes.end(), [](size_t n) { return n == 4096; }));
    // std::equal reads tone.size() bytes from the sink, so a shorter capture has to stop the test
    // here.
    ASSERT_GE(sink.bytes.size(), tone.size());
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), sink.bytes.begin()));
}

TEST_F(AudioInTest, DeliversNothingWhilePausedAndGoesOnAfterStart)
{
    std::vector<uint8_t> tone = kvtest::makeTone(dir / "in.raw", 22050, 16, 0.5, 1000);
    Sink sink;
    kv::AudioIn in;
    ASSERT_TRUE(in.open("", { 1, 22050, 16 }, 4096, sink.callback()));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sink.size(), 0u); // opened paused
    ASSERT_TRUE(in.start());
    ASSERT_TRUE(sink.waitFor(8192));
    ASSERT_TRUE(in.pause());
    // Read after pause() has returned; a block still arriving later would make the two sizes
    // differ.
    size_t paused = sink.size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(sink.size(), paused);
    ASSERT_TRUE(in.start());
    EXPECT_TRUE(sink.waitFor(paused + 8192));
}

TEST_F(AudioInTest, ReportsADeviceThatCannotBeOpened)
{
    kv::AudioIn in;
    // The disk driver's capture input is missing.
    EXPECT_FALSE(in.open("", { 1, 22050, 16 }, 4096, nullptr));
    EXPECT_FALSE(in.errorText().empty());
    // With the input file now there, the refusals below come from the device name, the 12-bit
    // samples and the block size: a 16-bit mono frame takes 2 bytes, and 4095 is odd.
    kvtest::makeTone(dir / "in.raw", 22050, 16, 0.1, 1000);
    EXPECT_FALSE(in.open("no such microphone", { 1, 22050, 16 }, 4096, nullptr));
    EXPECT_FALSE(in.open("", { 1, 22050, 12 }, 4096, nullptr));
    EXPECT_FALSE(in.open("", { 1, 22050, 16 }, 4095, nullptr)); // not whole frames
    EXPECT_FALSE(in.isOpen());
    EXPECT_FALSE(in.start());
}

} // namespace
