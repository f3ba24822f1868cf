// Undo and redo as a user works them across the canvas and the timeline: a
// colourful note is placed, moved on the canvas, and its end stretched on its
// timeline row; Ctrl+Z twice takes back the stretch and then the move, Ctrl+Y
// twice gives them again. After each key the frame shows the note where it
// should be and its timeline bar has the length it should. Screenshots of
// each step are in the test's output folder.
#include "core/document/glimpser.h"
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
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

// The first object bar of the timeline's rows (light yellow fill at least 30
// pixels long outside the view): the fill's first and last column and its
// middle row; none when no bar shows.
struct Bar {
    int left = 0;
    int right = 0;
    int middle = 0;
    int length() const { return right - left + 1; }
};

std::optional<Bar> FindBar(const QImage& shot, const QRect& outside)
{
    const QRgb yellow = qRgb(0xFF, 0xFF, 0x40) & 0xFFFFFF;
    std::optional<Bar> bar;
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0, best = 0, bestEnd = 0;
        for (int x = 0; x < shot.width(); ++x) {
            run = (shot.pixel(x, y) & 0xFFFFFF) == yellow && !outside.contains(x, y) ? run + 1 : 0;
            if (run > best)
                best = run, bestEnd = x;
        }
        if (best < 30) {
            if (bar)
                break; // below the first bar
            continue;
        }
        if (!bar)
            firstRow = y;
        lastRow = y;
        // The play position's line may cut the bar's fill: the widest run counts.
        if (!bar || best > bar->length())
            bar = Bar { bestEnd - best + 1, bestEnd, 0 };
    }
    if (bar)
        bar->middle = (firstRow + lastRow) / 2;
    return bar;
}

TEST(UndoRedoGui, MoveOnTheCanvasAndStretchOnTheTimelineAreTakenBackAndGivenAgain)
{
    kv::RegisterBuiltinShapKinds();
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path folder = guiOutputFolder();
    const OpenedRecording opened = OpenRecording(projects.path(), folder, "undo_0_opened.png");
    ASSERT_TRUE(opened.error.empty()) << opened.error << ::testing::PrintToString(services.boxTexts());
    const StartedProgram& started = opened.started;
    const std::optional<QPoint>& at = opened.at;
    const auto& kelvo = started.program;
    const std::string& d = started.display->name();
    auto screen = [&](int x, int y) { return *at + QPoint(x - kRecordedArea.left, y - kRecordedArea.top); };
    const QRect viewArea(*at, QSize(kRecordedArea.width(), kRecordedArea.height()));

    const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    const std::optional<xdo::WindowId> dialog
        = PressUntilWindow(d, kelvo->pid(), "ctrl+0", "^Colorful Note Properties");
    xdo::screenshot(d, folder / "undo_1_dialog.png");
    ASSERT_TRUE(dialog) << "no note dialog; see undo_1_dialog.png";
    ASSERT_TRUE(xdo::activate(d, *dialog));
    ASSERT_TRUE(xdo::key(d, "H"));
    ASSERT_TRUE(xdo::key(d, "i"));
    ASSERT_TRUE(xdo::key(d, "alt+o"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *dialog, 30s));
    ASSERT_TRUE(xdo::activate(d, windows.front()));

    // The note's box (its arrow hangs below it) where a drag from (x, y)
    // placed or moved it, and its bar as long as `barLength` pixels (a new
    // note lasts a second, 120 pixels, and its bar as the rows find it reaches 4 pixels
    // further).
    auto noteAt = [](int left, int bottom) {
        return [=](const QRect& b) {
            return b.left() <= left - 4 && b.left() >= left - 10 && b.bottom() >= bottom + 18;
        };
    };
    std::optional<Bar> bar;
    auto check = [&](const char* name, int left, int bottom, int barLength) -> std::string {
        const std::string shown = WaitForRecordedBox(d, *at, folder / name, noteAt(left, bottom));
        if (!shown.empty())
            return shown;
        // The bar's length once the rows have painted it.
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            bar = FindBar(xdo::screenshot(d, folder / name).convertToFormat(QImage::Format_RGB32), viewArea);
            if (bar && std::abs(bar->length() - barLength) <= 2)
                return "";
            std::this_thread::sleep_for(200ms);
        }
        return std::string(name) + ": the bar is " + (bar ? std::to_string(bar->length()) : "not shown")
            + " pixels long, not " + std::to_string(barLength);
    };

    ASSERT_TRUE(xdo::drag(d, screen(150, 110), screen(330, 200)));
    ASSERT_EQ(check("undo_2_placed.png", 150, 200, 124), "");

    ASSERT_TRUE(xdo::drag(d, screen(240, 150), screen(270, 170)));
    ASSERT_EQ(check("undo_3_moved.png", 180, 220, 124), "");

    // The end handle sits on the bar's outline, just after its fill; half a
    // second more is 60 pixels.
    const QPoint end(bar->right + 2, bar->middle);
    ASSERT_TRUE(xdo::drag(d, end, end + QPoint(60, 0)));
    ASSERT_EQ(check("undo_4_stretched.png", 180, 220, 184), "");

    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(check("undo_5_stretch_undone.png", 180, 220, 124), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(check("undo_6_move_undone.png", 150, 200, 124), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+y"));
    ASSERT_EQ(check("undo_7_move_redone.png", 180, 220, 124), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+shift+z"));
    ASSERT_EQ(check("undo_8_stretch_redone.png", 180, 220, 184), "");

    // The saved project holds the note as the redos left it: moved, and
    // lasting a second and a half.
    ASSERT_TRUE(SaveWithCtrlS(d, opened.project)) << "not saved";
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_EQ(CloseCleanly(d, *kelvo), "");
    const std::unique_ptr<kv::glimpser> document = LoadProject(opened.project);
    ASSERT_TRUE(document);
    const auto& objects = kv::projectObjectsOf(*document)->Shapes().objects;
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.front()->endTime - objects.front()->startTime, 1500);
    EXPECT_EQ(objects.front()->x1, 180);
}

} // namespace
