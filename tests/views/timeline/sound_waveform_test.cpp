#include "views/timeline/sound_waveform.h"

#include "timeline_fixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SoundWaveform, ColumnPeaksFollowAGeneratedTone)
{
    kvtest::TimelineProject p;
    p.writeTone("tone.wav", 22050, 1.0, 12000, 441);
    const auto w = LoadSoundWaveform(p.dir / "tone.wav").wave;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rate, 22050);
    EXPECT_EQ(w->DurationMs(), 1000);
    ASSERT_EQ(w->columnMax.size(), 120u);
    // 441 Hz fills each 1/120 s column with over three periods.
    for (size_t c = 0; c < w->columnMax.size(); ++c) {
        EXPECT_NEAR(w->columnMax[c], 12000, 40) << c;
        EXPECT_NEAR(w->columnMin[c], -12000, 40) << c;
    }
    EXPECT_TRUE(w->Drawable());
    // The peaks reach 6.6 pixels either side of the row's middle (top + 11).
    EXPECT_EQ(w->YOf(100, w->hi), 117);
    EXPECT_EQ(w->YOf(100, w->lo), 104);
}

TEST(SoundWaveform, FormatsAndDamage)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> samples;
        int32_t rate, channels, bytes;
        bool made;
        size_t columns;
    } cases[] = {
        { "8-bit stereo", std::vector<uint8_t>(2 * 8000, 128), 8000, 2, 1, true, 120 },
        { "odd trailing byte", std::vector<uint8_t>(2 * 2205 + 1, 0), 22050, 1, 2, true, 12 },
        { "no samples", {}, 22050, 1, 2, true, 0 },
        { "no rate", std::vector<uint8_t>(100), 0, 1, 2, false, 0 },
        { "24-bit", std::vector<uint8_t>(300), 22050, 1, 3, false, 0 },
    };
    for (const Case& c : cases) {
        const auto w = BuildSoundWaveform(c.samples, c.rate, c.channels, c.bytes);
        ASSERT_EQ(bool(w), c.made) << c.name;
        if (!w)
            continue;
        EXPECT_EQ(w->columnMax.size(), c.columns) << c.name;
        EXPECT_FALSE(w->Drawable()) << c.name; // silence or nothing draws nothing
    }
    kvtest::TimelineProject p;
    p.writeBytes("junk.wav", { 'R', 'I', 'F', 'F', 1, 2, 3 });
    EXPECT_FALSE(LoadSoundWaveform(p.dir / "junk.wav").wave);
    EXPECT_FALSE(LoadSoundWaveform(p.dir / "absent.wav").wave);
}

} // namespace
} // namespace kv
