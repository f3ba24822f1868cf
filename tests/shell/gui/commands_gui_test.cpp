// The main frame's commands as a user meets them: every menu of the menu bar
// opens; rectangles drawn with Ctrl+4 are aligned by the align toolbar's
// button and saved with Ctrl+S; the object toolbar's note button opens its
// menu when held and runs nothing; the fill-colour button opens its pop-up of
// twenty colours. Screenshots of each step are kept in the test's output
// folder.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

// Image i of a toolbar's picture strip in the program folder; its top rows
// only when given (a colour button draws its colour over the bottom ones).
QImage ToolbarIcon(const char* strip, int index, int rows = 0)
{
    const std::filesystem::path folder = std::filesystem::path(KV_GUI_PROGRAM).parent_path() / "data" / "ui3";
    const QImage all(QString::fromStdString((folder / strip).string()));
    const int side = all.height();
    return all.copy(index * side, 0, side, rows > 0 ? rows : side).convertToFormat(QImage::Format_ARGB32);
}

// Where the icon shows on the screenshot: its opaque pixels match.
std::optional<QPoint> FindIcon(const QImage& shot, const QImage& icon)
{
    std::vector<QPoint> opaque;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                opaque.push_back({ x, y });
    if (opaque.size() < 20)
        return std::nullopt;
    for (int y = 0; y + icon.height() <= shot.height(); ++y)
        for (int x = 0; x + icon.width() <= shot.width(); ++x) {
            bool same = true;
            for (const QPoint& p : opaque)
                if ((shot.pixel(x + p.x(), y + p.y()) ^ icon.pixel(p)) & 0xFFFFFF) {
                    same = false;
                    break;
                }
            if (same)
                return QPoint(x + icon.width() / 2, y + icon.width() / 2);
        }
    return std::nullopt;
}

// Waits for the icon to show; its centre on the screen.
std::optional<QPoint> WaitForIcon(
    const std::string& d, const QImage& icon, const std::filesystem::path& saveAs)
{
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        const QImage shot = xdo::screenshot(d, saveAs).convertToFormat(QImage::Format_RGB32);
        if (auto at = shot.isNull() ? std::nullopt : FindIcon(shot, icon))
            return at;
        std::this_thread::sleep_for(300ms);
    }
    return std::nullopt;
}

bool Mouse(const std::string& d, const char* what, QPoint at)
{
    return runProcess({ "env", "DISPLAY=" + d, "xdotool", "mousemove", "--sync", std::to_string(at.x()),
                          std::to_string(at.y()), what, "1" },
        20s)
        .ok();
}

TEST(CommandsGui, MenusKeysToolbarButtonsAndPopups)
{
    kv::RegisterBuiltinShapKinds();
    if (!kv::FindShapKind(kv::SHAP_RECT))
        GTEST_SKIP() << "no rectangle kind in the objects library";
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path folder = guiOutputFolder();
    const OpenedRecording opened = OpenRecording(projects.path(), folder, "cmds_0_opened.png");
    ASSERT_TRUE(opened.error.empty()) << opened.error << ::testing::PrintToString(services.boxTexts());
    const std::filesystem::path& project = opened.project;
    const StartedProgram& started = opened.started;
    const std::optional<QPoint>& at = opened.at;
    const auto& kelvo = started.program;
    const std::string& d = started.display->name();
    std::chrono::steady_clock::time_point deadline;
    auto screen = [&](int x, int y) { return *at + QPoint(x - kRecordedArea.left, y - kRecordedArea.top); };
    const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_EQ(windows.size(), 1u);
    const xdo::WindowId main = windows.front();
    ASSERT_TRUE(xdo::activate(d, main));

    // Every menu of the menu bar opens by its mnemonic and closes with Escape.
    for (const char* menu : { "f", "e", "v", "i", "c", "t", "w", "h" }) {
        SCOPED_TRACE(menu);
        // The key comes again when the menu bar was still busy with the last menu.
        std::optional<xdo::WindowId> popup;
        for (int attempt = 0; attempt < 4 && !popup; ++attempt) {
            if (attempt > 0) {
                // A key that came while the program had no active window
                // reached no menu: a click on the empty end of the main
                // toolbar gives it the focus, as a user's click would.
                const QRect box = xdo::geometry(d, main);
                xdo::click(d, QPoint(box.right() - 60, box.top() + 38));
            }
            ASSERT_TRUE(xdo::activate(d, main));
            ASSERT_TRUE(xdo::key(d, std::string("alt+") + menu));
            popup = xdo::waitForNewWindowOf(d, kelvo->pid(), windows, 10s);
        }
        ASSERT_TRUE(popup) << "the menu did not open";
        const QRect area = xdo::geometry(d, *popup);
        EXPECT_GT(area.height(), 20);
        xdo::steadyScreenshot(d, area, folder / (std::string("cmds_1_menu_") + menu + ".png"));
        ASSERT_TRUE(xdo::key(d, "Escape"));
        ASSERT_TRUE(xdo::waitUntilGone(d, *popup));
        xdo::key(d, "Escape"); // leaves the menu bar
    }

    // Three rectangles, each drawn after Ctrl+4 picks the tool.
    struct Box {
        int x1, y1, x2, y2;
    };
    // Whichever is the reference, the aligned rectangles all cover x = 185.
    const Box boxes[] = { { 150, 100, 200, 130 }, { 160, 140, 220, 170 }, { 170, 200, 230, 230 } };
    // A rectangle shows when the middle of its box no longer shows the recording.
    auto shows = [&](const Box& b) {
        const QImage shot
            = xdo::screenshot(d, folder / "cmds_2_drawn.png").convertToFormat(QImage::Format_RGB32);
        const int x = (b.x1 + b.x2) / 2, y = (b.y1 + b.y2) / 2;
        const QPoint p = screen(x, y);
        return !shot.isNull() && ((shot.pixel(p) ^ ScreenPixel(x, y)) & 0xFFFFFF) != 0;
    };
    int drawn = 0;
    for (const Box& b : boxes) {
        // The key and the drag come again when the tool was not yet picked
        // (the drag then only marked a rubber band).
        for (int attempt = 0; attempt < 5 && !shows(b); ++attempt) {
            ASSERT_TRUE(xdo::activate(d, main));
            ASSERT_TRUE(xdo::key(d, "ctrl+4"));
            std::this_thread::sleep_for(300ms);
            ASSERT_TRUE(xdo::drag(d, screen(b.x1, b.y1), screen(b.x2, b.y2)));
            const auto until = std::chrono::steady_clock::now() + 3s;
            while (!shows(b) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(200ms);
        }
        ASSERT_TRUE(shows(b)) << "no rectangle drawn; see cmds_2_drawn.png";
        ++drawn;
    }
    xdo::screenshot(d, folder / "cmds_2_drawn.png");

    // A rubber band over all three selects them, and the align toolbar shows.
    ASSERT_TRUE(xdo::drag(d, screen(110, 90), screen(400, 270)));
    const std::optional<QPoint> alignLeft
        = WaitForIcon(d, ToolbarIcon("align_toolbar.png", 0), folder / "cmds_3_selected.png");
    ASSERT_TRUE(alignLeft) << "no align toolbar; see cmds_3_selected.png";
    ASSERT_TRUE(xdo::click(d, *alignLeft));
    xdo::steadyScreenshot(d, QRect(*at, QSize(320, 200)), folder / "cmds_4_aligned.png");

    // Holding the note button opens its menu; the release runs nothing.
    const std::optional<QPoint> note
        = WaitForIcon(d, ToolbarIcon("object_toolbar.png", 1), folder / "cmds_5_note_button.png");
    ASSERT_TRUE(note) << "no note button; see cmds_5_note_button.png";
    const std::vector<xdo::WindowId> before = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_TRUE(Mouse(d, "mousedown", *note));
    const std::optional<xdo::WindowId> held = xdo::waitForNewWindowOf(d, kelvo->pid(), before);
    ASSERT_TRUE(Mouse(d, "mouseup", *note));
    ASSERT_TRUE(held) << "holding the button opened no menu";
    xdo::steadyScreenshot(d, xdo::geometry(d, *held), folder / "cmds_6_note_menu.png");
    EXPECT_EQ(xdo::visibleWindowsOf(d, kelvo->pid()).size(), before.size() + 1) << "only the menu is new";
    ASSERT_TRUE(xdo::key(d, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *held));

    // With a rectangle focused, the fill-colour button opens its pop-up: 5 × 4
    // colours, the slider and the dialog button.
    // Esc empties the multi-selection; a click then focuses one rectangle.
    ASSERT_TRUE(xdo::activate(d, main));
    ASSERT_TRUE(xdo::key(d, "Escape"));
    ASSERT_TRUE(xdo::click(d, screen(185, 215)));
    const std::optional<QPoint> fill
        = WaitForIcon(d, ToolbarIcon("main_toolbar.png", 18, 14), folder / "cmds_7_fill_button.png");
    ASSERT_TRUE(fill) << "no fill-colour button; see cmds_7_fill_button.png";
    ASSERT_TRUE(xdo::click(d, *fill));
    const std::optional<xdo::WindowId> colours = xdo::waitForNewWindowOf(d, kelvo->pid(), before);
    ASSERT_TRUE(colours) << "no colour pop-up";
    const QRect popup = xdo::geometry(d, *colours);
    xdo::steadyScreenshot(d, popup, folder / "cmds_8_colour_popup.png");
    EXPECT_EQ(popup.width(), 5 * 23 + 8);
    ASSERT_TRUE(xdo::key(d, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *colours));

    // Ctrl+S saves what the commands changed.
    ASSERT_TRUE(xdo::activate(d, main));
    const auto written = std::filesystem::last_write_time(project);
    std::this_thread::sleep_for(1100ms); // a new write time is a later second
    ASSERT_TRUE(xdo::key(d, "ctrl+s"));
    deadline = std::chrono::steady_clock::now() + 30s;
    while (
        std::filesystem::last_write_time(project) == written && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    ASSERT_NE(std::filesystem::last_write_time(project), written) << "not saved";
    ASSERT_TRUE(xdo::key(d, "alt+F4"));
    const std::optional<int> code = kelvo->process().waitForExit(60s);
    ASSERT_TRUE(code) << "still running after its window was closed";

    const std::unique_ptr<kv::glimpser> document = LoadProject(project);
    ASSERT_TRUE(document);
    const auto& objects = kv::projectObjectsOf(*document)->Shapes().objects;
    ASSERT_EQ(int(objects.size()), drawn) << "the hold inserted nothing";
    std::set<int> lefts, widths;
    for (const auto& object : objects) {
        EXPECT_EQ(object->type, kv::SHAP_RECT);
        lefts.insert(object->x1);
        widths.insert(object->x2 - object->x1);
    }
    EXPECT_EQ(lefts.size(), 1u) << "the rectangles are not aligned on one left edge";
    EXPECT_EQ(widths, (std::set<int> { 50, 60 })) << "their widths changed";
}

} // namespace
