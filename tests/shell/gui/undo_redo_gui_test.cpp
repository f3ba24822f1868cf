// Undo and redo as a user works them across the canvas and the timeline: a
// colourful note is placed, moved on the canvas, and its end stretched on its
// timeline row; Ctrl+Z twice takes back the stretch and then the move, Ctrl+Y
// twice gives them again. After each key the frame shows the note where it
// should be, its timeline bar has the length it should, and the status bar
// says that a step was taken back or given again. Movie Size at the movie's
// own size, and one cancelled, keep the steps: Ctrl+Z still takes back the
// stretch. A frame switched off with Ctrl+click on the timeline is switched
// on again by the next Ctrl+Z, which leaves the note as it was. Times typed
// into "Moving to a frame" show on the project file's 100 ms grid, and the
// dialog reads the same after a save and a new start. Screenshots of each
// step are in the test's output folder.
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
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "timeline_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    std::optional<QPoint> at = opened.at;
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

    // The status bar's message pane: its left 320 pixels along the window's
    // bottom edge. Each undo and redo puts a message there unlike the one
    // before ("Undone: Move" after "Undone: Stretch"); undos begin with the
    // same word, as redos do, and the two words differ.
    const QRect main = xdo::geometry(d, windows.front());
    const QRect pane(main.left() + 4, main.bottom() - 20, 312, 18);
    QImage said;
    std::optional<QImage> undoneWord, redoneWord;
    auto says = [&](const char* name, std::optional<QImage>& word) -> std::string {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            const QImage shot = xdo::screenshot(d, folder / name).convertToFormat(QImage::Format_RGB32);
            const QImage message = shot.copy(pane);
            if (inkedColumns(shot, pane) > 30 && message != said) {
                said = message;
                const QImage first = message.copy(0, 0, 36, message.height());
                if (!word)
                    word = first;
                return first == *word ? "" : std::string(name) + ": the message begins with another word";
            }
            std::this_thread::sleep_for(200ms);
        }
        return std::string(name) + ": the status bar says nothing new";
    };

    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(check("undo_5_stretch_undone.png", 180, 220, 124), "");
    EXPECT_EQ(says("undo_5_stretch_undone.png", undoneWord), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(check("undo_6_move_undone.png", 150, 200, 124), "");
    EXPECT_EQ(says("undo_6_move_undone.png", undoneWord), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+y"));
    ASSERT_EQ(check("undo_7_move_redone.png", 180, 220, 124), "");
    EXPECT_EQ(says("undo_7_move_redone.png", redoneWord), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+shift+z"));
    ASSERT_EQ(check("undo_8_stretch_redone.png", 180, 220, 184), "");
    EXPECT_EQ(says("undo_8_stretch_redone.png", redoneWord), "");
    ASSERT_TRUE(undoneWord && redoneWord);
    EXPECT_NE(*undoneWord, *redoneWord) << "undos and redos say the same";

    // Movie Size at the movie's own size, and Movie Size cancelled, change
    // nothing and keep the steps: Ctrl+Z takes back the stretch, Ctrl+Y gives
    // it again.
    for (const char* answer : { "Return", "Escape" }) {
        const std::optional<xdo::WindowId> size
            = PressUntilWindow(d, kelvo->pid(), "ctrl+alt+shift+u", "^Movie Size$");
        xdo::screenshot(d, folder / "undo_9_movie_size.png");
        ASSERT_TRUE(size) << "no Movie Size dialog; see undo_9_movie_size.png";
        ASSERT_TRUE(xdo::activate(d, *size));
        ASSERT_TRUE(xdo::key(d, answer));
        ASSERT_TRUE(xdo::waitUntilGone(d, *size, 30s)) << answer;
    }
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    ASSERT_EQ(check("undo_10_stretch_undone_after_size.png", 180, 220, 124), "");
    ASSERT_TRUE(xdo::key(d, "ctrl+y"));
    ASSERT_EQ(check("undo_11_stretch_redone_after_size.png", 180, 220, 184), "");

    // Ctrl+click on the first frame's marker switches the frame off (a red
    // cross over the marker); Ctrl+Z switches it on again and leaves the
    // note's stretch as it is.
    const std::vector<QPoint> markers = FindFrameMarkers(
        xdo::screenshot(d, folder / "undo_12_frames.png").convertToFormat(QImage::Format_RGB32), viewArea);
    ASSERT_FALSE(markers.empty()) << "no frame marker; see undo_12_frames.png";
    const QRect cross(markers.front() - QPoint(9, 9), QSize(19, 19));
    auto crossShown = [&](const char* name, bool shown) {
        const auto until = std::chrono::steady_clock::now() + 30s;
        do {
            const QImage shot = xdo::screenshot(d, folder / name).convertToFormat(QImage::Format_RGB32);
            if ((RedPixels(shot, cross) > 6) == shown)
                return true;
            std::this_thread::sleep_for(200ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    };
    ASSERT_TRUE(crossShown("undo_12_frames.png", false)) << "a frame is off before the click";
    auto ctrl = [&](bool down) {
        return runProcess({ "env", "DISPLAY=" + d, "xdotool", down ? "keydown" : "keyup", "ctrl" }, 20s).ok();
    };
    ASSERT_TRUE(ctrl(true));
    ASSERT_TRUE(xdo::click(d, markers.front()));
    ASSERT_TRUE(ctrl(false));
    ASSERT_TRUE(crossShown("undo_13_frame_off.png", true))
        << "the frame is not off; see undo_13_frame_off.png";
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(xdo::key(d, "ctrl+z"));
    EXPECT_TRUE(crossShown("undo_14_frame_on.png", false))
        << "Ctrl+Z left the frame off; see undo_14_frame_on.png";
    EXPECT_EQ(says("undo_14_frame_on.png", undoneWord), "");
    ASSERT_EQ(check("undo_14_frame_on.png", 180, 220, 184), "");

    // "Moving to a frame..." from the note's menu: a start of 837 ms and a
    // length of 1013 ms show as 800 and 1000 once typed, the times the
    // project file keeps.
    auto type = [&](const std::string& digits) {
        for (char c : digits)
            ASSERT_TRUE(xdo::key(d, std::string(1, c)));
    };
    // The focused field's text as the clipboard gets it, once it reads
    // `expected` or after 10 s.
    auto fieldReads = [&](const std::string& expected) {
        std::string text;
        const auto until = std::chrono::steady_clock::now() + 10s;
        do {
            xdo::key(d, "ctrl+a");
            xdo::key(d, "ctrl+c");
            text = runProcess({ "env", "DISPLAY=" + d, "xclip", "-selection", "clipboard", "-o" }, 10s).out;
            if (text == expected)
                break;
            std::this_thread::sleep_for(200ms);
        } while (std::chrono::steady_clock::now() < until);
        return text;
    };
    // A click selects the note; a right click on it, the menu's last item
    // but one.
    auto openMoveDialog = [&](const std::string& shot) {
        std::optional<xdo::WindowId> dialog;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
            xdo::key(d, "Escape");
            xdo::click(d, screen(270, 170));
            xdo::click(d, screen(270, 170), 3);
            xdo::key(d, "Up");
            xdo::key(d, "Up");
            xdo::key(d, "Return");
            dialog = xdo::waitForWindow(d, "^Moving to a frame$", 10s);
        }
        xdo::screenshot(d, folder / shot);
        return dialog;
    };
    std::optional<xdo::WindowId> move = openMoveDialog("undo_15_move_dialog.png");
    ASSERT_TRUE(move) << "no Moving to a frame dialog; see undo_15_move_dialog.png";
    ASSERT_TRUE(xdo::activate(d, *move));
    ASSERT_TRUE(xdo::key(d, "ctrl+a"));
    type("837");
    ASSERT_TRUE(xdo::key(d, "Tab"));
    ASSERT_TRUE(xdo::key(d, "ctrl+a"));
    type("1013");
    ASSERT_TRUE(xdo::key(d, "Tab"));
    ASSERT_TRUE(xdo::key(d, "shift+Tab"));
    EXPECT_EQ(fieldReads("1000"), "1000");
    ASSERT_TRUE(xdo::key(d, "shift+Tab"));
    EXPECT_EQ(fieldReads("800"), "800");
    xdo::screenshot(d, folder / "undo_16_move_typed.png");
    ASSERT_TRUE(xdo::key(d, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *move, 30s));

    // The saved project holds the note as the editor showed it: moved,
    // starting at 800 ms and lasting a second.
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_TRUE(SaveWithCtrlS(d, opened.project)) << "not saved";
    ASSERT_TRUE(xdo::activate(d, windows.front()));
    ASSERT_EQ(CloseCleanly(d, *kelvo), "");
    {
        const std::unique_ptr<kv::glimpser> document = LoadProject(opened.project);
        ASSERT_TRUE(document);
        const auto& objects = kv::projectObjectsOf(*document)->Shapes().objects;
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects.front()->startTime - int64_t(document->start_time), 800);
        EXPECT_EQ(objects.front()->endTime - objects.front()->startTime, 1000);
        EXPECT_EQ(objects.front()->x1, 180);
    }

    // Opened again, a click on the ruler above the note's bar (two rows of
    // 22 pixels up) moves the play position into the note's time, where the
    // frame shows it; there the dialog reads the same times.
    auto again = GuiProgram::start(d, { KV_GUI_PROGRAM, opened.project.string() }, folder);
    ASSERT_TRUE(again);
    const QImage recorded = RecordedPicture();
    at = WaitForRecordingShown(
        d, again->pid(), recorded.copy(0, 0, recorded.width(), 40), folder / "undo_17_reopened.png");
    ASSERT_TRUE(at) << "the project does not show again; see undo_17_reopened.png";
    const std::vector<xdo::WindowId> reopened = xdo::visibleWindowsOf(d, again->pid());
    ASSERT_FALSE(reopened.empty());
    ASSERT_TRUE(xdo::activate(d, reopened.front()));
    const QRect reopenedView(*at, viewArea.size());
    bar = FindBar(xdo::screenshot(d, folder / "undo_17_reopened.png").convertToFormat(QImage::Format_RGB32),
        reopenedView);
    ASSERT_TRUE(bar) << "no bar; see undo_17_reopened.png";
    const QPoint ruler(bar->left + 10, bar->middle - 46);
    ASSERT_TRUE(xdo::click(d, ruler));
    // The note is not selected: no handles widen its box.
    auto unselectedNote = [](const QRect& b) { return b.left() == 180 && b.bottom() >= 238; };
    ASSERT_EQ(WaitForRecordedBox(
                  d, *at, folder / "undo_18_in_the_note.png", unselectedNote, [&] { xdo::click(d, ruler); }),
        "");
    move = openMoveDialog("undo_19_move_dialog_again.png");
    ASSERT_TRUE(move) << "no Moving to a frame dialog; see undo_19_move_dialog_again.png";
    ASSERT_TRUE(xdo::activate(d, *move));
    EXPECT_EQ(fieldReads("800"), "800");
    ASSERT_TRUE(xdo::key(d, "Tab"));
    EXPECT_EQ(fieldReads("1000"), "1000");
    ASSERT_TRUE(xdo::key(d, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *move, 30s));
    ASSERT_TRUE(xdo::activate(d, reopened.front()));
    ASSERT_EQ(CloseCleanly(d, *again), "");
}

} // namespace
