// A recording with narration: SDL's disk driver plays a sox tone into the
// microphone while the engine records an in-memory screen.
#include "capture/capture_engine.h"

#include "capture_fakes.h"
#include "platform/memory_grabber.h"
#include "platform/tick_clock.h"
#include "support/disk_audio.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

namespace {

using namespace kv;

TEST(CaptureEngineSound, NarrationHoldsTheToneAndIsReportedWithTheRecordingsTimes)
{
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    kvtest::TempDir dir;
    kvtest::useDiskAudio(dir / "in.raw", dir / "out.raw", -1);
    ASSERT_FALSE(kvtest::makeTone(dir / "in.raw", 22050, 16, 6.0, 440).empty());
    // An earlier recording's narration keeps its name.
    std::ofstream(dir / "take.wav") << "old";

    glimpser doc;
    kvtest::RecordingOwnerLog owner;
    CaptureServices services;
    services.openGdiGrabber = [] { return GrabberOpenResult { std::make_unique<MemoryGrabber>(ScreenFormat { { 64, 48 }, 32 }), {} }; };
    services.openDxGrabber = [] { return GrabberOpenResult { nullptr, "none" }; };
    services.openCursorSource = nullptr;
    services.hookLibrary.clear();
    CaptureEngine engine(doc, owner, services);
    engine.recordSound = true;
    CaptureRequest request;
    request.projectName = "take";
    request.projectFolder = dir.path().string();
    ASSERT_TRUE(engine.start(request));
    const uint32_t began = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_TRUE(engine.stop());
    const double seconds = (GetTickCount() - began) / 1000.0;
    engine.wait();

    EXPECT_TRUE(owner.messages().empty()) << ::testing::PrintToString(owner.messages());
    ASSERT_EQ(owner.sounds().size(), 1u);
    const auto sound = owner.sounds()[0];
    EXPECT_EQ(sound.file, "take1.wav");
    // The sound spans the recording as it ended.
    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "take.kvr"));
    EXPECT_EQ(loaded.sound_file, "take1.wav");
    EXPECT_GT(sound.end, sound.start);
    EXPECT_NEAR(double(sound.end - sound.start) / 1000.0, seconds, 0.2);

    const kvtest::SoxStat stat = kvtest::soxStat(dir / "take1.wav");
    EXPECT_NEAR(stat.roughFrequency, 440, 20);
    // The device delivers whole blocks of 93 ms and starts a little after the
    // recording (more on a busy machine).
    EXPECT_GT(stat.lengthSeconds, seconds - 0.7);
    EXPECT_LT(stat.lengthSeconds, seconds + 0.3);
}

} // namespace
