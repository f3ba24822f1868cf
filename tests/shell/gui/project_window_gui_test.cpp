// A project recorded by the recording engine, opened as a user opens it:
// `kelvo project.kvr` on a display with a window manager shows the project's
// first frame in its window, pixel for pixel as recorded. Screenshots stay
// in the test's output folder.
#include "capture/headless_recorder.h"
#include "core/document/glimpser.h"
#include "platform/memory_grabber.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/view_composer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

constexpr kv::Rect kArea { 100, 80, 420, 280 };

// A screen whose every pixel of the recorded area differs from its
// neighbours, so that any misplaced or scaled pixel shows.
uint32_t ScreenPixel(int x, int y)
{
    const uint32_t r = uint32_t(x * 7 + y * 3) & 0xFF;
    const uint32_t g = uint32_t(x * 13) & 0xFF;
    const uint32_t b = uint32_t(y * 11 + (x / 16) * 40) & 0xFF;
    return r << 16 | g << 8 | b;
}

// Records a second of the in-memory screen into folder/shown/shown.kvr.
std::filesystem::path RecordProject(const std::filesystem::path& folder)
{
    kv::CaptureServices services;
    auto open = [](kv::RowOrder order) -> kv::GrabberOpenResult {
        auto grabber = std::make_unique<kv::MemoryGrabber>(kv::ScreenFormat { { 640, 480 }, 32 }, order);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                grabber->screen().setPixel(x, y, ScreenPixel(x, y));
        return { std::move(grabber), {} };
    };
    services.openGdiGrabber = [open] { return open(kv::RowOrder::BottomUp); };
    services.openDxGrabber = [open] { return open(kv::RowOrder::TopDown); };
    services.openCursorSource = [] { return std::unique_ptr<kv::CursorSource>(); };
    services.hookLibrary.clear();
    services.makeSoundRecorder = nullptr;

    HeadlessRecorder recorder(std::move(services));
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kArea;
    request.area = kArea;
    request.projectName = "shown";
    request.projectFolder = (folder / "shown").string();
    request.notifyWindow = recorder.window();
    std::filesystem::create_directories(request.projectFolder);
    recorder.document.SetCaptureOutputPaths(request.projectName, request.projectFolder);
    EXPECT_TRUE(recorder.engine->start(request));
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (recorder.document.frame_count() + recorder.document.queue_pending() == 0
        && std::chrono::steady_clock::now() < end)
        recorder.pump(10ms);
    recorder.pump(300ms);
    EXPECT_TRUE(recorder.stopAndWait());
    return folder / "shown" / "shown.kvr";
}

TEST(ProjectWindowGui, StartedWithAProjectShowsItsFirstFrameAsRecorded)
{
    widgetTestApp(); // the recorder's message layer runs on this program's application
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path project = RecordProject(projects.path());
    ASSERT_TRUE(std::filesystem::exists(project)) << ::testing::PrintToString(services.boxTexts());

    // The project's own picture of its first frame at 100 %.
    kv::glimpser document;
    ASSERT_TRUE(document.load(project));
    ASSERT_FALSE(document.frames.empty());
    const QImage composed = kv::ComposeViewImage(document, 0, 100, { 800, 600 }, {}, false)
                                .convertToFormat(QImage::Format_RGB32);
    QImage recorded(kArea.width(), kArea.height(), QImage::Format_RGB32);
    for (int y = 0; y < recorded.height(); ++y)
        for (int x = 0; x < recorded.width(); ++x)
            recorded.setPixel(x, y, 0xFF000000 | ScreenPixel(kArea.left + x, kArea.top + y));
    ASSERT_TRUE(findPicture(composed, recorded)) << "the composition holds the recorded screen";

    const std::filesystem::path folder = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(folder, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    auto kelvo = GuiProgram::start(display->name(), { KV_GUI_PROGRAM, project.string() }, folder);
    ASSERT_TRUE(kelvo);
    ASSERT_TRUE(xdo::waitForWindow(display->name(), "^Kelvaro", 60s)) << kelvo->process().output();

    // The splash goes with a click, as a user sends it away; then the
    // recorded picture shows in the project window.
    std::optional<QPoint> at;
    QImage shot;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!at && std::chrono::steady_clock::now() < deadline) {
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(display->name(), kelvo->pid());
        if (shown.size() >= 2)
            xdo::click(display->name(), xdo::geometry(display->name(), shown.back()).center());
        shot = xdo::screenshot(display->name(), folder / "project_window.png")
                   .convertToFormat(QImage::Format_RGB32);
        if (!shot.isNull())
            at = findPicture(shot, recorded);
        if (!at)
            std::this_thread::sleep_for(500ms);
    }
    ASSERT_TRUE(at) << "the first frame is not on the screen as recorded; see project_window.png\n"
                    << kelvo->process().output();

    const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(display->name(), kelvo->pid());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(xdo::activate(display->name(), windows.front()));
    ASSERT_TRUE(xdo::key(display->name(), "alt+F4"));
    const std::optional<int> code = kelvo->process().waitForExit(60s);
    ASSERT_TRUE(code) << "still running after its window was closed";
    EXPECT_EQ(*code, 0) << kelvo->process().output();
}

} // namespace
