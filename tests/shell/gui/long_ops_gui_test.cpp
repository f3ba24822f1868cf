// The Tools menu's long operations on a recorded project, used as a user
// uses them on a display with a window manager: Split Movie asks with its
// dialog and Cancel leaves the project as it was; Compress Movie reports the
// movie's size, and the saved result shows the same pictures as before.
// Screenshots stay in the test's output folder.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "recorded_project.h"
#include "strip_project_gui.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "timeline_marks.h"
#include "views/view_composer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The project's pictures at a few times from its start.
std::vector<QImage> Pictures(const fs::path& project)
{
    std::vector<QImage> pictures;
    kv::glimpser document;
    if (!document.load(project))
        return pictures;
    for (uint32_t t : { 0u, 300u, 600u, 900u })
        pictures.push_back(kv::ComposeViewImage(document, t, 100, { 800, 600 }, {}, false)
                               .convertToFormat(QImage::Format_RGB32));
    return pictures;
}

TEST(LongOpsGui, SplitCancelledKeepsTheProjectAndCompressKeepsItsPictures)
{
    widgetTestApp();
    kv::installProjectObjects();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const fs::path project = RecordProject(projects.path());
    ASSERT_TRUE(fs::exists(project));
    const std::string recorded = FileBytes(project);
    const std::vector<QImage> before = Pictures(project);
    ASSERT_EQ(before.size(), 4u);

    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project);
    ASSERT_TRUE(started) << started.error;
    const std::string& name = started.display->name();
    const auto& kelvo = started.program;

    // The splash goes by itself (a click might land on a toolbar button
    // under a tip window instead).
    std::vector<xdo::WindowId> main;
    const auto alone = std::chrono::steady_clock::now() + 30s;
    while ((main = xdo::visibleWindowsOf(name, kelvo->pid())).size() != 1
        && std::chrono::steady_clock::now() < alone)
        std::this_thread::sleep_for(200ms);
    ASSERT_EQ(main.size(), 1u);

    // Tools > Split Movie... on the project's window.
    std::optional<xdo::WindowId> split;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (!split && std::chrono::steady_clock::now() < deadline) {
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(name, kelvo->pid());
        if (!shown.empty()) {
            xdo::activate(name, shown.front());
            xdo::key(name, "alt+t");
            xdo::key(name, "s");
        }
        split = xdo::waitForWindow(name, "^Split movie from current position$", 2s);
        if (!split)
            xdo::key(name, "Escape");
    }
    ASSERT_TRUE(split) << kelvo->process().output();
    xdo::steadyScreenshot(name, xdo::geometry(name, *split), out / "split_dialog.png");
    ASSERT_TRUE(xdo::key(name, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(name, *split));
    EXPECT_EQ(FileBytes(project), recorded);

    // Tools > Compress Movie...: the result comes as a message.
    // (The menu may open late on a busy machine: then the key is tried again.)
    std::optional<xdo::WindowId> message;
    const auto asked = std::chrono::steady_clock::now() + 60s;
    while (!message && std::chrono::steady_clock::now() < asked) {
        xdo::activate(name, main.front());
        xdo::key(name, "alt+t");
        std::this_thread::sleep_for(300ms);
        xdo::key(name, "o");
        message = xdo::waitForWindow(name, "^Kelvaro$", 10s); // the message box
        if (!message)
            xdo::key(name, "Escape");
    }
    if (!message)
        xdo::screenshot(name, out / "no_compress_result.png");
    ASSERT_TRUE(message) << kelvo->process().output();
    xdo::steadyScreenshot(name, xdo::geometry(name, *message), out / "compress_result.png");
    // The box has the focus as it opens.
    ASSERT_TRUE(xdo::key(name, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(name, *message));

    // Saved, the compressed project shows what the recording showed.
    ASSERT_TRUE(xdo::activate(name, main.front()));
    const auto saved = std::chrono::steady_clock::now() + 30s;
    while (FileBytes(project) == recorded && std::chrono::steady_clock::now() < saved) {
        xdo::key(name, "ctrl+s");
        std::this_thread::sleep_for(500ms);
    }
    const std::vector<QImage> after = Pictures(project);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << "picture " << i;

    ASSERT_TRUE(xdo::key(name, "alt+F4"));
    EXPECT_TRUE(kelvo->process().waitForExit(60s)) << "still running after its window was closed";
}

// Pixels of exactly one colour on the screenshot.
int PixelsOf(const QImage& shot, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

// A frame switched off and a frame dragged, then Compress Movie and Movie
// Size, as a user works them on the timeline's frame row: the frame off
// stays off through both, and a Ctrl+click or Ctrl+Z shows it again; the
// drag taken before Compress still goes back with Ctrl+Z. The project's
// frames show two small squares in turn, one colour on odd frames and
// another on even ones, so the screen tells which frame is in force.
TEST(LongOpsGui, AFrameOffAndAFrameDragOutliveCompressAndMovieSize)
{
    widgetTestApp();
    kv::installProjectObjects();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const fs::path project = MakeLargeProject(projects.path(), 20);
    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project);
    ASSERT_TRUE(started) << started.error;
    const std::string& d = started.display->name();
    const auto& kelvo = started.program;
    std::vector<xdo::WindowId> main;
    const auto alone = std::chrono::steady_clock::now() + 60s;
    while ((main = xdo::visibleWindowsOf(d, kelvo->pid())).size() != 1
        && std::chrono::steady_clock::now() < alone)
        std::this_thread::sleep_for(200ms);
    ASSERT_EQ(main.size(), 1u);

    auto shot = [&](const std::string& name) {
        return xdo::screenshot(d, out / name).convertToFormat(QImage::Format_RGB32);
    };
    constexpr QRgb kOdd = 0x20A040, kEven = 0xC04010; // the first square on odd and even frames
    // Waits until the square in sight is the odd frames' (or the even ones').
    // A square is 16 pixels wide, 8 once the movie is scaled to half its size.
    int squareSide = 16;
    auto showsOdd = [&](bool odd, const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        do {
            const QImage now = shot(name);
            const int shown = PixelsOf(now, odd ? kOdd : kEven);
            if (shown > squareSide * squareSide / 2 && shown <= squareSide * squareSide
                && PixelsOf(now, odd ? kEven : kOdd) == 0)
                return true;
            std::this_thread::sleep_for(200ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    };
    std::optional<stripproject::StripOnScreen> strip;
    std::vector<QPoint> markers;
    const auto found = std::chrono::steady_clock::now() + 60s;
    while ((!strip || markers.size() != 20) && std::chrono::steady_clock::now() < found) {
        const QImage now = shot("frames_0_opened.png");
        strip = stripproject::FindStrip(now);
        markers = FindFrameMarkers(now, QRect());
    }
    ASSERT_TRUE(strip) << "no timeline strip; see frames_0_opened.png";
    ASSERT_EQ(markers.size(), 20u) << "see frames_0_opened.png";
    auto ctrlClick = [&](QPoint p) {
        return xdo::activate(d, main.front())
            && runProcess({ "env", "DISPLAY=" + d, "xdotool", "keydown", "ctrl" }, 20s).ok()
            && xdo::click(d, p)
            && runProcess({ "env", "DISPLAY=" + d, "xdotool", "keyup", "ctrl" }, 20s).ok();
    };
    auto key = [&](const std::string& k) { return xdo::activate(d, main.front()) && xdo::key(d, k); };
    // The position put on frame 5's time; the frame in force there, 5 or 4,
    // is the one switched off.
    const QPoint onFrame5(markers[5].x(), strip->rect.top() + 19);
    auto squareOdd = [&](const std::string& name) -> std::optional<bool> {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        do {
            const QImage now = shot(name);
            const int odd = PixelsOf(now, kOdd), even = PixelsOf(now, kEven);
            if ((odd > 20) != (even > 20))
                return odd > 20;
            std::this_thread::sleep_for(200ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    };
    // Tools > Compress Movie..., its message closed.
    auto compress = [&](const std::string& name) {
        std::optional<xdo::WindowId> message;
        const auto asked = std::chrono::steady_clock::now() + 60s;
        while (!message && std::chrono::steady_clock::now() < asked) {
            key("alt+t");
            std::this_thread::sleep_for(300ms);
            xdo::key(d, "o");
            message = xdo::waitForWindow(d, "^Kelvaro$", 10s);
            if (!message)
                xdo::key(d, "Escape");
        }
        xdo::screenshot(d, out / name);
        return message && xdo::key(d, "Return") && xdo::waitUntilGone(d, *message);
    };

    ASSERT_TRUE(xdo::click(d, onFrame5));
    const std::optional<bool> odd = squareOdd("frames_1_frame5.png");
    ASSERT_TRUE(odd) << "see frames_1_frame5.png";
    const QPoint off = markers[*odd ? 5 : 4]; // the frame in force
    // The frame in force shows (on), or the one before it does (off).
    auto shows = [&](bool on, const std::string& name) { return showsOdd(on == *odd, name); };
    ASSERT_TRUE(ctrlClick(off));
    ASSERT_TRUE(shows(false, "frames_2_off.png")) << "the frame is not off; see frames_2_off.png";
    // The compressed movie shows from its start: the position goes back.
    ASSERT_TRUE(compress("frames_3_compressed.png")) << "see frames_3_compressed.png";
    ASSERT_TRUE(xdo::click(d, onFrame5));
    ASSERT_TRUE(shows(false, "frames_4_off_compressed.png")) << "see frames_4_off_compressed.png";
    ASSERT_TRUE(ctrlClick(off));
    EXPECT_TRUE(shows(true, "frames_5_on_again.png")) << "see frames_5_on_again.png";
    ASSERT_TRUE(key("ctrl+z")); // the Ctrl+click taken back: off
    EXPECT_TRUE(shows(false, "frames_6_show_undone.png")) << "see frames_6_show_undone.png";
    ASSERT_TRUE(key("ctrl+z")); // the first Ctrl+click taken back: on
    EXPECT_TRUE(shows(true, "frames_7_hide_undone.png")) << "see frames_7_hide_undone.png";

    // Off again, then the movie scaled to half its size.
    ASSERT_TRUE(ctrlClick(off));
    ASSERT_TRUE(shows(false, "frames_8_off.png")) << "see frames_8_off.png";
    const std::optional<xdo::WindowId> size
        = PressUntilWindow(d, kelvo->pid(), "ctrl+alt+shift+u", "^Movie Size$");
    ASSERT_TRUE(size);
    ASSERT_TRUE(xdo::activate(d, *size));
    ASSERT_TRUE(xdo::key(d, "ctrl+a"));
    for (const char* digit : { "3", "2", "0" })
        ASSERT_TRUE(xdo::key(d, digit));
    xdo::screenshot(d, out / "frames_9_size.png");
    ASSERT_TRUE(xdo::key(d, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *size, 30s));
    // The warning that the lists go: Yes.
    const std::optional<xdo::WindowId> warning = xdo::waitForWindow(d, "^Kelvaro$", 30s);
    ASSERT_TRUE(warning);
    xdo::screenshot(d, out / "frames_10_warning.png");
    ASSERT_TRUE(xdo::key(d, "alt+y"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *warning, 120s));
    // Scaled, the movie shows from its start: the position goes back.
    squareSide = 8;
    if (const std::optional<xdo::WindowId> scaling = xdo::waitForWindow(d, "^Scaling movie$", 5s)) {
        ASSERT_TRUE(xdo::waitUntilGone(d, *scaling, 300s));
    }
    const auto scaled = std::chrono::steady_clock::now() + 60s;
    bool placed = false;
    while (!placed && std::chrono::steady_clock::now() < scaled)
        placed = xdo::click(d, onFrame5) && shows(false, "frames_11_scaled_off.png");
    ASSERT_TRUE(placed) << "see frames_11_scaled_off.png";
    ASSERT_TRUE(ctrlClick(off));
    EXPECT_TRUE(shows(true, "frames_12_scaled_on.png"))
        << "the frame did not come back; see frames_12_scaled_on.png";

    // Frame 10 dragged 36 pixels later, then Compress: Ctrl+Z puts the
    // frames back where they were, or offers nothing.
    ASSERT_TRUE(xdo::activate(d, main.front()));
    ASSERT_TRUE(xdo::drag(d, markers[10], markers[10] + QPoint(36, 0)));
    std::vector<QPoint> dragged;
    const auto moved = std::chrono::steady_clock::now() + 30s;
    while ((dragged = FindFrameMarkers(shot("frames_13_dragged.png"), QRect())) == markers
        && std::chrono::steady_clock::now() < moved)
        std::this_thread::sleep_for(200ms);
    ASSERT_NE(dragged, markers) << "the frame did not move; see frames_13_dragged.png";
    ASSERT_TRUE(compress("frames_14_compressed.png")) << "see frames_14_compressed.png";
    ASSERT_TRUE(key("ctrl+z"));
    std::vector<QPoint> back;
    const auto undone = std::chrono::steady_clock::now() + 30s;
    while ((back = FindFrameMarkers(shot("frames_15_undone.png"), QRect())) != markers
        && std::chrono::steady_clock::now() < undone)
        std::this_thread::sleep_for(200ms);
    EXPECT_EQ(back, markers) << "Ctrl+Z did not put the frames back; see frames_15_undone.png";

    ASSERT_TRUE(key("alt+F4"));
    const std::optional<xdo::WindowId> save = xdo::waitForWindow(d, "^Kelvaro$", 30s);
    if (save)
        xdo::key(d, "alt+n");
    EXPECT_TRUE(kelvo->process().waitForExit(60s)) << "still running after its window was closed";
}

} // namespace
