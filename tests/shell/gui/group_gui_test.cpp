// Grouping as a user works it: three rectangles drawn with Ctrl+4, taken by a
// rubber band, grouped from the view's context menu, moved as one, then
// ungrouped from the context menu of the group's timeline row; after a save
// the file holds the three rectangles where the group left them. Screenshots
// of each step are kept in the test's output folder.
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
#include "support/widget_test_app.h"
#include "views/timeline/timeline_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace kvtest;
using kv::kTimelineRowHeight;
using namespace std::chrono_literals;

// The box of objects from (x1, y1) to (x2, y2), give or take their handles
// (a group's frame lies further out than an object's).
bool Shows(const QRect& box, int x1, int y1, int x2, int y2, int margin = 8)
{
    return std::abs(box.left() - x1) <= margin && std::abs(box.top() - y1) <= margin
        && std::abs(box.right() - x2) <= margin && std::abs(box.bottom() - y2) <= margin;
}

// The separator lines of a pop-up menu's picture, top to bottom: runs of at
// most three rows whose middle part is one colour other than the menu's own,
// between rows that are not (an item under the pointer is a taller block).
std::vector<int> SeparatorRows(const QImage& menu)
{
    const int w = menu.width(), h = menu.height();
    const QRgb background = dominantColour(menu, menu.rect());
    auto plainLine = [&](int y) {
        const QRgb c = menu.pixel(w / 2, y);
        if ((c & 0xFFFFFF) == (background & 0xFFFFFF))
            return false;
        for (int x = w * 15 / 100; x < w * 85 / 100; ++x)
            if (menu.pixel(x, y) != c)
                return false;
        return true;
    };
    std::vector<int> rows;
    for (int y = 3; y < h - 3;) {
        if (!plainLine(y)) {
            ++y;
            continue;
        }
        int end = y;
        while (end < h - 3 && plainLine(end))
            ++end;
        if (end - y <= 3)
            rows.push_back((y + end - 1) / 2);
        y = end;
    }
    return rows;
}

// The object rows' bars: light yellow runs at least 30 pixels long outside
// the view. The first bar's middle (a point of its body) and how many bars
// lie one under the other.
struct Bars {
    QPoint first;
    QPoint barStart; // the first bar's start on its middle line
    int count = 0;
};

Bars FindBars(const QImage& shot, const QRect& outside)
{
    const QRgb bar = qRgb(0xFF, 0xFF, 0x40) & 0xFFFFFF;
    Bars bars;
    int lastRow = -10;
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0, best = 0, bestEnd = 0;
        for (int x = 0; x < shot.width(); ++x) {
            run = (shot.pixel(x, y) & 0xFFFFFF) == bar && !outside.contains(x, y) ? run + 1 : 0;
            if (run > best)
                best = run, bestEnd = x;
        }
        if (best < 30)
            continue;
        // The fill ends 3 pixels after the bar's end and starts 5 rows above
        // its middle line; the bars here last one second (120 pixels). Their
        // start may lie under the play position's line.
        if (y > lastRow + 1 && bars.count++ == 0) {
            bars.first = { bestEnd - best / 2, y + 3 };
            bars.barStart = { bestEnd - 3 - 120, y + 5 };
        }
        lastRow = y;
    }
    return bars;
}

TEST(GroupGui, GroupMoveAndUngroupFromTheContextMenus)
{
    kv::RegisterBuiltinShapKinds();
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path folder = guiOutputFolder();
    const OpenedRecording opened = OpenRecording(projects.path(), folder, "group_0_opened.png");
    ASSERT_TRUE(opened.error.empty()) << opened.error << ::testing::PrintToString(services.boxTexts());
    const std::filesystem::path& project = opened.project;
    const StartedProgram& started = opened.started;
    const std::optional<QPoint>& at = opened.at;
    const auto& kelvo = started.program;
    const std::string& d = started.display->name();
    auto screen = [&](int x, int y) { return *at + QPoint(x - kRecordedArea.left, y - kRecordedArea.top); };
    const QRect viewArea(*at, QSize(kRecordedArea.width(), kRecordedArea.height()));

    // Waits until the recorded area shows what `expect` accepts (screenshot `name`).
    auto step = [&](const char* name, std::function<bool(const QRect&)> expect, std::function<void()> retry) {
        return WaitForRecordedBox(d, *at, folder / name, expect, retry);
    };
    auto showsRect = [](int x1, int y1, int x2, int y2, int margin = 8) {
        return [=](const QRect& box) { return Shows(box, x1, y1, x2, y2, margin); };
    };
    // Right-clicks and waits for the pop-up menu; clicks the point `pick`
    // chooses in the menu's picture (relative to the menu), none to fail.
    using Picker = std::function<std::optional<QPoint>(const QImage& menu)>;
    auto chooseFromMenu = [&](QPoint where, const Picker& pick, const char* name) -> std::string {
        const std::vector<xdo::WindowId> known = xdo::visibleWindowsOf(d, kelvo->pid());
        if (!xdo::click(d, where, 3))
            return "right-click failed";
        const std::optional<xdo::WindowId> menu = xdo::waitForNewWindowOf(d, kelvo->pid(), known);
        if (!menu)
            return std::string(name) + ": no menu";
        const QRect area = xdo::geometry(d, *menu);
        const QImage shot = xdo::steadyScreenshot(d, area, folder / name);
        if (shot.isNull() || area.isEmpty())
            return std::string(name) + ": menu not readable";
        const std::optional<QPoint> item = pick(shot.copy(area).convertToFormat(QImage::Format_RGB32));
        if (!item)
            return std::string(name) + ": the item is not where it should be";
        xdo::click(d, area.topLeft() + *item);
        return xdo::waitUntilGone(d, *menu) ? std::string() : std::string(name) + ": menu stays";
    };
    // The object menu: Group and Ungroup lie between its second and third
    // separators, one above the other.
    // Between the second and third separators: Group, Ungroup and the two
    // group-library items, one quarter each.
    auto objectMenuItem = [](double share) -> Picker {
        return [share](const QImage& menu) -> std::optional<QPoint> {
            const std::vector<int> separators = SeparatorRows(menu);
            if (separators.size() != 3)
                return std::nullopt;
            return QPoint(menu.width() / 3, separators[1] + int((separators[2] - separators[1]) * share));
        };
    };
    // The frame menu's first item, View rectangle, above its one separator.
    const Picker onlyItem = [](const QImage& menu) -> std::optional<QPoint> {
        const std::vector<int> separators = SeparatorRows(menu);
        if (separators.size() != 1)
            return std::nullopt;
        return QPoint(menu.width() / 3, separators[0] / 2);
    };

    const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(xdo::activate(d, windows.front()));

    // Three rectangles side by side.
    const int lefts[] = { 130, 190, 250 };
    for (int i = 0; i < 3; ++i) {
        const int l = lefts[i];
        const std::string name = "group_1_drawn_" + std::to_string(i) + ".png";
        ASSERT_EQ(
            DrawRectangleWithTool(d, *at, QRect(QPoint(l, 110), QPoint(l + 40, 150)), folder / name), "");
        ASSERT_EQ(step(name.c_str(), showsRect(130, 110, l + 40, 150), nullptr), "");
    }

    // A rubber band around the three selects them; Group in the view's menu.
    ASSERT_TRUE(xdo::drag(d, screen(110, 90), screen(310, 175)));
    ASSERT_EQ(chooseFromMenu(screen(210, 130), objectMenuItem(0.125), "group_2_view_menu.png"), "");
    // The group moves as one.
    ASSERT_TRUE(xdo::drag(d, screen(210, 130), screen(230, 160)));
    ASSERT_EQ(step("group_3_moved.png", showsRect(150, 140, 310, 180, 16), nullptr), "");

    // One row for the group; Ungroup in its row's menu gives three rows.
    QImage shot = xdo::screenshot(d, folder / "group_4_rows.png").convertToFormat(QImage::Format_RGB32);
    const Bars grouped = FindBars(shot, viewArea);
    ASSERT_EQ(grouped.count, 1) << "see group_4_rows.png";
    // A right-click on the first frame's marker in the Graphics row below
    // opens the frame menu; its View rectangle outlines the frame's blocks
    // over the view, and a second time takes them away.
    const QPoint firstFrame = grouped.barStart + QPoint(0, kTimelineRowHeight);
    ASSERT_EQ(chooseFromMenu(firstFrame, onlyItem, "group_4b_frame_menu.png"), "")
        << "right-clicked at " << firstFrame.x() << ", " << firstFrame.y();
    ASSERT_EQ(step(
                  "group_4c_blocks.png",
                  [](const QRect& box) { return box.width() > kRecordedArea.width() * 3 / 4; }, nullptr),
        "");
    ASSERT_EQ(chooseFromMenu(firstFrame, onlyItem, "group_4d_frame_menu.png"), "");
    ASSERT_EQ(step("group_4e_no_blocks.png", showsRect(150, 140, 310, 180, 16), nullptr), "");

    ASSERT_EQ(chooseFromMenu(grouped.first, objectMenuItem(0.375), "group_5_row_menu.png"), "");
    Bars ungrouped;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ungrouped.count != 3 && std::chrono::steady_clock::now() < deadline) {
        shot = xdo::screenshot(d, folder / "group_6_ungrouped.png").convertToFormat(QImage::Format_RGB32);
        ungrouped = FindBars(shot, viewArea);
        if (ungrouped.count != 3)
            std::this_thread::sleep_for(200ms);
    }
    ASSERT_EQ(ungrouped.count, 3) << "see group_6_ungrouped.png";
    EXPECT_EQ(step("group_6_ungrouped.png", showsRect(150, 140, 310, 180), nullptr), "");

    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(SaveWithCtrlS(d, project)) << "not saved";
    ASSERT_EQ(CloseCleanly(d, *kelvo), "");

    const std::unique_ptr<kv::glimpser> document = LoadProject(project);
    ASSERT_TRUE(document);
    std::vector<std::array<int32_t, 4>> corners;
    for (const auto& object : kv::projectObjectsOf(*document)->Shapes().objects) {
        EXPECT_EQ(object->type, kv::SHAP_RECT);
        corners.push_back({ object->x1, object->y1, object->x2, object->y2 });
    }
    // The last drawn was on top and stays so.
    EXPECT_EQ(corners,
        (std::vector<std::array<int32_t, 4>> {
            { 270, 140, 310, 180 }, { 210, 140, 250, 180 }, { 150, 140, 190, 180 } }));
}

} // namespace
