/*
 * Drives CMixer with made-up device lists: selecting a source line picks a device by its name, and
 * the tests read the choice back. The choice is read through a static function and belongs to no
 * single mixer, so the first test ends by deselecting, which leaves it empty for the last test.
 */
#include "capture/sound/mixer.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;

CMixer recordingMux(CMixer::DeviceLister lister)
{
    return CMixer(kMixerDestinationWaveIn, kMixerNoSource, kMixerControlMux, std::move(lister));
}

TEST(MixerTest, SelectsTheMicrophoneOrThePlaybackMonitor)
{
    auto devices = [] { return std::vector<std::string> { "Monitor of Speakers", "USB Microphone" }; };
    CMixer mixer = recordingMux(devices);
    ASSERT_TRUE(mixer.IsValid());
    // Neither 0 nor 1, so the check below proves that the call wrote the previous state.
    uint32_t previous = 7;
    EXPECT_EQ(mixer.SelectSource(kMixerSourceMicrophone, 1, &previous), 1);
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(CMixer::SelectedSource(), "USB Microphone");

    EXPECT_EQ(mixer.SelectSource(kMixerSourceWaveOut, 1, &previous), 1);
    // The previous state is that of the line asked for: the microphone was selected, but the
    // playback line was not.
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(CMixer::SelectedSource(), "Monitor of Speakers");
    // Deselecting a line that is not selected changes nothing.
    EXPECT_EQ(mixer.SelectSource(kMixerSourceMicrophone, 0, &previous), 1);
    EXPECT_EQ(CMixer::SelectedSource(), "Monitor of Speakers");
    EXPECT_EQ(mixer.SelectSource(kMixerSourceWaveOut, 0, &previous), 1);
    EXPECT_EQ(previous, 1u);
    EXPECT_EQ(CMixer::SelectedSource(), ""); // the system's default
    // There are no analog or undefined lines.
    EXPECT_EQ(mixer.SelectSource(kMixerSourceAnalog, 1, &previous), 0);
    EXPECT_EQ(mixer.SelectSource(kMixerSourceUndefined, 1, &previous), 0);
}

TEST(MixerTest, WithoutDevicesOrForAnotherControlTheMixerIsInvalid)
{
    uint32_t previous = 0;
    CMixer none = recordingMux([] { return std::vector<std::string> {}; });
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.SelectSource(kMixerSourceMicrophone, 1, &previous), 0);
    // This mixer has a device, so only the control, which is not the mux, can make it invalid.
    CMixer volume(kMixerDestinationWaveIn, kMixerNoSource, 0x50030001,
        [] { return std::vector<std::string> { "Mic" }; });
    EXPECT_FALSE(volume.IsValid());
}

TEST(MixerTest, AFailedWriteReportsFailureAndKeepsTheSelection)
{
    // The microphone goes away between reading the lines and writing the selection.
    int calls = 0;
    CMixer mixer = recordingMux([&calls] {
        return ++calls == 1 ? std::vector<std::string> { "USB Microphone" } : std::vector<std::string> {};
    });
    uint32_t previous = 9;
    // The lister names the microphone on its first call only. The line's old state is still
    // reported, 9 becoming 0, although the selection fails.
    EXPECT_EQ(mixer.SelectSource(kMixerSourceMicrophone, 1, &previous), 0);
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(CMixer::SelectedSource(), "");
}

} // namespace
