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
    kvtest::DiskAudio audio(dir / "in.raw", dir / "out.raw", -1);
    ASSERT_FALSE(kvtest::makeTone(dir / "in.raw", 22050, 16, 6.0, 440).empty());
    // An earlier recording's narration keeps its name.
    std::ofstream(dir / "take.wav") << "old";

    glimpser doc;
    kvtest::RecordingOwnerLog owner;
    CaptureServices services;
    services.openGdiGrabber = [] {
        return GrabberOpenResult {
            std::make_unique<MemoryGrabber>(ScreenFormat { .size = { 64, 48 }, .palette = {} }), {}
        };
    };
    services.openDxGrabber = [] { return GrabberOpenResult { nullptr, "none" }; };
    services.openCursorSource = nullptr;
    services.hookLibrary.clear();
    CaptureEngine engine(doc, owner, services);
    engine.recordSound = true;
    CaptureRequest request;
    request.projectName = "take";
    request.projectFolder = dir.path().string();
    const uint32_t began = GetTickCount();
    ASSERT_TRUE(engine.start(request));
    // Two seconds of a running recording, however long its set-up took.
    for (int i = 0; i < 3000 && !engine.busy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(engine.busy());
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_TRUE(engine.stop());
    engine.wait();
    const uint32_t finished = GetTickCount();

    EXPECT_TRUE(owner.messages().empty()) << ::testing::PrintToString(owner.messages());
    ASSERT_EQ(owner.sounds().size(), 1u);
    const auto sound = owner.sounds()[0];
    EXPECT_EQ(sound.file, "take1.wav");
    // The sound spans the recording as it ended: from its set-up, before the
    // two seconds, to its teardown, after them.
    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "take.kvr"));
    EXPECT_EQ(loaded.sound_file, "take1.wav");
    EXPECT_GE(int32_t(sound.start - began), 0);
    EXPECT_GE(sound.end - sound.start, 2000u);
    EXPECT_LE(int32_t(sound.end - finished), 0);

    // The device delivers in real time, in whole blocks of 93 ms, while the
    // recording runs; it starts a little after the recording (more on a busy
    // machine), so only a clearly short narration is a fault.
    const kvtest::SoxStat stat = kvtest::soxStat(dir / "take1.wav");
    EXPECT_NEAR(stat.roughFrequency, 440, 20);
    EXPECT_GT(stat.lengthSeconds, 1.0);
    EXPECT_LE(stat.lengthSeconds, (finished - began) / 1000.0 + 0.1);
}

} // namespace
