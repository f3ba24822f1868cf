// The mouse tools as a user works them: in a recorded project, Ctrl+4 and a
// drag make a rectangle; it is moved, resized by a handle, moved again,
// deleted and brought back with two undos; after a save the file holds it
// where it was left. Opened again, arrow keys nudge it and as many undos
// take the nudges back. A screenshot after each step (in the test's output
// folder) shows the object where it should be.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

// Object (recorded screen) corners; the box of a focused object reaches a
// few pixels past them with its handles.
bool ShowsBox(const QRect& box, int x1, int y1, int x2, int y2)
{
    return std::abs(box.left() - x1) <= 8 && std::abs(box.top() - y1) <= 8 && std::abs(box.right() - x2) <= 8
        && std::abs(box.bottom() - y2) <= 8;
}

TEST(MouseToolsGui, DrawMoveResizeDeleteUndoAndSave)
{
    kv::RegisterBuiltinShapKinds();
    if (!kv::FindShapKind(kv::SHAP_RECT))
        GTEST_SKIP() << "no rectangle kind in the objects library";
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path folder = guiOutputFolder();
    OpenedRecording opened = OpenRecording(projects.path(), folder, "mouse_0_opened.png");
    ASSERT_TRUE(opened.error.empty()) << opened.error << ::testing::PrintToString(services.boxTexts());
    const std::filesystem::path& project = opened.project;
    StartedProgram& started = opened.started;
    std::optional<QPoint>& at = opened.at;
    const auto& kelvo = started.program;
    const std::string& d = started.display->name();
    const QImage recorded = RecordedPicture();
    // The screen point of an object point.
    auto screen = [&](int x, int y) { return *at + QPoint(x - kRecordedArea.left, y - kRecordedArea.top); };

    // Waits until the recorded area shows what `expect` accepts (screenshot `name`).
    auto step = [&](const char* name, std::function<bool(const QRect&)> expect, std::function<void()> retry) {
        return WaitForRecordedBox(d, *at, folder / name, expect, retry);
    };
    auto showsRect = [](int x1, int y1, int x2, int y2) {
        return [=](const QRect& box) { return ShowsBox(box, x1, y1, x2, y2); };
    };

    // The keys go to the main window, as after a user's click on it.
    const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_EQ(DrawRectangleWithTool(
                  d, *at, QRect(QPoint(150, 120), QPoint(250, 200)), folder / "mouse_1_drawn.png"),
        "");
    ASSERT_EQ(step("mouse_1_drawn.png", showsRect(150, 120, 250, 200), nullptr), "");

    ASSERT_TRUE(xdo::drag(d, screen(200, 160), screen(230, 170)));
    ASSERT_EQ(step("mouse_2_moved.png", showsRect(180, 130, 280, 210), nullptr), "");

    // The lower right handle is the square just outside that corner.
    ASSERT_TRUE(xdo::drag(d, screen(283, 213), screen(300, 230)));
    ASSERT_EQ(step("mouse_3_resized.png", showsRect(180, 130, 300, 230), nullptr), "");

    ASSERT_TRUE(xdo::drag(d, screen(240, 180), screen(220, 170)));
    ASSERT_EQ(step("mouse_4_moved_again.png", showsRect(160, 120, 280, 220), nullptr), "");

    ASSERT_TRUE(xdo::key(d, "Delete"));
    ASSERT_EQ(step(
                  "mouse_5_deleted.png", [](const QRect& box) { return box.isEmpty(); },
                  [&] { xdo::key(d, "Delete"); }),
        "");

    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(step("mouse_6_undo_delete.png", showsRect(160, 120, 280, 220), nullptr), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(step("mouse_7_undo_move.png", showsRect(180, 130, 300, 230), nullptr), "");

    // A right-click opens the context menu of the edit commands beside the
    // pointer; Escape closes it.
    const QPoint menuAt = screen(240, 180);
    const QRect menuArea(menuAt + QPoint(4, 4), QSize(120, 120));
    const QImage beforeMenu = xdo::screenshot(d, folder / "mouse_7_undo_move.png").copy(menuArea);
    ASSERT_TRUE(xdo::click(d, menuAt, 3));
    bool menuShown = false;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!menuShown && std::chrono::steady_clock::now() < deadline) {
        menuShown = xdo::screenshot(d, folder / "mouse_7b_context_menu.png").copy(menuArea) != beforeMenu;
        if (!menuShown)
            std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(menuShown) << "no context menu; see mouse_7b_context_menu.png";
    ASSERT_TRUE(xdo::key(d, "Escape"));
    ASSERT_EQ(step("mouse_7c_menu_closed.png", showsRect(180, 130, 300, 230), nullptr), "");

    ASSERT_TRUE(SaveWithCtrlS(d, project)) << "not saved";

    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_EQ(CloseCleanly(d, *kelvo), "");

    const std::unique_ptr<kv::glimpser> document = LoadProject(project);
    ASSERT_TRUE(document);
    const auto& objects = kv::projectObjectsOf(*document)->Shapes().objects;
    ASSERT_EQ(objects.size(), 1u);
    const kv::Shap& rect = *objects.front();
    EXPECT_EQ(rect.type, kv::SHAP_RECT);
    EXPECT_EQ((std::array { rect.x1, rect.y1, rect.x2, rect.y2 }), (std::array { 180, 130, 300, 230 }));

    // Opened again, the program shows it there.
    auto again = GuiProgram::start(d, { KV_GUI_PROGRAM, project.string() }, folder);
    ASSERT_TRUE(again);
    // The picture's top rows, above the rectangle, place the recording.
    const std::optional<QPoint> shownAt = WaitForRecordingShown(
        d, again->pid(), recorded.copy(0, 0, recorded.width(), 40), folder / "mouse_8_reopened.png");
    ASSERT_TRUE(shownAt) << "the project does not show again; see mouse_8_reopened.png";
    at = shownAt;
    EXPECT_EQ(step("mouse_8_reopened.png", showsRect(180, 130, 300, 230), nullptr), "");
    const std::vector<xdo::WindowId> reopened = xdo::visibleWindowsOf(d, again->pid());
    ASSERT_FALSE(reopened.empty());
    ASSERT_TRUE(xdo::activate(d, reopened.front()));

    // Each press of an arrow key nudges the focused rectangle by a pixel and
    // is a step that Ctrl+Z takes back.
    ASSERT_TRUE(xdo::click(d, screen(240, 180)));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(xdo::key(d, "Right"));
    ASSERT_EQ(step("mouse_9_nudged.png", showsRect(192, 130, 312, 230), nullptr), "");
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(step("mouse_10_nudges_undone.png", showsRect(180, 130, 300, 230), nullptr), "");
    // Undone to the saved state, the project holds no change to save: the
    // file keeps the rectangle where it was saved.
    const std::unique_ptr<kv::glimpser> saved = LoadProject(project);
    ASSERT_TRUE(saved);
    const kv::Shap& back = *kv::projectObjectsOf(*saved)->Shapes().objects.front();
    EXPECT_EQ((std::array { back.x1, back.y1, back.x2, back.y2 }), (std::array { 180, 130, 300, 230 }));

    ASSERT_TRUE(xdo::activate(d, reopened.front()));
    ASSERT_TRUE(xdo::key(d, "alt+F4"));
    EXPECT_TRUE(again->process().waitForExit(60s));
}

} // namespace
