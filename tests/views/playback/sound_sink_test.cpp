// The engine's sink playing a single file from its start: a file it cannot
// load is refused, the end is reported once, and a file rewritten since it
// was last played is heard anew.
#include "views/playback/sound_sink.h"

#include "capture/sound/sound_engine.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

// An output that has played everything it was given.
class DrainedOutput final : public SoundOutput {
public:
    bool Open(int) override { return true; }
    void Close() override { }
    bool Write(const int16_t*, size_t) override { return true; }
    size_t Pending() const override { return 0; }
};

// Mixes until the sound's end is reported (a bounded number of times); the
// frames mixed from the start until then, -1 when it never ended.
int64_t FramesUntilEnd(SoundEngine& engine, EngineSoundSink& sink, const std::filesystem::path& path)
{
    int ends = 0;
    const int64_t start = engine.paintedTime();
    if (!sink.PlayFromStart(path, [&] { ++ends; }))
        return -1;
    for (int i = 0; i < 10000 && ends == 0; ++i)
        sink.Update();
    EXPECT_LE(ends, 1);
    return ends == 1 ? engine.paintedTime() - start : -1;
}

TEST(EngineSoundSink, PlaysAFileFromItsStartAndReportsItsEnd)
{
    kvtest::TempDir dir;
    SoundEngine engine(std::make_unique<DrainedOutput>(), SoundSettings {});
    ASSERT_TRUE(engine.snd_init());
    EngineSoundSink sink(engine);
    const int rate = engine.outputRate();

    EXPECT_FALSE(sink.PlayFromStart(dir / "missing.wav", [] {}));
    std::ofstream(dir / "noise.wav") << "not a wave file";
    EXPECT_FALSE(sink.PlayFromStart(dir / "noise.wav", [] {}));

    kvtest::makeToneWav(dir / "take.wav", 22050, 1, 16, 0.2);
    const int64_t shortTake = FramesUntilEnd(engine, sink, dir / "take.wav");
    EXPECT_GE(shortTake, rate / 5);
    EXPECT_LT(shortTake, rate);

    // A new recording under the same name is played, not the old samples.
    kvtest::makeToneWav(dir / "take.wav", 22050, 1, 16, 1.5);
    EXPECT_GE(FramesUntilEnd(engine, sink, dir / "take.wav"), rate * 3 / 2);
}

} // namespace
} // namespace kv
