// A project recorded by the recording engine, opened as a user opens it:
// `kelvo project.kvr` on a display with a window manager shows the project's
// first frame in its window, pixel for pixel as recorded. Screenshots stay
// in the test's output folder.
#include "core/document/glimpser.h"
#include "recorded_project.h"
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
    const QImage recorded = RecordedPicture();
    ASSERT_TRUE(findPicture(composed, recorded)) << "the composition holds the recorded screen";

    const std::filesystem::path folder = guiOutputFolder();
    StartedProgram started = StartWithProject(folder, project);
    ASSERT_TRUE(started) << started.error;
    const auto& display = started.display;
    const auto& kelvo = started.program;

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
    ASSERT_EQ(CloseCleanly(display->name(), *kelvo), "");
}

} // namespace
