// The vector path editor as a user draws with it on a desktop: the dialog
// opens, "Draw" starts a path, three clicks and a drag make two lines and a
// curve, a click on the first point closes the path, "Edit" selects it, and
// a drag on its stroke moves it. Screenshots of each
// step are in the test's output folder.
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QColor>

#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

constexpr int kCanvasWidth = 480;

// The top-left corner of the canvas: the first row of the window with a run
// of white pixels as wide as the canvas.
std::optional<QPoint> FindCanvas(const QImage& shot, const QRect& window)
{
    for (int y = window.top(); y <= window.bottom(); ++y) {
        int run = 0;
        for (int x = window.left(); x <= window.right(); ++x) {
            run = (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? run + 1 : 0;
            if (run == kCanvasWidth)
                return QPoint(x - run + 1, y);
        }
    }
    return std::nullopt;
}

// The runs of one row that differ from the dialog's background, wider than
// 40 pixels: the faces of the buttons in that row.
std::vector<std::pair<int, int>> Faces(const QImage& shot, const QRect& window, int y)
{
    const QRgb background = shot.pixel(window.left() + 2, y);
    std::vector<std::pair<int, int>> faces;
    int start = -1;
    for (int x = window.left(); x <= window.right() + 1; ++x) {
        const bool face = x <= window.right() && shot.pixel(x, y) != background;
        if (face && start < 0)
            start = x;
        if (!face && start >= 0) {
            if (x - start > 40)
                faces.emplace_back(start, x - 1);
            start = -1;
        }
    }
    return faces;
}

// The centres of the two mode buttons above the canvas, "Edit" then "Draw".
std::optional<std::pair<QPoint, QPoint>> FindModeButtons(
    const QImage& shot, const QRect& window, QPoint canvas)
{
    int bottom = canvas.y() - 4;
    while (bottom > window.top() && Faces(shot, window, bottom).size() < 2)
        --bottom;
    int top = bottom;
    while (top > window.top() && Faces(shot, window, top - 1).size() >= 2)
        --top;
    const auto faces = Faces(shot, window, (top + bottom) / 2);
    if (bottom <= window.top() || faces.size() < 2)
        return std::nullopt;
    const int y = (top + bottom) / 2;
    return std::pair { QPoint((faces[0].first + faces[0].second) / 2, y),
        QPoint((faces[1].first + faces[1].second) / 2, y) };
}

// True when a pixel within one pixel of `at` is clearly darker than the
// white canvas: the path's stroke, 1 pixel wide and anti-aliased.
bool InkedNear(const QImage& shot, QPoint at)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(shot.pixel(at + QPoint(dx, dy))) < 160)
                return true;
    return false;
}

TEST(PathEditorGui, APathIsDrawnClosedSelectedAndMoved)
{
    const std::filesystem::path folder = guiOutputFolder();
    std::string why;
    const auto display = GuiDisplay::start(folder, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string d = display->name();
    const auto editor = GuiProgram::start(d, { KV_PATH_EDITOR_WINDOW }, folder);
    ASSERT_TRUE(editor);
    const std::optional<xdo::WindowId> window = xdo::waitForWindow(d, "^Path Editor$");
    ASSERT_TRUE(window) << editor->process().output();
    ASSERT_TRUE(xdo::activate(d, *window));
    const QRect area = xdo::geometry(d, *window);
    const QImage opened = xdo::steadyScreenshot(d, area, folder / "path_0_opened.png");
    const std::optional<QPoint> canvas = FindCanvas(opened, area);
    ASSERT_TRUE(canvas) << "no white canvas; see path_0_opened.png";
    auto at = [&](int x, int y) { return *canvas + QPoint(x, y); };
    const auto buttons = FindModeButtons(opened, area, *canvas);
    ASSERT_TRUE(buttons) << "no mode buttons above the canvas; see path_0_opened.png";
    const auto [editButton, drawButton] = *buttons;

    // The first click starts the path: its handle shows, filled.
    ASSERT_TRUE(xdo::click(d, drawButton));
    ASSERT_TRUE(xdo::click(d, at(60, 60)));
    const QImage started = xdo::steadyScreenshot(d, area, folder / "path_1_started.png");
    ASSERT_EQ(qGray(started.pixel(at(60, 60) + QPoint(-2, 2))), 0) << "no point; see path_1_started.png";
    ASSERT_EQ(qGray(started.pixel(at(60, 60) + QPoint(-6, 2))), 255) << "see path_1_started.png";
    ASSERT_TRUE(xdo::click(d, at(300, 60)));
    // Pressed at (300, 240) and dragged: the line there bends towards the press.
    ASSERT_TRUE(xdo::drag(d, at(300, 240), at(160, 280)));
    ASSERT_TRUE(xdo::click(d, at(62, 58)));
    ASSERT_TRUE(xdo::click(d, editButton));
    const QImage drawn = xdo::steadyScreenshot(d, area, folder / "path_2_drawn.png");
    EXPECT_TRUE(InkedNear(drawn, at(180, 60))) << "the first line";
    // The curve from (300, 60) via (300, 240) to (160, 280), half way.
    EXPECT_TRUE(InkedNear(drawn, at(265, 205))) << "the curve";
    EXPECT_FALSE(InkedNear(drawn, at(230, 260))) << "the straight line the curve replaced";
    EXPECT_TRUE(InkedNear(drawn, at(110, 170))) << "the closing line back to the start";
    // The selected path shows its handles: the highlighted one filled.
    EXPECT_EQ(qGray(drawn.pixel(at(60, 60) + QPoint(-2, 2))), 0) << "filled handle on the closing vertex";

    // A drag on the stroke moves the whole path.
    ASSERT_TRUE(xdo::drag(d, at(180, 60), at(200, 100)));
    const QImage moved = xdo::steadyScreenshot(d, area, folder / "path_3_moved.png");
    EXPECT_TRUE(InkedNear(moved, at(200, 100)));
    EXPECT_TRUE(InkedNear(moved, at(130, 210)));
    EXPECT_FALSE(InkedNear(moved, at(180, 60)));

    ASSERT_TRUE(xdo::key(d, "Escape"));
    EXPECT_TRUE(xdo::waitUntilGone(d, *window, 30s));
    EXPECT_EQ(editor->process().waitForExit(30s), 0) << editor->process().output();
}

} // namespace
