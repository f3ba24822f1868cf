// A project recorded by the recording engine on a private X screen: seeking
// the editing view to any time shows the picture got by painting every
// recorded frame up to that time in order, and the view's composition holds
// that picture where the movie lies.
#include "views/view_composer.h"
#include "views/view_core.h"

#include "../capture/headless_recorder.h"
#include "support/fake_app_services.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "support/xvfb_server.h"
#include "view_test_recording.h"

#include <gtest/gtest.h>

#include <random>

// X headers last: their macros clash with the headers above.
#include "../capture/x_drawing_client.h"

namespace {

using namespace std::chrono_literals;
using kv::Rect;

constexpr Rect kArea { 40, 30, 360, 270 };

uint32_t patternAt(uint32_t seed, int x, int y)
{
    return kvtest::blockPixel(seed, x, y) ^ uint32_t((x * 7 + y * 13) & 0x1F);
}

TEST(ViewRecordedProject, SeeksShowEveryRecordedFrameUpToTheTime)
{
    kvtest::widgetTestApp();
    auto server = kvtest::XvfbServer::start("640x480x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    kvtest::ScopedEnv display("DISPLAY", server->displayName()); // for the input hook library
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    kvtest::TempDir dir;

    kvtest::DrawingClient client(server->displayName());
    ASSERT_TRUE(client.ok());
    client.paint(kArea, [](int x, int y) { return patternAt(1, x, y); });

    kvtest::HeadlessRecorder recorder(kvtest::x11CaptureServices(server->displayName()));
    recorder.engine->frameInterval = 100;
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kArea;
    request.area = kArea;
    request.projectName = "take";
    request.projectFolder = dir.path().string();
    request.captureType = 1;
    request.notifyWindow = recorder.window();
    ASSERT_TRUE(recorder.engine->start(request));
    const auto setUpEnd = std::chrono::steady_clock::now() + 10s;
    while (recorder.framesSoFar() == 0 && std::chrono::steady_clock::now() < setUpEnd)
        recorder.pump(10ms);
    recorder.pump(300ms);
    // Overlapping changes, small and large, each held for a few frames.
    std::mt19937 rng(3);
    for (uint32_t step = 2; step < 14; ++step) {
        const int w = std::uniform_int_distribution<int>(8, 200)(rng);
        const int h = std::uniform_int_distribution<int>(8, 160)(rng);
        const int x = kArea.left + std::uniform_int_distribution<int>(0, kArea.width() - w)(rng);
        const int y = kArea.top + std::uniform_int_distribution<int>(0, kArea.height() - h)(rng);
        client.paint(Rect::fromSize(x, y, w, h), [step](int px, int py) { return patternAt(step, px, py); });
        recorder.pump(250ms);
    }
    ASSERT_TRUE(recorder.stopAndWait()) << ::testing::PrintToString(recorder.owner.messages());
    // The engine saves the recording; the view gets it as a user opens it.
    kv::glimpser project;
    ASSERT_TRUE(project.load(dir.path() / "take.kvr"));
    ASSERT_GE(project.frames.size(), 6u);

    const uint32_t length = project.frames.back()->time - project.start_time + 300;
    std::vector<uint32_t> times;
    for (int i = 0; i < 40; ++i)
        times.push_back(std::uniform_int_distribution<uint32_t>(0, length)(rng));
    for (const auto& f : project.frames) // every frame's own time, too
        times.push_back(f->time - project.start_time);
    std::vector<uint32_t> absolute;
    for (uint32_t t : times)
        absolute.push_back(project.start_time + t);
    const auto expected = kvtest::referencePictures(project, absolute);

    kv::ViewCore core;
    ASSERT_TRUE(core.Attach(&project));
    core.showTrack = false; // the pointer's track would be drawn over the picture
    kv::ViewComposer composer;
    composer.Resize({ kArea.width() + 40, kArea.height() + 80 });
    for (uint32_t t : times) {
        core.Seek(t);
        const QImage& picture = expected.at(project.start_time + t);
        ASSERT_EQ(core.screen().image(), picture) << "at " << t;
        composer.Compose(
            core, {}, Rect::fromSize(0, 0, kArea.width() + 40, kArea.height() + 80), kv::COMPOSE_ALL);
        ASSERT_EQ(
            composer.back().copy(16, 16, kArea.width(), kArea.height()).convertToFormat(QImage::Format_RGB32),
            picture)
            << "composed at " << t;
    }
}

} // namespace
