// A user's whole recording with Kelvo on a desktop with a window manager:
// File > New by its key, the area drawn on the frozen screen, the rate set,
// the recording started, paused, resumed and stopped with the hotkeys while
// xdotool works in another window; the project then reads back with its
// frames (the pause left out), the clicks and keys in the pointer track and
// the typed text in its pictures, and the frame hands it to the project
// opener. Screenshots stay in the test's output folder.
#include "capture/capture_fakes.h"
#include "core/document/glimpser.h"
#include "core/document/mouse_item.h"
#include "dialogs/capture/area_control.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "platform/global_hotkeys.h"
#include "platform/message_bus.h"
#include "platform/profile.h"
#include "platform/wayland/screen_cast_source.h"
#include "recorded_project.h"
#include "shell/recording/recording_control.h"
#include "shell/recording/screen_picture_area.h"
#include "support/disk_audio.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/window_close.h"
#include "support/gui/xdo.h"
#include "support/program_progress.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/wayland/kwin_fake_input.h"
#include "support/wayland/mutter_remote_desktop.h"
#include "support/wayland/pattern_client.h"
#include "support/wayland/pattern_compare.h"
#include "support/wayland/sway_user.h"
#include "support/wayland/wayland_desktop.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using namespace kvtest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::optional<QPoint> findTool(const QImage& shot, bool areaMode);
struct RecordingDesktop;

class RecordingGui : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = guiOutputFolder();
        std::string why;
        m_display = GuiDisplay::start(m_folder, "1280x800x24", &why);
        ASSERT_TRUE(m_display) << why;
    }

    // The test's X display, or the X server of a Wayland desktop that the
    // test chose (m_x11).
    std::string display() const { return m_x11.empty() ? m_display->name() : m_x11; }

    // A picture of one window as its X server has it (an X server of a
    // Wayland desktop has no picture of the whole screen); null when none.
    QImage windowShot(xdo::WindowId window, const std::string& name)
    {
        const std::filesystem::path file = m_folder / name;
        if (!runProcess({ "import", "-display", display(), "-window", std::to_string(window), file.string() },
                std::chrono::seconds(60))
                 .ok())
            return {};
        return QImage(QString::fromStdString(file.string()));
    }

    bool xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "env", "DISPLAY=" + display(), "xdotool" });
        return runProcess(args, std::chrono::seconds(30)).ok();
    }

    // SDL's sound: the dummy driver, or the disk driver reading `tone`.
    void startKelvo(const std::filesystem::path& tone = {})
    {
        std::map<std::string, std::string> env { { "SDL_AUDIODRIVER", "dummy" } };
        if (!tone.empty())
            env = { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILEIN", tone.string() },
                { "SDL_DISKAUDIOFILE", (m_folder / "played.raw").string() } };
        m_kelvo = GuiProgram::start(display(), { KV_GUI_PROGRAM }, m_folder, env);
        ASSERT_TRUE(m_kelvo) << "cannot start " << KV_GUI_PROGRAM;
    }

    // The main window, once the splash picture over it was clicked away.
    std::optional<xdo::WindowId> mainWindow()
    {
        if (!xdo::waitForWindow(display(), "^Kelvaro", std::chrono::seconds(60)))
            return std::nullopt;
        const auto splashUp = Clock::now() + std::chrono::seconds(10);
        std::vector<xdo::WindowId> shown;
        while (
            (shown = xdo::visibleWindowsOf(display(), m_kelvo->pid())).size() < 2 && Clock::now() < splashUp)
            std::this_thread::sleep_for(milliseconds(50));
        if (shown.size() == 2)
            xdo::click(display(), xdo::geometry(display(), shown.back()).center());
        ProgramProgress progress(m_kelvo->pid(), std::chrono::seconds(30), std::chrono::minutes(3));
        for (;;) {
            shown = xdo::visibleWindowsOf(display(), m_kelvo->pid());
            if (shown.size() == 1)
                return shown.front();
            if (progress.expired())
                return std::nullopt;
            std::this_thread::sleep_for(milliseconds(100));
        }
    }

    // Waits until the window's title matches.
    bool waitForTitle(xdo::WindowId window, const std::string& title)
    {
        // The time counts while Kelvo is idle: a loaded machine only slows it.
        ProgramProgress progress(m_kelvo->pid(), std::chrono::seconds(20), std::chrono::minutes(3));
        while (xdo::title(display(), window) != title) {
            if (progress.expired())
                return false;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return true;
    }

    // Ends Kelvo as a user would: message boxes answered with Esc, then the
    // main window (the large one) closed.
    void closeKelvo()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (m_kelvo->process().running() && Clock::now() < deadline) {
            for (xdo::WindowId w : xdo::visibleWindowsOf(display(), m_kelvo->pid())) {
                // A Wayland desktop keeps the keyboard from its X server's
                // windows: they are asked to close as their close button would.
                if (!m_x11.empty()) {
                    xdo::requestClose(display(), w);
                    continue;
                }
                xdo::activate(display(), w);
                xdo::key(display(), xdo::geometry(display(), w).width() >= 800 ? "alt+F4" : "Escape");
            }
            m_kelvo->process().waitForExit(milliseconds(500));
        }
    }
    std::string kelvoLog() { return FileBytes(m_kelvo->home() / ".local/share/Kelvo/kelvo.log"); }

    // File > New from the main window and the project named: the wizard on
    // its mode page.
    std::optional<xdo::WindowId> newProject(xdo::WindowId main, const std::string& name)
    {
        const auto before = xdo::visibleWindowsOf(display(), m_kelvo->pid());
        for (int attempt = 0; attempt < 2; ++attempt) {
            xdo::activate(display(), main);
            if (attempt > 0) {
                // On a plain X11 desktop the key reaches the active window,
                // however soon after start-up it comes: a user would see it
                // lost.
                if (m_x11.empty())
                    ADD_FAILURE() << "Ctrl+N on the active main window opened nothing; it took a click";
                xdo::click(display(), xdo::geometry(display(), main).center());
            }
            xdo::key(display(), "ctrl+n");
            if (auto wizard
                = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before, std::chrono::seconds(30))) {
                if (!waitForTitle(*wizard, "Create new project")
                    || !xdotool({ "type", "--delay", "30", name }) || !xdo::key(display(), "Return")
                    || !waitForTitle(*wizard, "Choose capture mode"))
                    return std::nullopt;
                return wizard;
            }
        }
        return std::nullopt;
    }

    // On the mode page: Down twice to the whole screen (the last mode,
    // whichever was chosen before), Return to go on and Return to finish;
    // the wizard closes on a full-screen recording armed.
    ::testing::AssertionResult armFullScreen(xdo::WindowId wizard)
    {
        if (!xdo::key(display(), "Down") || !xdo::key(display(), "Down") || !xdo::key(display(), "Return"))
            return ::testing::AssertionFailure() << "the keys did not reach the wizard";
        if (!waitForTitle(wizard, "Capture full screen"))
            return ::testing::AssertionFailure()
                << "Return on the capture-mode page did not go on: " << xdo::title(display(), wizard);
        if (!xdo::key(display(), "Return") || !xdo::waitUntilGone(display(), wizard))
            return ::testing::AssertionFailure() << "Finish did not close the wizard";
        return ::testing::AssertionSuccess();
    }

    // On the area page: the screen frozen with the page's tool, `area`
    // drawn and confirmed with the OK button in its middle. The rectangle
    // drawn, in screen pixels; none when a step failed. shown: called with
    // the tool's window once it is up, before the drag.
    std::optional<kv::Rect> drawArea(
        xdo::WindowId wizard, const QRect& area, const std::function<void(xdo::WindowId)>& shown = {})
    {
        const auto overlay = openAreaTool(wizard);
        if (overlay && shown)
            shown(*overlay);
        if (!overlay)
            return std::nullopt;
        return drawOnTool(*overlay, area);
    }
    // The same on the tool's window, open already.
    std::optional<kv::Rect> drawOnTool(xdo::WindowId overlay, const QRect& area)
    {
        if (!xdo::drag(display(), area.bottomRight() + QPoint(1, 1), area.topLeft()))
            return std::nullopt;
        const kv::Rect drawn { area.left(), area.top(), area.right() + 1, area.bottom() + 1 };
        const kv::Rect ok = kv::AreaControl::OkButtonRect(drawn);
        if (m_x11.empty())
            xdo::steadyScreenshot(display(), QRect(0, 0, 1280, 800), m_folder / "area_drawn.png");
        else
            windowShot(overlay, "area_drawn.png");
        if (!xdo::click(display(), QPoint(ok.left + 32, ok.top + 16))
            || !xdo::waitUntilGone(display(), overlay))
            return std::nullopt;
        return drawn;
    }

    // Clicks the wizard's area tool: the window of Kelvo's that comes then
    // (the tool, or a message). Where none came, m_areaToolStep says how
    // far it got.
    std::optional<xdo::WindowId> openAreaTool(xdo::WindowId wizard)
    {
        const QRect wizardRect = xdo::geometry(display(), wizard);
        std::optional<QPoint> tool;
        m_areaToolStep = "the tool was not found on the wizard's page (wizard_finish.png)";
        if (m_x11.empty()) {
            const QImage page = xdo::steadyScreenshot(display(), wizardRect, m_folder / "wizard_finish.png");
            tool = findTool(page.copy(wizardRect), true);
        } else {
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (
                !(tool = findTool(windowShot(wizard, "wizard_finish.png"), true)) && Clock::now() < deadline)
                std::this_thread::sleep_for(milliseconds(100));
        }
        if (!tool)
            return std::nullopt;
        const auto before = xdo::visibleWindowsOf(display(), m_kelvo->pid());
        std::optional<xdo::WindowId> came;
        auto newWindow
            = [&] { return xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before, milliseconds(0)); };
        // The click is taken when Kelvo's windows step aside for the picture
        // of the screen (or at once a window comes); one that came to
        // nothing is made again. The tool is disabled while it waits, so a
        // second click on it changes nothing.
        for (int click = 0; click < 3 && !came; ++click) {
            m_areaToolStep = "the click on the tool was not taken";
            if (!xdo::click(display(), wizardRect.topLeft() + *tool))
                return std::nullopt;
            const auto taken = Clock::now() + std::chrono::seconds(20);
            bool aside = false;
            while (!(came = newWindow()) && !(aside = !xdo::isViewable(display(), wizard))
                && Clock::now() < taken)
                std::this_thread::sleep_for(milliseconds(100));
            if (came || !aside)
                continue;
            // Aside, Kelvo waits for the desktop's picture, which its own
            // limits end (the portal, its stream's first picture as long as
            // the stream makes progress, sway's pictures of its outputs); it
            // then shows the tool, or puts its windows back with a message.
            // The limit here is only against a hang.
            m_areaToolStep = "the windows stepped aside, and neither the tool nor a message came";
            const auto hang = Clock::now() + std::chrono::minutes(4);
            // Since when the wizard is back (none while it is aside).
            Clock::time_point back = Clock::time_point::max();
            while (!(came = newWindow()) && Clock::now() < hang) {
                if (!xdo::isViewable(display(), wizard))
                    back = Clock::time_point::max();
                else if (back == Clock::time_point::max())
                    back = Clock::now();
                else if (Clock::now() - back > std::chrono::seconds(20)) {
                    m_areaToolStep = "the windows came back without the tool or a message";
                    break;
                }
                std::this_thread::sleep_for(milliseconds(100));
            }
            break;
        }
        return came;
    }
    std::string m_areaToolStep;
    // The area tool over two monitors side by side, where it shows now.
    std::optional<xdo::WindowId> toolOverTwoMonitors()
    {
        for (xdo::WindowId w : xdo::visibleWindowsOf(display(), m_kelvo->pid()))
            if (xdo::geometry(display(), w).width() == 2 * kvtest::WaylandDesktop::kWidth)
                return w;
        return std::nullopt;
    }

    // The window the user works in, at x, y, width and height; it runs
    // until the test ends.
    std::optional<xdo::WindowId> startTarget(const std::vector<std::string>& geometry)
    {
        std::vector<std::string> args { KV_TYPING_TARGET };
        args.insert(args.end(), geometry.begin(), geometry.end());
        m_target = LaunchedProgram::start(
            args, privateDesktopEnvironment(display(), m_folder / "target-home"), m_folder / "target.log");
        if (!m_target)
            return std::nullopt;
        return xdo::waitForWindow(display(), "^Typing target$");
    }

    // Kelvo on a Wayland desktop that also runs XWayland (Kelvo picks Qt's
    // xcb itself): its windows on the desktop's X server, the screen and the
    // hotkeys through the desktop's portal.
    // On a desktop without XWayland Kelvo has no X display and runs natively.
    void startKelvoOn(const kvtest::WaylandDesktop& desktop)
    {
        m_x11 = desktop.x11Display();
        const auto& env = desktop.clientEnvironment();
        std::map<std::string, std::string> kelvoEnv { { "SDL_AUDIODRIVER", "dummy" },
            { "XDG_SESSION_TYPE", "wayland" },
            { "WAYLAND_DISPLAY", env.at("XDG_RUNTIME_DIR") + "/" + env.at("WAYLAND_DISPLAY") },
            { "QT_QPA_PLATFORM", "" }, { "DBUS_SESSION_BUS_ADDRESS", desktop.busAddress() } };
        if (m_x11.empty())
            kelvoEnv["DISPLAY"] = "";
        // The desktop's own theme, as Qt picks it on that desktop: GNOME's
        // has Return press the button with the keyboard focus.
        if (env.count("XDG_CURRENT_DESKTOP") && env.at("XDG_CURRENT_DESKTOP") == "GNOME")
            kelvoEnv["QT_QPA_PLATFORMTHEME"] = "gnome";
        if (env.count("SWAYSOCK"))
            kelvoEnv["SWAYSOCK"] = env.at("SWAYSOCK");
        m_kelvo = GuiProgram::start(display(), { KV_GUI_PROGRAM }, m_folder, kelvoEnv);
        ASSERT_TRUE(m_kelvo);
    }

    // Where a window past the desktop's window manager (override-redirect)
    // is, as its X server has it: the desktop draws such a window above all
    // others and lists it not. An empty rectangle for a managed window.
    QRect unmanagedAt(xdo::WindowId window)
    {
        const ProcessResult info
            = runProcess({ "xwininfo", "-display", display(), "-id", std::to_string(window) });
        if (info.out.find("Override Redirect State: yes") == std::string::npos)
            return {};
        return xdo::geometry(display(), window);
    }

    // Waits until the recording window shows "Recording" (its state in red).
    bool waitUntilRecording(xdo::WindowId control)
    {
        return waitUntilRecording([&] { return windowShot(control, "recording_window.png"); });
    }
    // Whether the recording window's picture shows its state in red, as
    // while it records.
    static bool redIn(const QImage& shot)
    {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qRed(shot.pixel(x, y)) > 0xA0 && qGreen(shot.pixel(x, y)) < 0x40)
                    return true;
        return false;
    }
    // The same, with the window's picture from `picture`.
    static bool waitUntilRecording(const std::function<QImage()>& picture)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!redIn(picture()) && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(100));
        return redIn(picture());
    }

    // The recording window as the desktop shows it, at `at`: small, on the
    // screen and off what is recorded.
    static void expectSmallAndBeside(const QRect& at, const QRect& recorded)
    {
        EXPECT_LE(at.width(), 400);
        EXPECT_LE(at.height(), 200);
        EXPECT_FALSE(at.intersects(recorded))
            << "the recording window is over what is recorded, at " << at.x() << "," << at.y() << " "
            << at.width() << "x" << at.height();
        EXPECT_TRUE(
            QRect(0, 0, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight).contains(at));
    }

    // Whether the desktop's picture of the screen shows the recording
    // window's own picture (its X server's) at `at`, in logical pixels; the
    // picture has `scale` pixels for each.
    void expectShownOnScreen(const QImage& screen, xdo::WindowId control, const QRect& at, double scale = 1)
    {
        const QImage own = windowShot(control, "recording_window.png");
        ASSERT_EQ(own.size(), at.size());
        int same = 0;
        for (int y = 0; y < at.height(); ++y)
            for (int x = 0; x < at.width(); ++x)
                same += (screen.pixel(int((at.left() + x + 0.5) * scale), int((at.top() + y + 0.5) * scale))
                            & 0xFFFFFF)
                    == (own.pixel(x, y) & 0xFFFFFF);
        EXPECT_GT(same, at.width() * at.height() * 9 / 10) << "the screen does not show the recording window";
    }

    // Every frame of the project is one of the pattern window's pictures
    // at `area`: none holds the recording window. On a desktop scaled
    // `scale` times the area, drawn in logical pixels, is recorded in the
    // screen's own. `log` is Kelvo's message log, shown if there is none.
    // onlyStep: where not negative, every frame is that step.
    static void expectOnlyPatternFrames(const std::filesystem::path& project, const kv::Rect& area,
        const std::string& log, double scale = 1, int onlyStep = -1)
    {
        kvtest::widgetTestApp();
        kv::installProjectObjects();
        kv::glimpser loaded;
        ASSERT_TRUE(loaded.load(project));
        const kv::Rect recorded = kv::AreaInScreenPicture(area,
            { { 0, 0, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight },
                { qRound(kvtest::WaylandDesktop::kWidth * scale),
                    qRound(kvtest::WaylandDesktop::kHeight * scale) } });
        EXPECT_EQ(loaded.capture_rect, recorded);
        ASSERT_FALSE(loaded.frames.empty()) << "the recording has no frame\n" << log;
        for (size_t i = 0; i < loaded.frames.size(); ++i) {
            const kv::SurfacePtr picture = kvtest::composedPicture(loaded, loaded.frames[i]->time + 1);
            ASSERT_TRUE(picture);
            ASSERT_EQ(QSize(picture->width(), picture->height()), QSize(recorded.width(), recorded.height()));
            int fewest = INT32_MAX;
            for (int step = 0; step < int(kvtest::patternSteps().size()); ++step)
                if (onlyStep < 0 || step == onlyStep)
                    fewest = std::min(fewest,
                        kvtest::patternDifferences(*picture, step, recorded, kvtest::WaylandDesktop::kWidth,
                            kvtest::WaylandDesktop::kHeight, scale));
            EXPECT_EQ(fewest, 0) << "frame " << i << " is not the program's picture (frame_" << i << ".png)";
            if (fewest != 0)
                kvtest::surfaceImage(*picture, recorded.width(), recorded.height())
                    .save(QString::fromStdString(
                        (guiOutputFolder() / ("frame_" + std::to_string(i) + ".png")).string()));
        }
    }

    // Waits until the area tool's window shows the screen as the pattern
    // window paints its first step (at the desktop's logical size), but
    // where `covered` is (what else the screen showed); the tool's last
    // picture is in area_tool.png.
    void expectToolShowsTheScreen(xdo::WindowId tool, const QRect& covered)
    {
        const QImage want
            = kvtest::patternPicture(0, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight);
        QImage shot;
        int wrong = -1;
        auto differs = [&] {
            shot = windowShot(tool, "area_tool.png");
            if (shot.size() != want.size())
                return true;
            wrong = 0;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    wrong += !covered.contains(x, y)
                        && (shot.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF);
            return wrong != 0;
        };
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (differs() && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(100));
        EXPECT_EQ(shot.size(), want.size()) << "the area tool does not cover the screen";
        EXPECT_EQ(wrong, 0) << "the area tool does not show the screen as it is (area_tool.png)";
    }

    // Waits for the recording's project file.
    bool waitForFile(const std::filesystem::path& file)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(file) && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(100));
        return std::filesystem::exists(file);
    }

    // Records a second with the hotkeys while keys go to `work`, and reads
    // project `name` back into `loaded` once the frame has handed it on.
    void recordASecond(xdo::WindowId work, const std::string& name, kv::glimpser& loaded)
    {
        const std::filesystem::path project = m_kelvo->home() / "Documents" / name / (name + ".kvr");
        ASSERT_TRUE(xdo::activate(display(), work));
        ASSERT_TRUE(xdo::key(display(), "alt+s"));
        ASSERT_TRUE(xdotool({ "type", "--delay", "100", "abcdefgh" }));
        ASSERT_TRUE(xdo::key(display(), "alt+s"));
        ASSERT_TRUE(waitForFile(project));
        // The frame hands the project on: it opens in the frame, or a
        // message over the frame says it could not; the status window of
        // the saving is gone either way.
        const auto settled = Clock::now() + std::chrono::seconds(60);
        int quiet = 0;
        while (quiet < 10 && Clock::now() < settled) {
            bool small = false;
            for (xdo::WindowId w : xdo::visibleWindowsOf(display(), m_kelvo->pid())) {
                if (xdo::geometry(display(), w).width() >= 800)
                    continue;
                small = true;
                if (xdo::title(display(), w) == "Kelvaro") {
                    xdo::activate(display(), w);
                    xdo::key(display(), "Escape");
                }
            }
            quiet = small ? 0 : quiet + 1;
            std::this_thread::sleep_for(milliseconds(100));
        }
        kvtest::widgetTestApp();
        kv::installProjectObjects();
        ASSERT_TRUE(loaded.load(project));
    }

    // The window's outer rectangle: its own with the window manager's frame
    // around it, as the manager reports the frame.
    QRect outerRect(xdo::WindowId window)
    {
        const QRect inner = xdo::geometry(display(), window);
        const std::string extents = xdo::property(display(), window, "_NET_FRAME_EXTENTS");
        int left = 0, right = 0, top = 0, bottom = 0;
        if (const size_t at = extents.find('='); at != std::string::npos)
            std::sscanf(extents.c_str() + at + 1, "%d, %d, %d, %d", &left, &right, &top, &bottom);
        return inner.adjusted(-left, -top, right, bottom);
    }

    // Waits until the window, its frame included, lies whole on the screen;
    // where it lies then into `at`.
    bool waitUntilWholeOnScreen(xdo::WindowId window, QRect& at, const QRect& screen = QRect(0, 0, 1280, 800))
    {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!screen.contains(at = outerRect(window)) && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(100));
        return screen.contains(at);
    }

    // The recording window's check on a Wayland desktop with XWayland
    // (see below).
    void recordBesideTheArea(RecordingDesktop& side);
    // recordBesideTheArea on sway with XWayland, its output of outputMode
    // scaled `scale` times.
    void recordBesideTheAreaOnScaledSway(const std::string& outputMode, double scale);
    // An area drawn on the monitor that sway's portal casts, of two side
    // by side, the cast one on the right or on the left.
    void recordAnAreaOnOneOfTwoMonitors(bool castOnTheRight, bool chosen = false);
    // After a recording of the second of two monitors chosen in the portal's
    // chooser: the first chosen through what Kelvo offers, and recorded (as
    // the project "another"), while the second goes through the steps.
    void chooseTheOtherMonitor(kvtest::WaylandDesktop& desktop, xdo::WindowId main,
        kvtest::PatternClient& second, const std::function<bool(QPoint, const std::string&)>& clickToFocus);
    // Waits until the area tool's window, that covers both monitors, shows
    // the pattern step on the monitor at x = castAt (but where the wizard
    // is) and black over the other; the tool's last picture is in `name`.
    void expectToolShowsOneOfTwo(
        xdo::WindowId tool, xdo::WindowId wizard, int castAt, int step, const std::string& name);
    // Where the recording window is (into `at`), checked small and beside
    // `area`: where the desktop says, for a window it manages; one past the
    // manager (override-redirect, `control` on the desktop's X server) the
    // desktop draws over all windows, where its X server has it.
    // Natively on sway: the user's pointer and keyboard (side.click clicks
    // with it), the pattern program filling the screen, and Kelvo, whose
    // frame shows.
    void startNativelyOnSway(
        RecordingDesktop& side, std::unique_ptr<SwayUser>& user, std::optional<SwayWindow>& main);
    // Natively on sway: File > New by its key from Kelvo's frame (clicked
    // at `frame`), the project `name`, the area mode, and a click on the
    // page's area tool; where the wizard lies.
    void openAreaToolOnSway(
        SwayUser& user, RecordingDesktop& side, QPoint frame, const std::string& name, QRect& wizardRect);
    // Natively on sway: OK on the area `drawn`, then Finish on the wizard
    // (at `wizardRect`): the recording window shows.
    void finishAreaOnSway(
        SwayUser& user, RecordingDesktop& side, const kv::Rect& drawn, const QRect& wizardRect);
    // Natively on sway: the recording window leaves the area and the focus
    // (Kelvo has sway move it, and give the focus back, once it shows),
    // and lies where checkRecordingWindow wants it.
    void expectRecordingWindowBesideOnSway(RecordingDesktop& side, const QRect& area, QRect& at);
    void checkRecordingWindow(
        RecordingDesktop& side, const QRect& area, std::optional<xdo::WindowId> control, QRect& at);
    // The desktop's own picture of the screen, through its portal.
    QImage castScreen(RecordingDesktop& side);
    // Stop brings Kelvo's frame (of project `name`) back at once, with a
    // note while the project is packed, and a desktop that gives the focus
    // on a click only still gives it to a window that shows: the frame ends
    // with the focus, and the recording window never has it.
    void expectTheFrameTakesTheFocus(RecordingDesktop& side, const std::string& name);

    std::filesystem::path m_folder;
    std::unique_ptr<GuiDisplay> m_display;
    std::string m_x11;
    std::unique_ptr<GuiProgram> m_kelvo;
    std::unique_ptr<LaunchedProgram> m_target;
};

// The selection tool by its face: in area mode a square of grey 0x505050,
// in window mode a small window with a blue 0x2050A0 title. The point is
// inside the face.
std::optional<QPoint> findTool(const QImage& shot, bool areaMode)
{
    const QRgb colour = areaMode ? qRgb(0x50, 0x50, 0x50) : qRgb(0x20, 0x50, 0xA0);
    for (int y = 0; y + 8 < shot.height(); ++y)
        for (int x = 0; x + 8 < shot.width(); ++x) {
            if (shot.pixel(x, y) != colour)
                continue;
            bool block = true;
            for (int dy = 0; dy < 3 && block; ++dy)
                for (int dx = 0; dx < 9 && block; ++dx)
                    block = shot.pixel(x + dx, y + dy) == colour;
            if (block)
                return QPoint(x + 8, y + 8);
        }
    return std::nullopt;
}

// The Wayland desktops' tests, in suites of their own: each suite stays
// well inside a test's time limit on a busy machine, and two can run side
// by side.
class RecordingOnSwayGui : public RecordingGui { };
class RecordingOnSwayMonitorsGui : public RecordingGui { };
class RecordingNativelyOnSwayMonitorsGui : public RecordingGui { };
class RecordingOnGnomeKdeGui : public RecordingGui { };
class RecordingOnKdeChooserGui : public RecordingGui { };

TEST_F(RecordingGui, AnAreaRecordedWithTheHotkeysReadsBackWithoutThePause)
{
    // The window the user works in.
    const auto targetWindow = startTarget({ "300", "200", "560", "320" });
    ASSERT_TRUE(targetWindow) << "the typing target did not start";

    // The microphone hears a 1 kHz tone.
    ASSERT_FALSE(makeTone(m_folder / "tone.raw", 22050, 16, 30.0, 1000).empty());
    startKelvo(m_folder / "tone.raw");
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();

    // File > New by its key: the wizard's first page.
    ASSERT_TRUE(xdo::activate(display(), *main));
    const auto before = xdo::visibleWindowsOf(display(), m_kelvo->pid());
    ASSERT_TRUE(xdo::key(display(), "ctrl+n"));
    auto wizard = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before, std::chrono::seconds(10));
    if (!wizard) {
        // Right after the splash picture went, the window manager may still
        // be handing the focus back: a click into the window settles it.
        xdo::screenshot(display(), m_folder / "no_wizard.png");
        ASSERT_TRUE(xdo::click(display(), xdo::geometry(display(), *main).center()));
        ASSERT_TRUE(xdo::key(display(), "ctrl+n"));
        wizard = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before);
    }
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_TRUE(waitForTitle(*wizard, "Create new project"));
    xdo::steadyScreenshot(display(), xdo::geometry(display(), *wizard), m_folder / "wizard_name.png");
    ASSERT_TRUE(xdotool({ "type", "--delay", "30", "demo" }));
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(waitForTitle(*wizard, "Choose capture mode"));
    xdo::steadyScreenshot(display(), xdo::geometry(display(), *wizard), m_folder / "wizard_mode.png");
    // The first mode is chosen; the next one is the area.
    ASSERT_TRUE(xdo::key(display(), "Down"));
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(waitForTitle(*wizard, "Capture from rectangle"));
    EXPECT_TRUE(xdo::waitUntilGone(display(), *main)) << "the main window stays over what is to be chosen";

    // The selection tool freezes the screen, as it is under the wizard; the
    // area is drawn around the working window and confirmed with the OK
    // button in its middle.
    const QRect wizardRect = xdo::geometry(display(), *wizard);
    const QRect work = xdo::geometry(display(), *targetWindow);
    const QImage wizardShown
        = xdo::steadyScreenshot(display(), wizardRect, m_folder / "wizard_area_page.png");
    const std::optional<kv::Rect> drawnArea
        = drawArea(*wizard, work.adjusted(-4, -4, 4, 4), [&](xdo::WindowId) {
              const QImage frozen = xdo::steadyScreenshot(display(), wizardRect, m_folder / "area_tool.png");
              int same = 0;
              for (int y = wizardRect.top(); y <= wizardRect.bottom(); ++y)
                  for (int x = wizardRect.left(); x <= wizardRect.right(); ++x)
                      same += frozen.pixel(x, y) == wizardShown.pixel(x, y);
              EXPECT_LT(same, wizardRect.width() * wizardRect.height() / 5)
                  << "the area tool's picture of the screen shows the wizard (area_tool.png)";
          });
    ASSERT_TRUE(drawnArea) << "the area could not be drawn";
    const kv::Rect drawn = *drawnArea;

    // From the tool, the third control is "Record sound" (Space checks it);
    // three further on is the rate slider, which End puts at 10 a second.
    ASSERT_TRUE(xdo::activate(display(), *wizard));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(xdo::key(display(), "Tab"));
    ASSERT_TRUE(xdo::key(display(), "space"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(xdo::key(display(), "Tab"));
    ASSERT_TRUE(xdo::key(display(), "End"));
    const QImage finish = xdo::steadyScreenshot(display(), wizardRect, m_folder / "wizard_ready.png");
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";
    // Openbox on Xvfb has no tray: the recording window shows the state.
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";

    // The recording: start, work, pause 2 s, resume, stop, all by hotkey.
    // The working window flickers while keys come and a little after, so
    // that every frame up to the stop holds a change. The user works once
    // the window shows that the recording runs: what comes before is not
    // the recording's.
    ASSERT_TRUE(xdo::activate(display(), *targetWindow));
    const auto started = Clock::now();
    ASSERT_TRUE(xdo::key(display(), "alt+s"));
    ASSERT_TRUE(waitUntilRecording(*control)) << "Alt+S did not start the recording";
    ASSERT_TRUE(xdotool(
        { "mousemove", "--sync", std::to_string(work.left() + 100), std::to_string(work.top() + 100) }));
    ASSERT_TRUE(xdotool(
        { "mousemove", "--sync", std::to_string(work.left() + 300), std::to_string(work.top() + 150) }));
    ASSERT_TRUE(xdotool({ "click", "1" }));
    ASSERT_TRUE(xdotool({ "type", "--delay", "80", "hello kelvo" }));
    const QImage typed = xdo::steadyScreenshot(display(), work, m_folder / "typed.png");
    ASSERT_FALSE(typed.isNull());
    const auto typedAt = Clock::now();
    ASSERT_TRUE(xdo::key(display(), "alt+p"));
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the user's pause
    const auto resuming = Clock::now();
    ASSERT_TRUE(xdo::key(display(), "alt+p"));
    // Typing goes on up to the stop, so that frames keep coming, and for
    // longer than before the pause, so that the sound after the resume
    // shows in the narration's length.
    ASSERT_TRUE(xdotool(
        { "mousemove", "--sync", std::to_string(work.left() + 200), std::to_string(work.top() + 60) }));
    ASSERT_TRUE(xdotool({ "type", "--delay", "80", " and on and on and on and on and on" }));
    const auto stopping = Clock::now();
    ASSERT_TRUE(xdo::key(display(), "alt+s"));

    // The recording is saved and the frame tries to open it: a new window
    // of Kelvo (the project, or the message of a project that did not open).
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "demo" / "demo.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    const auto opened = xdo::waitForWindow(display(), "^Kelvaro|demo", std::chrono::seconds(60));
    ASSERT_TRUE(opened);
    xdo::steadyScreenshot(display(), QRect(0, 0, 1280, 800), m_folder / "after_recording.png");
    closeKelvo();
    ASSERT_FALSE(m_kelvo->process().running());
    const std::string log = kelvoLog();
    EXPECT_NE(log.find("opening " + project.string()), std::string::npos) << log;
    const std::string profile = FileBytes(m_kelvo->home() / ".config/MORVANE/Kelvo.ini");
    EXPECT_NE(profile.find("capture_rate=10"), std::string::npos) << profile;
    // The narration: a sound file of the project that holds the tone.
    const kvtest::SoxStat stat = kvtest::soxStat(project.parent_path() / "demo.wav");
    EXPECT_NEAR(stat.roughFrequency, 1000, 30);

    kvtest::widgetTestApp();
    kv::installProjectObjects();
    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(project));
    EXPECT_EQ(loaded.capture_rect, drawn);
    // The narration is the project's sound object.
    kv::ProjectObjects* objects = kv::projectObjectsOf(loaded);
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->Shapes().objects.size(), 1u);
    const auto* sound = dynamic_cast<const kv::SSoundA*>(objects->Shapes().objects.front().get());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->fileName, "demo.wav");
    ASSERT_GE(loaded.frames.size(), 3u);
    // Frame times skip the pause. The program reports the moments it acted
    // on the hotkeys, on the clock its frame times come from (the system's
    // monotonic milliseconds, which this test reads too); each lies after
    // the test sent its key. The first frame comes before any pause, so its
    // time is such a moment as well.
    auto tickOf = [](Clock::time_point t) {
        return uint32_t(std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count());
    };
    auto reported = [&](const std::string& what) -> uint32_t {
        const std::regex pattern("recording: " + what + " at tick ([0-9]+)");
        std::smatch match;
        EXPECT_TRUE(std::regex_search(log, match, pattern)) << what << " not reported\n" << log;
        return match.empty() ? 0 : uint32_t(std::stoul(match[1]));
    };
    const uint32_t startTick = reported("started"), pauseTick = reported("paused"),
                   resumeTick = reported("resumed"), stopTick = reported("stopped");
    EXPECT_GE(int32_t(startTick - tickOf(started)), 0);
    EXPECT_GE(int32_t(pauseTick - tickOf(typedAt)), 0);
    EXPECT_GE(int32_t(resumeTick - tickOf(resuming)), 0);
    EXPECT_GE(int32_t(stopTick - tickOf(stopping)), 0);
    // SDL's disk driver hands the tone over a block at a time and sleeps a
    // block's time (cut to the millisecond) before each, so it never runs
    // more than 1 % ahead of the clock, but under load falls behind it. The
    // narration is therefore longer than the time before the pause could
    // give, and shorter than the recording with the pause in it.
    const double beforePause = (pauseTick - startTick) / 1000.0;
    const double recorded = (stopTick - startTick) / 1000.0;
    const double paused = (resumeTick - pauseTick) / 1000.0;
    std::printf("narration %.3f s; %.3f s before the pause, %.3f s recorded, %.3f s paused\n",
        stat.lengthSeconds, beforePause, recorded, paused);
    EXPECT_GT(stat.lengthSeconds, beforePause * 1.02 + 0.05) << "no sound after the resume";
    EXPECT_LT(stat.lengthSeconds, recorded - paused / 2) << "the pause is in the narration";
    // Frame times are kept in the project to the 100 ms below them, and at
    // 10 a second a frame is taken every 101 ms, so each end of the span is
    // checked against the program's moment with those two steps allowed
    // for. The first frame is taken at the start; the working window
    // flickers up to the stop, so the last frame is the last one taken
    // before the stop, its time less the program's pause.
    constexpr int32_t kStoredStep = 100, kFrameStep = 101;
    const uint32_t first = loaded.frames.front()->time;
    const uint32_t last = loaded.frames.back()->time;
    const uint32_t pause = resumeTick - pauseTick;
    const int32_t afterStart = int32_t(first - startTick);
    const int32_t beforeStop = int32_t(stopTick - pause - last);
    std::printf("recording span: frames %u ms, worked %u ms; first frame %d ms after the start, last %d ms "
                "before the stop\n",
        last - first, stopTick - startTick - pause, afterStart, beforeStop);
    EXPECT_GT(afterStart, -kStoredStep);
    EXPECT_LT(afterStart, 500) << "the first frame comes late";
    EXPECT_GE(beforeStop, 0) << "a frame after the stop";
    EXPECT_LT(beforeStop, kStoredStep + 2 * kFrameStep)
        << "the last frames are missing or the pause is not skipped";
    // Clicks and keys are in the pointer track.
    bool click = false, key = false;
    for (const kv::mouse_item& sample : loaded.track.samples) {
        click = click || sample.kind == kv::SAMPLE_CLICK || sample.kind == kv::SAMPLE_RELEASE_CLIENT
            || sample.kind == kv::SAMPLE_RELEASE_FRAME;
        key = key || sample.kind == kv::SAMPLE_KEY;
    }
    EXPECT_TRUE(click) << "no click in the pointer track";
    EXPECT_TRUE(key) << "no key in the pointer track";
    // The picture after the typing shows the typed text as the screen did.
    // The screen stood still from the screenshot until the pause, and frames
    // after the pause take the times right after it: compose a little before.
    const uint32_t t = pauseTick - 150;
    const kv::SurfacePtr picture = kvtest::composedPicture(loaded, t);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), drawn.width());
    ASSERT_EQ(picture->height(), drawn.height());
    QImage recordedPicture(drawn.width(), drawn.height(), QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const uint8_t* p = picture->row(y) + x * picture->bytesPerPixel();
            recordedPicture.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    recordedPicture.save(QString::fromStdString((m_folder / "recorded_after_typing.png").string()));
    int same = 0, inked = 0;
    for (int y = 4; y < drawn.height() - 4; ++y)
        for (int x = 4; x < drawn.width() - 4; ++x) {
            const uint8_t* p = picture->row(y) + x * picture->bytesPerPixel();
            const QRgb want = typed.pixel(drawn.left + x, drawn.top + y);
            same += std::abs(p[2] - qRed(want)) < 24 && std::abs(p[1] - qGreen(want)) < 24
                && std::abs(p[0] - qBlue(want)) < 24;
            inked += qGray(want) < 100;
        }
    const int total = (drawn.width() - 8) * (drawn.height() - 8);
    EXPECT_GT(inked, 200) << "no text on the screen to compare";
    EXPECT_GT(same, total * 98 / 100) << "the recorded picture differs from the screen";
    (void)finish;
}

// Another program already holds the start/stop combination: the frame says
// so when it takes its hotkeys.
TEST_F(RecordingGui, AHotkeyHeldByAnotherProgramIsReported)
{
    kvtest::widgetTestApp();
    const kv::WindowId sink = kv::RegisterWindow([](const kv::Message&) {});
    auto other = kv::GlobalHotkeys::open(display(), sink, 0x312);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->Register(1, 2, 'S'), 0);

    startKelvo();
    // The message box comes over the frame once the event loop runs.
    std::optional<xdo::WindowId> box;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!box && Clock::now() < deadline) {
        for (xdo::WindowId w : xdo::visibleWindowsOf(display(), m_kelvo->pid())) {
            const QRect r = xdo::geometry(display(), w);
            if (xdo::title(display(), w) == "Kelvaro" && r.width() < 800 && r.height() < 300)
                box = w;
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_TRUE(box) << "no message about the refused hotkey";
    const QImage shot
        = xdo::steadyScreenshot(display(), xdo::geometry(display(), *box), m_folder / "hotkey_refused.png");
    EXPECT_GT(darkPixels(shot, xdo::geometry(display(), *box)), 100) << "the message shows no text";
    closeKelvo();
    EXPECT_NE(kelvoLog().find("hotkey Alt+S refused (10)"), std::string::npos) << kelvoLog();
    other.reset();
    kv::UnregisterWindow(sink);
}

// Openbox on Xvfb has no tray: the recording gets a window of its own, out
// of the recorded area, and its buttons alone start, pause, resume and stop
// the recording.
TEST_F(RecordingGui, WithoutATrayTheRecordingWindowsButtonsDriveTheRecording)
{
    const auto targetWindow = startTarget({ "300", "200", "560", "320" });
    ASSERT_TRUE(targetWindow) << "the typing target did not start";
    startKelvo();
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    EXPECT_FALSE(xdo::waitForWindow(display(), "^Kelvaro recording$", milliseconds(0)))
        << "the recording window shows with nothing armed";

    // File > New, an area around the working window.
    const auto wizard = newProject(*main, "bybuttons");
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_TRUE(xdo::key(display(), "Down"));
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(waitForTitle(*wizard, "Capture from rectangle"));
    const QRect area = xdo::geometry(display(), *targetWindow).adjusted(-4, -4, 4, 4);
    const std::optional<kv::Rect> drawn = drawArea(*wizard, area);
    ASSERT_TRUE(drawn) << "the area could not be drawn";
    ASSERT_TRUE(xdo::activate(display(), *wizard));
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";

    // The window shows beside the area, not over it.
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";
    const QRect at = xdo::geometry(display(), *control);
    EXPECT_FALSE(at.intersects(area)) << "the recording window lies in the recorded area";
    EXPECT_LT(at.width(), 500);
    EXPECT_LT(at.height(), 200);
    const QImage armed = xdo::steadyScreenshot(display(), at, m_folder / "window_armed.png");
    EXPECT_GT(darkPixels(armed, at), 100) << "the window shows no text";

    // Its buttons: the bottom row holds the time and the three buttons, a
    // quarter of the width each.
    auto button
        = [&](int index) { return QPoint(at.left() + at.width() * (2 * index + 3) / 8, at.bottom() - 14); };
    // The phase shows in the window: "Recording" is written in red.
    auto recordingShown = [&](bool shown, const char* shot) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        for (;;) {
            const QImage screen = xdo::screenshot(display(), m_folder / shot);
            int red = 0;
            for (int y = at.top(); y <= at.bottom() && !screen.isNull(); ++y)
                for (int x = at.left(); x <= at.right(); ++x) {
                    const QRgb p = screen.pixel(x, y);
                    red += qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
                }
            if ((red > 20) == shown)
                return true;
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(100));
        }
    };
    auto typeInTarget = [&](const std::string& text) {
        ASSERT_TRUE(xdo::activate(display(), *targetWindow));
        ASSERT_TRUE(xdotool({ "type", "--delay", "80", text }));
    };
    ASSERT_TRUE(xdo::click(display(), button(0)));
    ASSERT_TRUE(recordingShown(true, "window_recording.png")) << "Start did not start";
    typeInTarget("by the buttons");
    ASSERT_TRUE(xdo::click(display(), button(1)));
    ASSERT_TRUE(recordingShown(false, "window_paused.png")) << "Pause did not pause";
    ASSERT_TRUE(xdo::click(display(), button(1)));
    ASSERT_TRUE(recordingShown(true, "window_resumed.png")) << "Resume did not resume";
    typeInTarget(" and on");
    ASSERT_TRUE(xdo::click(display(), button(2)));
    EXPECT_TRUE(xdo::waitUntilGone(display(), *control)) << "the recording window stays after the stop";

    const std::filesystem::path project = m_kelvo->home() / "Documents" / "bybuttons" / "bybuttons.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    ASSERT_TRUE(xdo::waitForWindow(display(), "^Kelvaro|bybuttons", std::chrono::seconds(60)));
    closeKelvo();
    // The recording went through its phases in order, and was opened.
    const std::string log = kelvoLog();
    size_t from = 0;
    for (const char* step : { "recording window: shown", "recording: started", "recording: paused",
             "recording: resumed", "recording: stopped", "recording window: hidden", "opening " }) {
        from = log.find(step, from);
        ASSERT_NE(from, std::string::npos) << step << " missing or out of order\n" << log;
    }
    EXPECT_NE(log.find("opening " + project.string()), std::string::npos) << log;
    // The recording, closed without a save, is in the recent list the
    // program kept.
    kv::Profile kept(m_kelvo->home() / ".config/MORVANE/Kelvo.ini");
    EXPECT_EQ(kept.GetProfileInt("application", "recent_num", 0), 1);
    EXPECT_EQ(kept.GetProfileString("application", "recent_file_0", ""), project.string());

    kvtest::widgetTestApp();
    kv::installProjectObjects();
    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(project));
    EXPECT_EQ(loaded.capture_rect, *drawn);
    ASSERT_GE(loaded.frames.size(), 2u);
    bool key = false;
    for (const kv::mouse_item& sample : loaded.track.samples)
        key = key || sample.kind == kv::SAMPLE_KEY;
    EXPECT_TRUE(key) << "no key in the pointer track";
}

// A Wayland desktop whose portal shares the screen but has no global
// shortcuts (the headless test desktop's portal is one): the wizard says the
// hotkeys are not available and finishes without a hotkey message, the
// recording window names no hotkey, and its Stop gives the armed recording up
// and brings the main window back. Kelvo's windows stay on the test display.
TEST_F(RecordingGui, WithoutTheDesktopsShortcutsNoHotkeyIsClaimed)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop = kvtest::WaylandDesktop::start(desktopFolder.path(), KV_SHM_CAST_PRELOAD, &why);
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    m_kelvo = GuiProgram::start(display(), { KV_GUI_PROGRAM }, m_folder,
        { { "SDL_AUDIODRIVER", "dummy" }, { "XDG_SESSION_TYPE", "wayland" },
            { "DBUS_SESSION_BUS_ADDRESS", desktop->busAddress() } });
    ASSERT_TRUE(m_kelvo);
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    const auto wizard = newProject(*main, "nokeys");
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_TRUE(xdo::key(display(), "Down"));
    ASSERT_TRUE(xdo::key(display(), "Down"));
    // Next waits for the portal's answer of what it can record.
    ASSERT_EQ(xdo::keyUntilTitleChanges(display(), *wizard, "Return", "Choose capture mode"),
        "Capture full screen");
    xdo::steadyScreenshot(display(), xdo::geometry(display(), *wizard), m_folder / "wizard_no_hotkeys.png");
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";

    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";
    const QRect at = xdo::geometry(display(), *control);
    xdo::steadyScreenshot(display(), at, m_folder / "window_no_hotkeys.png");
    for (xdo::WindowId w : xdo::visibleWindowsOf(display(), m_kelvo->pid()))
        EXPECT_EQ(w, *control) << "another window (a message?) shows: " << xdo::title(display(), w);
    // The strip of a full-screen recording: the time and three buttons.
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 7 / 8, at.bottom() - 14)));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *control)) << "Stop did not give the recording up";
    ASSERT_TRUE(xdo::waitForWindow(display(), "^Kelvaro$")) << "the main window did not come back as it was";
    // Tools > Options says the same where the hotkeys are set.
    ASSERT_TRUE(xdo::activate(display(), *main));
    ASSERT_TRUE(xdo::key(display(), "alt+t"));
    ASSERT_TRUE(xdo::key(display(), "Return"));
    const auto options = xdo::waitForWindow(display(), "Kelvaro Options$");
    ASSERT_TRUE(options) << "no Options sheet";
    xdo::steadyScreenshot(display(), xdo::geometry(display(), *options), m_folder / "options_no_hotkeys.png");
    ASSERT_TRUE(xdo::key(display(), "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *options));
    closeKelvo();
    const std::string log = kelvoLog();
    EXPECT_NE(log.find("the recording hotkeys are not available: the desktop portal has no global shortcuts"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("recording: started"), std::string::npos) << log;
}

// Window mode records the window the tool was dropped on: dropped on the
// window manager's title bar of a program's window, that window; on a child
// window of it, the child. Full-screen mode records the whole screen. With
// another program's window on the screen, the main window lies whole on the
// screen at the start and after each recording.
TEST_F(RecordingGui, WindowAndFullScreenModesRecordTheirRectangles)
{
    const auto targetWindow = startTarget({ "880", "480", "360", "260", "--child" });
    ASSERT_TRUE(targetWindow) << "the typing target did not start";
    // Another program's window in the top-left corner, where the window
    // manager would place the main window.
    const auto bystander = LaunchedProgram::start({ KV_TYPING_TARGET, "50", "30", "300", "150" },
        privateDesktopEnvironment(display(), m_folder / "bystander-home"), m_folder / "bystander.log");
    ASSERT_TRUE(bystander);
    ASSERT_TRUE(xdo::waitForNewWindowOf(display(), bystander->pid(), {}, std::chrono::seconds(60)))
        << "the other program's window did not show";
    startKelvo();
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    QRect mainAt;
    EXPECT_TRUE(waitUntilWholeOnScreen(*main, mainAt))
        << "the main window starts off the screen, at " << mainAt.x() << "," << mainAt.y() << " "
        << mainAt.width() << "x" << mainAt.height();

    // Window mode: the tool is dragged from the page onto the working window.
    const QRect work = xdo::geometry(display(), *targetWindow);
    const QRect framed = outerRect(*targetWindow);
    ASSERT_LT(framed.top(), work.top()) << "the window manager gave the window no title bar";
    const struct {
        const char* name;
        QPoint dropAt;
        QRect recorded;
    } drops[] = {
        { "win", work.center(), work },
        { "title", QPoint(work.center().x(), (framed.top() + work.top()) / 2), work },
        { "child", work.topLeft() + QPoint(80, 50), QRect(work.topLeft() + QPoint(20, 20), QSize(120, 60)) },
    };
    std::optional<xdo::WindowId> wizard;
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        wizard = newProject(*main, drop.name);
        ASSERT_TRUE(wizard);
        ASSERT_TRUE(xdo::key(display(), "Return")); // the window mode is the first
        ASSERT_TRUE(waitForTitle(*wizard, "Capture from window"));
        const QRect wizardRect = xdo::geometry(display(), *wizard);
        const QImage page = xdo::steadyScreenshot(display(), wizardRect, m_folder / "window_mode.png");
        const std::optional<QPoint> tool = findTool(page.copy(wizardRect), false);
        ASSERT_TRUE(tool) << "no selection tool on the page";
        ASSERT_TRUE(xdo::drag(display(), wizardRect.topLeft() + *tool, drop.dropAt));
        xdo::steadyScreenshot(
            display(), wizardRect, m_folder / (std::string("window_picked_") + drop.name + ".png"));
        ASSERT_TRUE(xdo::activate(display(), *wizard));
        ASSERT_TRUE(xdo::key(display(), "Return"));
        ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";
        // Without a tray the recording has a window of its own, beside the
        // recorded window.
        const QRect& r = drop.recorded;
        const auto beside = xdo::waitForWindow(display(), "^Kelvaro recording$");
        ASSERT_TRUE(beside) << "no recording window";
        EXPECT_FALSE(xdo::geometry(display(), *beside).intersects(r)) << "the recording window is recorded";
        kv::glimpser windowProject;
        recordASecond(*targetWindow, drop.name, windowProject);
        EXPECT_EQ(
            windowProject.capture_rect, (kv::Rect { r.left(), r.top(), r.right() + 1, r.bottom() + 1 }));
        EXPECT_TRUE(waitUntilWholeOnScreen(*main, mainAt))
            << "the main window comes back off the screen, at " << mainAt.x() << "," << mainAt.y() << " "
            << mainAt.width() << "x" << mainAt.height();
    }

    // Full screen: two modes further down, nothing to select.
    wizard = newProject(*main, "full");
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(armFullScreen(*wizard));
    // Nothing is left beside a full screen: the recording window is a strip
    // in the bottom-right corner.
    const auto strip = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(strip) << "no recording window";
    const QRect stripAt = xdo::geometry(display(), *strip);
    const QImage stripShot = xdo::steadyScreenshot(display(), stripAt, m_folder / "full_screen_strip.png");
    EXPECT_GT(darkPixels(stripShot, stripAt), 50) << "the strip shows no text";
    EXPECT_LT(stripAt.height(), 50);
    EXPECT_GT(stripAt.left(), 1280 / 2);
    EXPECT_GT(stripAt.top(), 800 / 2);
    kv::glimpser screenProject;
    recordASecond(*targetWindow, "full", screenProject);
    EXPECT_EQ(screenProject.capture_rect, (kv::Rect { 0, 0, 1280, 800 }));
    EXPECT_TRUE(waitUntilWholeOnScreen(*main, mainAt))
        << "the main window comes back off the screen, at " << mainAt.x() << "," << mainAt.y() << " "
        << mainAt.width() << "x" << mainAt.height();
    closeKelvo();
}

// On a screen smaller than the main window the window is made to fit it,
// whole, at the start and when it comes back from a recording given up.
TEST_F(RecordingGui, OnAScreenSmallerThanTheMainWindowItLiesWholeOnTheScreen)
{
    m_display.reset();
    std::string why;
    m_display = GuiDisplay::start(m_folder, "1024x600x24", &why);
    ASSERT_TRUE(m_display) << why;
    const QRect screen(0, 0, 1024, 600);
    startKelvo();
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    QRect at;
    EXPECT_TRUE(waitUntilWholeOnScreen(*main, at, screen))
        << "the main window starts off the screen, at " << at.x() << "," << at.y() << " " << at.width() << "x"
        << at.height();

    // A full-screen recording armed and given up with Stop.
    const auto wizard = newProject(*main, "small");
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(armFullScreen(*wizard));
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";
    const QRect strip = xdo::geometry(display(), *control);
    ASSERT_TRUE(xdo::click(display(), QPoint(strip.left() + strip.width() * 7 / 8, strip.bottom() - 14)));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *control)) << "Stop did not give the recording up";
    EXPECT_TRUE(waitUntilWholeOnScreen(*main, at, screen))
        << "the main window comes back off the screen, at " << at.x() << "," << at.y() << " " << at.width()
        << "x" << at.height();
    xdo::screenshot(display(), m_folder / "small_screen_after.png");
    closeKelvo();
}

// A Wayland desktop for the recording window's check, and what only that
// desktop tells.
struct RecordingDesktop {
    // folder: the pattern client's. token: the portal's restore token for
    // the screen, where the desktop asks without one; it goes into Kelvo's
    // profile.
    RecordingDesktop(kvtest::WaylandDesktop& desktop, std::filesystem::path folder, std::string token = {})
        : desktop(desktop)
        , folder(std::move(folder))
        , token(std::move(token))
    {
    }
    kvtest::WaylandDesktop& desktop;
    std::filesystem::path folder;
    std::string token;
    // The desktop's screen pixels per logical pixel.
    double scale = 1;
    // Whether the desktop's portal offers windows to share.
    bool sharesWindows = false;
    // Whether the desktop gives the focus on a click only.
    bool focusOnClickOnly = false;
    // A click of the desktop's own pointer at (x, y); false when refused.
    std::function<bool(int, int)> click;
    // Why the desktop last refused a click, where it says.
    std::string clickRefused;
    // Whether the window of that title has the focus now.
    std::function<bool(const std::string&)> hasFocus;
    // Whether the desktop manages a window of that title; empty where it
    // does not say.
    std::function<bool(const std::string&)> manages;
    // The recording window's rectangle where the desktop manages it (with
    // checks of its own); none when it does not.
    std::function<std::optional<QRect>()> managedRecordingWindow;
    // The recorded program, once it runs.
    std::unique_ptr<kvtest::PatternClient> program;
};

// Kelvo's windows go through XWayland (Kelvo picks Qt's xcb itself) while
// the screen comes through the portal. The area tool shows the screen as it
// is. The recording window of an area is small, beside the area and on
// screen, over the recorded program (a native Wayland window that fills the
// screen); it takes no focus when it shows nor when its buttons are
// clicked; it stays above the program after the program is clicked (the
// desktop's own picture of the screen shows it); and every frame of the
// recording is the program's picture at the area, without the window.

// On sway, sway tells where the windows are and which has the focus; the
// recorded program is tiled over the whole screen, and a recording window
// that sway manages must float.
RecordingDesktop swayDesktop(kvtest::WaylandDesktop& desktop, const std::filesystem::path& folder)
{
    RecordingDesktop sway { desktop, folder };
    sway.focusOnClickOnly = true;
    sway.click = [&desktop](int x, int y) { return desktop.click(x, y); };
    sway.hasFocus = [&desktop](const std::string& title) {
        const auto windows = swayWindows(desktop);
        return windows.count(title) && windows.at(title).focused;
    };
    sway.manages = [&desktop](const std::string& title) { return swayWindows(desktop).count(title) > 0; };
    // A window that sway manages must float (sway draws floating windows
    // over the tiled program) without the focus; one past the manager
    // (override-redirect) sway draws over all windows where its X server
    // has it, and lists it not.
    sway.managedRecordingWindow = [&desktop]() -> std::optional<QRect> {
        const auto windows = swayWindows(desktop);
        EXPECT_TRUE(windows.count("Pattern window")) << desktop.swaymsg({ "-t", "get_tree" });
        EXPECT_FALSE(windows.count("Pattern window") && windows.at("Pattern window").floating);
        if (!windows.count("Kelvaro recording"))
            return std::nullopt;
        const SwayWindow& recording = windows.at("Kelvaro recording");
        EXPECT_TRUE(recording.floating) << "sway tiles the recording window";
        EXPECT_FALSE(recording.focused) << "the recording window took the focus";
        return recording.rect;
    };
    return sway;
}

TEST_F(RecordingOnSwayGui, OnSwayWithXWaylandTheRecordingWindowFloatsBesideTheArea)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop
        = kvtest::WaylandDesktop::start(desktopFolder.path(), KV_SHM_CAST_PRELOAD, &why, "1280x720", true);
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    RecordingDesktop sway = swayDesktop(*desktop, desktopFolder.path());
    recordBesideTheArea(sway);
}

// A desktop scaled twice: its screen cast has twice the pixels of its
// logical screen each way, while XWayland, and so Kelvo's windows, see the
// logical screen. The area tool shows the whole screen, and the area drawn
// is recorded in the cast's pixels: the program's own picture there.
TEST_F(RecordingOnSwayGui, OnSwayScaledTwiceTheAreaDrawnIsRecordedInTheScreensPixels)
{
    recordBesideTheAreaOnScaledSway("2560x1440", 2);
}

// A desktop scaled one and a half times: the area drawn in logical pixels
// is recorded in the cast's pixels, which the program drew at twice the
// scale and the desktop shrank; the edges of its rectangles lie on whole
// pixels of the screen.
TEST_F(RecordingOnSwayGui, OnSwayScaledByOneAndAHalfTheAreaDrawnIsRecordedInTheScreensPixels)
{
    recordBesideTheAreaOnScaledSway("1920x1080", 1.5);
}

void RecordingGui::recordBesideTheAreaOnScaledSway(const std::string& outputMode, double scale)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop = kvtest::WaylandDesktop::start(
        desktopFolder.path(), KV_SHM_CAST_PRELOAD, &why, outputMode, true, scale);
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    RecordingDesktop sway = swayDesktop(*desktop, desktopFolder.path());
    sway.scale = scale;
    recordBesideTheArea(sway);
}

// Two monitors side by side, one program filling each; sway's portal shares
// one of them without asking, as its configuration names it. The area tool
// covers both: it shows the shared monitor's picture where that monitor
// lies, unstretched, and nothing of the other. An area drawn on the shared
// monitor is recorded exactly where it lies on it. (sway's portal tells of
// the monitor it shares no more than a place at the desktop's corner and its
// size in its own pixels: sway tells where it lies.)
TEST_F(RecordingOnSwayMonitorsGui, OnSwayWithTwoMonitorsAnAreaOnTheCastOneIsRecordedWhereItLies)
{
    recordAnAreaOnOneOfTwoMonitors(false);
}

// The same with the second monitor shared, on the right: first an area
// drawn on the left one, outside what the desktop shares, is refused with
// one plain message, the wizard staying and no project folder made.
TEST_F(RecordingOnSwayMonitorsGui, OnSwayWithTwoMonitorsAnAreaOnTheSecondIsRecordedAndOneOffItRefused)
{
    recordAnAreaOnOneOfTwoMonitors(true);
}

// The same where the portal asks its chooser (as it usually does), and the
// user picks the second monitor, while the portal's configuration names the
// first (with the chooser it goes unused): the two are alike in size, and
// only their pictures tell which one is shared. The portal keeps that
// choice and shares the second monitor again without asking; the user
// draws an area on the first, which Finish refuses, and there chooses
// another screen: the portal asks again, the area tool shows the first
// monitor, and the area drawn there is recorded from it.
TEST_F(RecordingOnSwayMonitorsGui, OnSwayWithTwoMonitorsAlikeTheOneChosenIsRecordedAndAnotherCanBeChosenAfter)
{
    recordAnAreaOnOneOfTwoMonitors(true, true);
}

void RecordingGui::expectToolShowsOneOfTwo(
    xdo::WindowId tool, xdo::WindowId wizard, int castAt, int step, const std::string& name)
{
    constexpr int kWidth = kvtest::WaylandDesktop::kWidth, kHeight = kvtest::WaylandDesktop::kHeight;
    const QRect wizardAt = xdo::geometry(display(), wizard).adjusted(-64, -64, 64, 64);
    const QImage want = kvtest::patternPicture(step, kWidth, kHeight);
    QImage shot;
    int wrong = -1;
    auto differs = [&] {
        shot = windowShot(tool, name);
        if (shot.size() != QSize(2 * kWidth, kHeight))
            return true;
        wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < 2 * kWidth; ++x) {
                const bool onCast = x >= castAt && x < castAt + kWidth;
                if (onCast && wizardAt.contains(x, y))
                    continue;
                const QRgb expected = onCast ? want.pixel(x - castAt, y) : qRgb(0, 0, 0);
                wrong += (shot.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF);
            }
        return wrong != 0;
    };
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (differs() && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(shot.size(), QSize(2 * kWidth, kHeight)) << "the area tool does not cover both monitors";
    EXPECT_EQ(wrong, 0) << "the area tool does not show the shared monitor where it lies (" << name << ")";
}

void RecordingGui::recordAnAreaOnOneOfTwoMonitors(bool castOnTheRight, bool chosen)
{
    constexpr int kWidth = kvtest::WaylandDesktop::kWidth, kHeight = kvtest::WaylandDesktop::kHeight;
    std::string why;
    kvtest::TempDir desktopFolder;
    const std::string castName = castOnTheRight ? "HEADLESS-2" : "HEADLESS-1";
    const std::string otherName = castOnTheRight ? "HEADLESS-1" : "HEADLESS-2";
    const auto desktop = kvtest::WaylandDesktop::start(desktopFolder.path(), KV_SHM_CAST_PRELOAD, &why,
        "1280x720", true, 1, chosen ? otherName : castName, chosen ? castName : std::string());
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    // The second monitor, as large as the first, to its right.
    desktop->swaymsg({ "create_output" });
    const int castAt = castOnTheRight ? kWidth : 0;
    desktop->swaymsg({ "output", "HEADLESS-2", "mode", "1280x720", "position", std::to_string(kWidth), "0" });
    const std::string outputs = desktop->swaymsg({ "-t", "get_outputs" });
    std::map<std::string, QRect> placed;
    for (const QJsonValue output : QJsonDocument::fromJson(QByteArray::fromStdString(outputs)).array()) {
        const QJsonObject rect = output[QLatin1String("rect")].toObject();
        placed[output[QLatin1String("name")].toString().toStdString()]
            = QRect(rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(),
                rect[QLatin1String("width")].toInt(), rect[QLatin1String("height")].toInt());
    }
    ASSERT_EQ(placed["HEADLESS-1"], QRect(0, 0, kWidth, kHeight)) << outputs;
    ASSERT_EQ(placed["HEADLESS-2"], QRect(kWidth, 0, kWidth, kHeight)) << outputs;
    // A program on each monitor: the cast one's goes through the steps, the
    // other shows a step of its own all along.
    const std::filesystem::path castFolder = desktopFolder.path() / "cast",
                                otherFolder = desktopFolder.path() / "other";
    std::filesystem::create_directories(castFolder);
    std::filesystem::create_directories(otherFolder);
    desktop->swaymsg({ "focus", "output", otherName });
    auto other
        = kvtest::PatternClient::start(*desktop, KV_PATTERN_WINDOW_PROGRAM, otherFolder, &why, false, true);
    ASSERT_TRUE(other) << why << desktop->logs();
    ASSERT_TRUE(other->show(3));
    desktop->swaymsg({ "focus", "output", castName });
    auto cast
        = kvtest::PatternClient::start(*desktop, KV_PATTERN_WINDOW_PROGRAM, castFolder, &why, false, true);
    ASSERT_TRUE(cast) << why << desktop->logs();

    // Kelvo's user is the desktop's: the portal's configuration is theirs.
    {
        const std::filesystem::path own = m_folder / "home/.config/xdg-desktop-portal-wlr/config";
        std::filesystem::create_directories(own.parent_path());
        std::filesystem::copy_file(
            desktop->portalConfig(), own, std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_NO_FATAL_FAILURE(startKelvoOn(*desktop));
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    // sway gives the keyboard to the window clicked.
    auto clickToFocus = [&](QPoint at, const std::string& title) {
        for (int attempt = 0; attempt < 4; ++attempt)
            if (desktop->click(at.x(), at.y())
                && SwayUser::pollUntil(
                    [&] {
                        const auto windows = swayWindows(*desktop);
                        return windows.count(title) && windows.at(title).focused;
                    },
                    std::chrono::seconds(5)))
                return true;
        return false;
    };
    ASSERT_TRUE(clickToFocus(xdo::geometry(display(), *main).center(), "Kelvaro"))
        << swayWindowList(*desktop);
    const auto wizard = newProject(*main, "monitors");
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_EQ(xdo::keyUntilTitleChanges(display(), *wizard, "Return", "Choose capture mode"),
        "Capture from rectangle");

    // While the two monitors show the same, nothing tells which one the
    // user chose: the area tool says so in one message, naming neither, and
    // does not open.
    if (chosen) {
        ASSERT_TRUE(other->show(0));
        const auto message = openAreaTool(*wizard);
        ASSERT_TRUE(message) << "neither the area tool nor a message came: " << m_areaToolStep << "\n"
                             << kelvoLog();
        const QImage shot = windowShot(*message, "area_undecided.png");
        EXPECT_LT(shot.width(), kWidth) << "the area tool opened over monitors alike (area_undecided.png)";
        ASSERT_TRUE(xdo::requestClose(display(), *message));
        ASSERT_TRUE(xdo::waitUntilGone(display(), *message));
        ASSERT_TRUE(other->show(3));
    }

    // An area on the monitor that is not shared: Finish refuses it with one
    // message, and the wizard stays on its page.
    if (castOnTheRight) {
        ASSERT_TRUE(drawArea(*wizard, QRect(100, 100, 500, 300))) << "the area could not be drawn";
        const QRect wizardRect = xdo::geometry(display(), *wizard);
        ASSERT_TRUE(
            clickToFocus(QPoint(wizardRect.left() + 20, wizardRect.bottom() - 20), "Capture from rectangle"))
            << swayWindowList(*desktop);
        const auto before = xdo::visibleWindowsOf(display(), m_kelvo->pid());
        ASSERT_TRUE(xdo::key(display(), "Return"));
        const auto message = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before);
        ASSERT_TRUE(message) << "no message of the area off the shared screen";
        windowShot(*message, "area_refused.png");
        EXPECT_EQ(xdo::visibleWindowsOf(display(), m_kelvo->pid()).size(), before.size() + 1)
            << "more than one message";
        EXPECT_FALSE(std::filesystem::exists(m_kelvo->home() / "Documents" / "monitors"))
            << "a project folder was made for an area that is refused";
        ASSERT_TRUE(xdo::requestClose(display(), *message));
        ASSERT_TRUE(xdo::waitUntilGone(display(), *message));
        EXPECT_EQ(xdo::title(display(), *wizard), "Capture from rectangle") << "the wizard went on";
    }

    // The tool covers both monitors: the cast one's picture where it lies
    // (but where the wizard was over it), black over the other.
    const QRect area(castAt + 100, 100, 500, 300);
    const std::optional<kv::Rect> drawn = drawArea(*wizard, area,
        [&](xdo::WindowId tool) { expectToolShowsOneOfTwo(tool, *wizard, castAt, 0, "area_tool.png"); });
    ASSERT_TRUE(drawn) << "the area could not be drawn";
    const QRect wizardRect = xdo::geometry(display(), *wizard);
    ASSERT_TRUE(
        clickToFocus(QPoint(wizardRect.left() + 20, wizardRect.bottom() - 20), "Capture from rectangle"))
        << swayWindowList(*desktop);
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";
    // Where sway shows the recording window: where it manages it, else
    // where its X server has it.
    QRect at;
    {
        const auto windows = swayWindows(*desktop);
        at = windows.count("Kelvaro recording") ? windows.at("Kelvaro recording").rect
                                                : unmanagedAt(*control);
    }
    ASSERT_FALSE(at.isEmpty()) << swayWindowList(*desktop);
    EXPECT_FALSE(at.intersects(area)) << "the recording window is over the area";
    EXPECT_TRUE(placed[castName].contains(at))
        << "the recording window is not beside the area, on its monitor" << swayWindowList(*desktop);

    // Start and stop on the window's buttons, the program going through its
    // steps meanwhile.
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 3 / 8, at.bottom() - 14)));
    ASSERT_TRUE(waitUntilRecording(*control)) << "the recording did not start";
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(cast->show(step));
    if (chosen) {
        // The pictures the next recording starts from, painted while the
        // monitors are uncovered: Stop brings Kelvo's main window back, and
        // sway has a window it covers wait to paint.
        ASSERT_TRUE(other->show(3));
        ASSERT_TRUE(cast->show(0));
    }
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 7 / 8, at.bottom() - 14)));
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "monitors" / "monitors.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    if (chosen) {
        ASSERT_NO_FATAL_FAILURE(chooseTheOtherMonitor(*desktop, *main, *cast, clickToFocus));
    }
    closeKelvo();
    // The area is recorded in the cast monitor's own pixels: where it lies
    // on that monitor.
    expectOnlyPatternFrames(project, { 100, 100, 600, 400 }, kelvoLog());
    if (chosen)
        expectOnlyPatternFrames(m_kelvo->home() / "Documents" / "another" / "another.kvr",
            { 100, 100, 600, 400 }, kelvoLog(), 1, 3);
}

void RecordingGui::chooseTheOtherMonitor(kvtest::WaylandDesktop& desktop, xdo::WindowId main,
    kvtest::PatternClient& second, const std::function<bool(QPoint, const std::string&)>& clickToFocus)
{
    constexpr int kWidth = kvtest::WaylandDesktop::kWidth;
    // The chooser would answer the first monitor now, but the portal shares
    // the second without asking: the kept choice.
    desktop.setChosenOutput("HEADLESS-1");
    // The main window shows the project recorded, once it has opened it.
    ASSERT_TRUE(xdo::waitForWindow(display(), "^Kelvaro - \\[monitors\\]$")) << xdo::title(display(), main);
    ASSERT_TRUE(clickToFocus(xdo::geometry(display(), main).center(), "Kelvaro - [monitors]"))
        << swayWindowList(desktop);
    const auto wizard = newProject(main, "another");
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_EQ(xdo::keyUntilTitleChanges(display(), *wizard, "Return", "Choose capture mode"),
        "Capture from rectangle");
    const QRect area(100, 100, 500, 300);
    ASSERT_TRUE(drawArea(*wizard, area, [&](xdo::WindowId tool) {
        expectToolShowsOneOfTwo(tool, *wizard, kWidth, 0, "area_tool_kept.png");
    })) << "the area could not be drawn";

    // Finish refuses the area off the shared monitor and offers another.
    const QRect wizardRect = xdo::geometry(display(), *wizard);
    ASSERT_TRUE(
        clickToFocus(QPoint(wizardRect.left() + 20, wizardRect.bottom() - 20), "Capture from rectangle"))
        << swayWindowList(desktop);
    auto before = xdo::visibleWindowsOf(display(), m_kelvo->pid());
    ASSERT_TRUE(xdo::key(display(), "Return"));
    const auto message = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before);
    ASSERT_TRUE(message) << "no message of the area off the shared screen";
    windowShot(*message, "area_refused_choose.png");
    // Yes: the box's keyboard is sway's to give, on a click.
    const QRect box = xdo::geometry(display(), *message);
    ASSERT_TRUE(clickToFocus(box.topLeft() + QPoint(20, 20), xdo::title(display(), *message)))
        << swayWindowList(desktop);
    ASSERT_TRUE(xdo::key(display(), "y"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *message, std::chrono::minutes(1)))
        << "the message did not take its Yes";

    // The desktop asks afresh, and the tool shows the first monitor.
    std::optional<xdo::WindowId> tool;
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (!(tool = toolOverTwoMonitors()) && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(100));
    ASSERT_TRUE(tool) << "the area tool did not come back over the screen chosen afresh\n" << kelvoLog();
    expectToolShowsOneOfTwo(*tool, *wizard, 0, 3, "area_tool_chosen.png");
    ASSERT_TRUE(drawOnTool(*tool, area)) << "the area could not be drawn";
    ASSERT_TRUE(
        clickToFocus(QPoint(wizardRect.left() + 20, wizardRect.bottom() - 20), "Capture from rectangle"))
        << swayWindowList(desktop);
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard, std::chrono::minutes(1)))
        << "Finish did not close the wizard";
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";
    QRect at;
    {
        const auto windows = swayWindows(desktop);
        at = windows.count("Kelvaro recording") ? windows.at("Kelvaro recording").rect
                                                : unmanagedAt(*control);
    }
    ASSERT_FALSE(at.isEmpty()) << swayWindowList(desktop);
    // The second monitor goes through the steps meanwhile: none of them may
    // show in the recording of the first.
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 3 / 8, at.bottom() - 14)));
    ASSERT_TRUE(waitUntilRecording(*control)) << "the recording did not start";
    for (int step = 0; step < int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(second.show(step));
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 7 / 8, at.bottom() - 14)));
    ASSERT_TRUE(waitForFile(m_kelvo->home() / "Documents" / "another" / "another.kvr"))
        << m_kelvo->process().output();
}

// On GNOME with two monitors the user once shared the second and GNOME's
// chooser remembered it ("Remember this selection", ticked by default):
// the portal shares it again without asking. An area drawn on the first
// monitor, where the program is, is refused with the question whether to
// choose another screen; Yes has GNOME's chooser ask afresh, the first
// monitor is chosen in it, the area tool shows that monitor where it lies,
// and the area there is recorded. The new choice is the one kept.
TEST_F(RecordingOnGnomeKdeGui, OnGnomeWithTwoMonitorsARememberedScreenGivesWayToOneChosenAfresh)
{
    constexpr int kWidth = kvtest::WaylandDesktop::kWidth, kHeight = kvtest::WaylandDesktop::kHeight;
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop = kvtest::WaylandDesktop::startGnome(desktopFolder.path(), &why, "1280x720", true, 2);
    ASSERT_TRUE(desktop) << "the GNOME test desktop did not start: " << why;
    constexpr const char* kToken = "5eeded00-0000-4000-8000-000000000003";
    ASSERT_TRUE(desktop->seedGnomeMonitor(kToken, "0x01")) << desktop->logs();
    kvtest::widgetTestApp();
    auto pointer = kvtest::MutterPointer::start(desktop->busAddress(), &why);
    ASSERT_TRUE(pointer) << why << desktop->logs();
    auto clickAt = [&](QPoint at) { return pointer->moveTo(at.x(), at.y()) && pointer->click(); };
    // The program fills the first monitor, where mutter opens it.
    auto program = kvtest::PatternClient::start(
        *desktop, KV_PATTERN_WINDOW_PROGRAM, desktopFolder.path(), &why, false, true);
    ASSERT_TRUE(program) << why << desktop->logs();

    ASSERT_NO_FATAL_FAILURE(startKelvoOn(*desktop));
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    const std::filesystem::path profileFile = m_kelvo->home() / ".config/MORVANE/Kelvo.ini";
    kv::Profile(profileFile).WriteProfileString("config", "cast_token_screen", kToken);
    // mutter gives the keyboard on a click: the user clicks a window until
    // it has it.
    auto clickToFocus = [&](QPoint at, xdo::WindowId window) -> testing::AssertionResult {
        for (int attempt = 0; attempt < 4; ++attempt)
            if (clickAt(at) && xdo::waitUntilActive(display(), window, std::chrono::seconds(5)))
                return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the window did not get the focus: " << pointer->lastError();
    };
    ASSERT_TRUE(clickToFocus(xdo::geometry(display(), *main).center(), *main));
    const auto wizard = newProject(*main, "again");
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_EQ(xdo::keyUntilTitleChanges(display(), *wizard, "Return", "Choose capture mode"),
        "Capture from rectangle");
    const QRect area(100, 100, 500, 300);
    // mutter sends a picture of a monitor when something on it changes:
    // another program's small window moves to and fro on the remembered
    // monitor, which shows nothing else, until the tool shows.
    const auto mover = LaunchedProgram::start(
        { "env", "DISPLAY=" + display(), "xmessage", "-name", "kvmover", "-geometry", "+1900+500", "moving" },
        {}, m_folder / "mover.log");
    ASSERT_TRUE(mover);
    std::atomic<bool> toolShown { false };
    std::thread moving([&] {
        for (int i = 0; !toolShown; ++i) {
            runProcess({ "env", "DISPLAY=" + display(), "xdotool", "search", "--classname", "kvmover",
                           "windowmove", std::to_string(kWidth + 600 + i % 2 * 16), "500" },
                std::chrono::seconds(10));
            std::this_thread::sleep_for(milliseconds(200));
        }
    });
    const bool drawn = drawArea(*wizard, area, [&](xdo::WindowId) {
        toolShown = true;
        moving.join();
    }).has_value();
    if (!toolShown) {
        toolShown = true;
        moving.join();
    }
    mover->stop();
    if (!drawn) {
        closeKelvo(); // for its log
        FAIL() << "the area could not be drawn: " << m_areaToolStep << "\n" << kelvoLog();
    }
    // Finish, the wizard clicked first for the keyboard, once it is back
    // from the tool (a minute only against a hang).
    auto finish = [&]() -> testing::AssertionResult {
        const auto back = Clock::now() + std::chrono::minutes(1);
        while (!xdo::isViewable(display(), *wizard) && Clock::now() < back)
            std::this_thread::sleep_for(milliseconds(50));
        for (int attempt = 0; attempt < 4; ++attempt) {
            const QRect at = xdo::geometry(display(), *wizard);
            // Finish clicked (its place at the page's bottom right): a
            // Return typed could reach the question it brings up as well.
            if (clickAt(QPoint(at.left() + 20, at.bottom() - 20))
                && xdo::waitUntilActive(display(), *wizard, std::chrono::seconds(5)))
                return clickAt(QPoint(at.right() - 137, at.bottom() - 22))
                    ? testing::AssertionSuccess()
                    : testing::AssertionFailure() << "Finish was not clicked: " << pointer->lastError();
        }
        const ProcessResult active
            = runProcess({ "env", "DISPLAY=" + display(), "xdotool", "getactivewindow", "getwindowname" },
                std::chrono::seconds(30));
        return testing::AssertionFailure()
            << "the wizard did not get the focus; the X server's active window: " << active.out << active.err
            << pointer->lastError();
    };

    // Finish: the remembered screen does not hold the area. Yes to the
    // question of another screen.
    const auto before = xdo::visibleWindowsOf(display(), m_kelvo->pid());
    ASSERT_TRUE(finish());
    // (Two minutes only against a hang: a busy machine is slow.)
    const auto message = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before, std::chrono::minutes(2));
    if (!message) {
        closeKelvo(); // for its log
        FAIL() << "no message of the area off the shared screen\n" << kelvoLog();
    }
    windowShot(*message, "gnome_area_refused.png");
    ASSERT_TRUE(clickToFocus(xdo::geometry(display(), *message).topLeft() + QPoint(20, 20), *message));
    ASSERT_TRUE(xdo::key(display(), "y"));
    if (!xdo::waitUntilGone(display(), *message, std::chrono::minutes(1))) {
        closeKelvo(); // for its log
        FAIL() << "the message did not take its Yes (gnome_area_refused.png)\n" << kelvoLog();
    }

    // GNOME's chooser asks, above the program: the first monitor's row,
    // then Share. A click on a row toggles its choice, and one that came
    // before the chooser took clicks is lost: the row and Share are clicked
    // until the area tool comes, a second apart (two clicks close together
    // make a double click).
    const auto asking = Clock::now() + std::chrono::minutes(2); // only against a hang
    while (desktop->backendRequests() == 0 && Clock::now() < asking)
        std::this_thread::sleep_for(milliseconds(200));
    ASSERT_GT(desktop->backendRequests(), 0)
        << "GNOME's chooser did not ask" << kelvoLog() << desktop->logs();
    std::optional<xdo::WindowId> tool;
    const auto answered = Clock::now() + std::chrono::minutes(3); // only against a hang
    while (!tool && Clock::now() < answered) {
        ASSERT_TRUE(clickAt({ 600, 385 })) << pointer->lastError();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(clickAt({ 852, 232 })) << pointer->lastError();
        // The program paints its picture again meanwhile, for the first
        // picture of its monitor.
        ProgramProgress progress(m_kelvo->pid(), std::chrono::seconds(5), std::chrono::minutes(1));
        while (!(tool = toolOverTwoMonitors()) && !progress.expired()) {
            program->redraw();
            std::this_thread::sleep_for(milliseconds(100));
        }
    }
    // The tool shows the first monitor where it lies, black beside it.
    ASSERT_TRUE(tool) << "the area tool did not come back over the screen chosen afresh\n" << kelvoLog();
    expectToolShowsOneOfTwo(*tool, *wizard, 0, 0, "gnome_area_tool_chosen.png");
    ASSERT_TRUE(drawOnTool(*tool, area)) << "the area could not be drawn";
    ASSERT_TRUE(finish());
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard, std::chrono::minutes(1)))
        << "Finish did not close the wizard";
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";
    QRect at = unmanagedAt(*control);
    if (at.isEmpty())
        at = xdo::geometry(display(), *control);
    EXPECT_TRUE(QRect(0, 0, kWidth, kHeight).contains(at))
        << "the recording window is not on the area's monitor: " << at.x() << "," << at.y();
    EXPECT_FALSE(at.intersects(area)) << "the recording window is over the area";
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 3 / 8, at.bottom() - 14)));
    ASSERT_TRUE(waitUntilRecording(*control)) << "the recording did not start";
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(program->show(step));
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 7 / 8, at.bottom() - 14)));
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "again" / "again.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    closeKelvo();
    // The choice made afresh is the one remembered now.
    const std::string kept = kv::Profile(profileFile).GetProfileString("config", "cast_token_screen", "");
    EXPECT_FALSE(kept.empty());
    EXPECT_NE(kept, kToken) << "the choice made afresh is not kept";
    expectOnlyPatternFrames(project, { 100, 100, 600, 400 }, kelvoLog());
}

// On GNOME, mutter runs the X server; its own remote desktop pointer
// clicks, the program tells when it has the keyboard focus, and mutter's X
// server which of Kelvo's windows has it. The program is a normal window as
// large as the screen.
TEST_F(RecordingOnGnomeKdeGui, OnGnomeWithXWaylandTheRecordingWindowStaysBesideTheArea)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop = kvtest::WaylandDesktop::startGnome(desktopFolder.path(), &why, "1280x720", true);
    ASSERT_TRUE(desktop) << "the GNOME test desktop did not start: " << why;
    constexpr const char* kToken = "5eeded00-0000-4000-8000-000000000002";
    ASSERT_TRUE(desktop->seedGnomeMonitor(kToken)) << desktop->logs();
    kvtest::widgetTestApp();
    auto pointer = kvtest::MutterPointer::start(desktop->busAddress(), &why);
    ASSERT_TRUE(pointer) << why << desktop->logs();
    RecordingDesktop gnome { *desktop, desktopFolder.path(), kToken };
    // Its portal offers windows, but without GNOME Shell its chooser has
    // none to list: the wizard offers no window mode.
    gnome.sharesWindows = false;
    gnome.click = [&](int x, int y) {
        if (pointer->moveTo(x, y) && pointer->click())
            return true;
        gnome.clickRefused = pointer->lastError();
        return false;
    };
    gnome.hasFocus = [&](const std::string& title) {
        if (title == "Pattern window")
            return gnome.program && gnome.program->hasFocus();
        const ProcessResult active = runProcess(
            { "env", "DISPLAY=" + desktop->x11Display(), "xdotool", "getactivewindow", "getwindowname" },
            std::chrono::seconds(30));
        return active.ok() && active.out == title + "\n";
    };
    gnome.managedRecordingWindow = [] { return std::optional<QRect>(); };
    recordBesideTheArea(gnome);
}

// On GNOME with no screen choice kept, the desktop's chooser asks what to
// share when a full-screen recording starts. Stop on the recording window
// while it asks gives the recording up at once: the main window comes back
// and the empty project folder goes, and as the desktop's question stays
// open (closing it from here would take GNOME's portal down) one message
// says so and how to close it; a Start while it is open is refused with
// that message, and once the user cancelled it a second try works as the
// first. Escape in the chooser gives the recording up the same way,
// with a word in the status line. Closing the main window while the chooser
// asks ends Kelvo within two seconds, cleanly. The recorded program stands
// still in a normal window: a headless mutter without GNOME Shell puts the
// chooser, which has no parent window, under a full-screen window that keeps
// drawing.
TEST_F(RecordingOnGnomeKdeGui, OnGnomeAStopACancelOrAQuitWhileTheChooserAsksLeaveNothingBehind)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop = kvtest::WaylandDesktop::startGnome(desktopFolder.path(), &why, "1280x720", true);
    ASSERT_TRUE(desktop) << "the GNOME test desktop did not start: " << why;
    kvtest::widgetTestApp();
    auto pointer = kvtest::MutterPointer::start(desktop->busAddress(), &why);
    ASSERT_TRUE(pointer) << why << desktop->logs();
    const auto program = kvtest::PatternClient::start(
        *desktop, KV_PATTERN_WINDOW_PROGRAM, desktopFolder.path(), &why, false, false, "800x450");
    ASSERT_TRUE(program) << why << desktop->logs();
    ASSERT_NO_FATAL_FAILURE(startKelvoOn(*desktop));
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    const std::filesystem::path documents = m_kelvo->home() / "Documents";
    auto ms
        = [](Clock::duration d) { return (long long)std::chrono::duration_cast<milliseconds>(d).count(); };

    // The keys go to the window that has the focus, which mutter gives on a
    // click: the user clicks the main window until it has it.
    auto focusMain = [&]() -> testing::AssertionResult {
        const QRect at = xdo::geometry(display(), *main);
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!pointer->moveTo(at.center().x(), at.center().y()) || !pointer->click())
                continue;
            if (xdo::waitUntilActive(display(), *main, std::chrono::seconds(5)))
                return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
            << "the main window did not get the focus: " << pointer->lastError();
    };
    // File > New, the project named, the whole screen: the recording window,
    // a strip of time and three buttons.
    auto arm = [&](const std::string& name, xdo::WindowId& control) {
        ASSERT_TRUE(focusMain());
        const auto wizard = newProject(*main, name);
        ASSERT_TRUE(wizard) << "no wizard";
        // The window mode is off (no window list without GNOME Shell). One
        // Return goes on, as on the page before.
        ASSERT_TRUE(armFullScreen(*wizard));
        const auto shown = xdo::waitForWindow(display(), "^Kelvaro recording$");
        ASSERT_TRUE(shown) << "no recording window";
        control = *shown;
        ASSERT_TRUE(std::filesystem::is_directory(documents / name)) << "the wizard made no project folder";
    };
    auto button = [&](xdo::WindowId control, int index) {
        const QRect at = xdo::geometry(display(), control);
        return QPoint(at.left() + at.width() * (2 * index + 3) / 8, at.bottom() - 14);
    };
    // Start on the recording window, until the desktop's portal backend
    // holds the chooser's question open (a click that came before the window
    // took clicks is given again; a second Start while one starts does
    // nothing).
    auto startUntilAsked = [&](xdo::WindowId control, const std::string& name) {
        const int before = desktop->backendRequests();
        const auto end = Clock::now() + std::chrono::minutes(2); // only against a hang
        bool asked = false;
        while (!asked && Clock::now() < end) {
            ASSERT_TRUE(xdo::click(display(), button(control, 0)));
            const auto retry = Clock::now() + std::chrono::seconds(20);
            while (!(asked = desktop->backendRequests() > before) && Clock::now() < retry)
                std::this_thread::sleep_for(milliseconds(200));
        }
        ASSERT_TRUE(asked) << "the chooser did not ask" << desktop->logs();
        windowShot(control, "asking_" + name + ".png");
    };
    // Waits for a message box of Kelvo's (a window besides `known`), keeps
    // its picture in `shot` and closes it.
    auto closeMessage = [&](const std::vector<xdo::WindowId>& known, const std::string& shot) {
        const auto box = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), known, std::chrono::seconds(30));
        ASSERT_TRUE(box) << "no message";
        windowShot(*box, shot);
        ASSERT_TRUE(xdo::requestClose(display(), *box));
        ASSERT_TRUE(xdo::waitUntilGone(display(), *box)) << "the message stays";
    };
    // Waits until the main window is back as the only window of Kelvo's,
    // the recording window gone and the project folder removed; the times
    // from `since` are printed. questionLeft: the desktop's question stays
    // open, which a message says (closed here).
    auto expectGivenUp = [&](xdo::WindowId control, const std::string& name, Clock::time_point since,
                             bool questionLeft = false) {
        // (A message of Kelvo's that follows may map first, under the same
        // title.)
        const auto backBy = Clock::now() + std::chrono::seconds(60); // only against a hang
        auto mainBack = [&] {
            const auto shown = xdo::visibleWindowsOf(display(), m_kelvo->pid());
            return std::find(shown.begin(), shown.end(), *main) != shown.end()
                && xdo::title(display(), *main) == "Kelvaro";
        };
        while (!mainBack() && Clock::now() < backBy)
            std::this_thread::sleep_for(milliseconds(20));
        const auto backAt = Clock::now();
        ASSERT_TRUE(mainBack()) << "the main window did not come back under its own title";
        EXPECT_TRUE(xdo::waitUntilGone(display(), control)) << "the recording window stays";
        const auto end = Clock::now() + std::chrono::seconds(60); // only against a hang
        while (std::filesystem::exists(documents / name) && Clock::now() < end)
            std::this_thread::sleep_for(milliseconds(20));
        const auto removedAt = Clock::now();
        EXPECT_FALSE(std::filesystem::exists(documents / name)) << "the empty project folder stays";
        std::printf("[ measured ] %s: the main window back after %lld ms, the folder removed after %lld ms\n",
            name.c_str(), ms(backAt - since), ms(removedAt - since));
        if (questionLeft) {
            ASSERT_NO_FATAL_FAILURE(closeMessage({ *main }, "question_open_" + name + ".png"));
        }
        windowShot(*main, "back_" + name + ".png");
        for (xdo::WindowId w : xdo::visibleWindowsOf(display(), m_kelvo->pid()))
            EXPECT_EQ(w, *main) << "another window (a message?) shows: " << xdo::title(display(), w);
    };
    // The user closes the desktop's question left open: with Kelvo's main
    // window out of the way (a recording armed), the chooser shows in the
    // middle of the screen, its Cancel button at (430, 232).
    auto cancelOldChooser = [&] {
        constexpr unsigned kEscape = 0xff1b; // X keysym
        const auto end = Clock::now() + std::chrono::minutes(2); // only against a hang
        while (desktop->backendRequests() > 0 && Clock::now() < end) {
            ASSERT_TRUE(pointer->moveTo(430, 232) && pointer->click()) << pointer->lastError();
            std::this_thread::sleep_for(milliseconds(500));
            if (desktop->backendRequests() > 0) {
                ASSERT_TRUE(pointer->key(kEscape)) << pointer->lastError();
            }
            std::this_thread::sleep_for(milliseconds(500));
        }
        ASSERT_EQ(desktop->backendRequests(), 0) << "the chooser stays" << desktop->logs();
    };

    // Stop while the chooser asks: the recording is given up at once, and a
    // message says that the desktop's question is still open and how to
    // close it. A Start while it is open is refused with that message (the
    // desktop is not asked again, nor its question recorded); once the user
    // closed it, the next try goes as the first.
    {
        xdo::WindowId control = 0;
        ASSERT_NO_FATAL_FAILURE(arm("asked1", control));
        ASSERT_NO_FATAL_FAILURE(startUntilAsked(control, "asked1"));
        ASSERT_TRUE(xdo::click(display(), button(control, 2)));
        ASSERT_NO_FATAL_FAILURE(expectGivenUp(control, "asked1", Clock::now(), true));
        ASSERT_EQ(desktop->backendRequests(), 1) << "the desktop's question went";
        ASSERT_NO_FATAL_FAILURE(arm("refused", control));
        ASSERT_TRUE(xdo::click(display(), button(control, 0)));
        ASSERT_NO_FATAL_FAILURE(closeMessage({ control }, "question_still_open.png"));
        EXPECT_EQ(desktop->backendRequests(), 1) << "the desktop was asked again";
        // Stop gives the refused recording up as one that did not start. The
        // user's own pointer clicks it: mutter gives its X server the
        // pointer only where the desktop's pointer is over one of its
        // windows, which the message was and is no longer.
        const auto stopped = Clock::now();
        const QPoint stop = button(control, 2);
        ASSERT_TRUE(pointer->moveTo(stop.x(), stop.y()) && pointer->click()) << pointer->lastError();
        ASSERT_NO_FATAL_FAILURE(expectGivenUp(control, "refused", stopped));
        ASSERT_NO_FATAL_FAILURE(arm("asked2", control));
        ASSERT_NO_FATAL_FAILURE(cancelOldChooser());
        ASSERT_NO_FATAL_FAILURE(startUntilAsked(control, "asked2"));
        ASSERT_TRUE(xdo::click(display(), button(control, 2)));
        ASSERT_NO_FATAL_FAILURE(expectGivenUp(control, "asked2", Clock::now(), true));
    }
    const QImage givenUp = windowShot(*main, "status_given_up.png");

    // Escape in the chooser, again until the recording ends: before the
    // chooser has the keyboard the key goes to another window, which
    // ignores it.
    {
        xdo::WindowId control = 0;
        ASSERT_NO_FATAL_FAILURE(arm("cancelled", control));
        ASSERT_NO_FATAL_FAILURE(cancelOldChooser());
        ASSERT_NO_FATAL_FAILURE(startUntilAsked(control, "cancelled"));
        constexpr unsigned kEscape = 0xff1b; // X keysym
        const auto since = Clock::now();
        const auto end = since + std::chrono::minutes(2); // only against a hang
        while (!xdo::waitForWindow(display(), "^Kelvaro$", milliseconds(500)) && Clock::now() < end)
            ASSERT_TRUE(pointer->key(kEscape)) << pointer->lastError();
        ASSERT_NO_FATAL_FAILURE(expectGivenUp(control, "cancelled", since));
        // The status line says so: its words differ from the stop's.
        const QImage cancelled = windowShot(*main, "status_cancelled.png");
        ASSERT_EQ(cancelled.size(), givenUp.size());
        const QRect status(0, cancelled.height() - 24, cancelled.width() / 2, 24);
        EXPECT_NE(cancelled.copy(status), givenUp.copy(status)) << "no word of the cancel in the status line";
        // The line's pane ends 320 pixels in, beside the window tabs: a text
        // that reaches its end is cut off there.
        EXPECT_EQ(darkPixels(cancelled, QRect(300, status.top(), 20, status.height())), 0)
            << "the status line's words are cut off (status_cancelled.png)";
    }

    // (Kelvo's exit below takes GNOME's portal backend down: the portal
    // closes the questions of a program that is gone, and the backend fails
    // as it closes one under its chooser.)
    EXPECT_TRUE(desktop->backendRuns()) << "the portal's backend went down" << desktop->logs();

    // The main window closed while the chooser asks (as the desktop's close
    // of it would: the window is hidden while a recording is armed).
    {
        xdo::WindowId control = 0;
        ASSERT_NO_FATAL_FAILURE(arm("quit", control));
        ASSERT_NO_FATAL_FAILURE(startUntilAsked(control, "quit"));
        const auto since = Clock::now();
        ASSERT_TRUE(xdo::requestClose(display(), *main));
        const std::optional<int> code = m_kelvo->process().waitForExit(std::chrono::minutes(1));
        const auto took = Clock::now() - since;
        // Kelvo's own part ends as it writes its message log, last; the test
        // build's leak check comes after it, and takes seconds on a busy
        // machine.
        std::error_code error;
        const auto logged
            = std::filesystem::last_write_time(m_kelvo->home() / ".local/share/Kelvo/kelvo.log", error);
        const auto sinceOnFileClock = std::filesystem::file_time_type::clock::now() - (Clock::now() - since);
        const auto ownPart = logged - sinceOnFileClock;
        std::printf(
            "[ measured ] quit while the chooser asks: Kelvo ended after %lld ms, its log written after "
            "%lld ms\n",
            ms(took), error ? -1 : ms(ownPart));
        ASSERT_TRUE(code) << "Kelvo still runs after its main window was closed";
        EXPECT_EQ(*code, 0) << m_kelvo->process().output();
        ASSERT_FALSE(error) << "no message log: " << error.message();
        EXPECT_LT(ownPart, std::chrono::seconds(2)) << "the quit waited for the desktop";
        EXPECT_FALSE(std::filesystem::exists(documents / "quit")) << "the empty project folder stays";
    }
    const std::string output = m_kelvo->process().output();
    EXPECT_FALSE(sanitizerReported(output)) << output;
    const std::string log = kelvoLog();
    for (const std::string& text : { output, log }) {
        EXPECT_EQ(text.find("the desktop refused to share"), std::string::npos) << text;
        EXPECT_EQ(text.find("Capture ERROR"), std::string::npos) << text;
    }
    size_t from = 0;
    for (const char* step : { "recording: given up while it was starting",
             "main frame: not started: the desktop still asks", "recording: given up while it was starting",
             "recording: given up: the desktop's screen choice was cancelled",
             "recording: given up while it was starting" }) {
        from = log.find(step, from);
        ASSERT_NE(from, std::string::npos) << step << " missing or out of order\n" << log;
        ++from;
    }
}

// At most as many pixels as two pointers cover (sway's, drawn over a window,
// and one in a picture of the screen).
constexpr int kPointerPixels = 2 * 32 * 32;

// Clicks at `at` until the window of that title has the focus: on a busy
// desktop a click can come before the window under it is shown.
bool clickToFocusOnSway(RecordingDesktop& side, QPoint at, const std::string& title)
{
    for (int attempt = 0; attempt < 4; ++attempt)
        if (side.click(at.x(), at.y())
            && SwayUser::pollUntil([&] { return side.hasFocus(title); }, std::chrono::seconds(5)))
            return true;
    return false;
}

void RecordingGui::startNativelyOnSway(
    RecordingDesktop& side, std::unique_ptr<SwayUser>& user, std::optional<SwayWindow>& main)
{
    kvtest::WaylandDesktop& desktop = side.desktop;
    std::string why;
    user = SwayUser::start(desktop, m_folder, &why);
    ASSERT_TRUE(user) << why << desktop.logs();
    side.click = [&user = *user](int x, int y) { return user.click(x, y); };
    side.program
        = kvtest::PatternClient::start(desktop, KV_PATTERN_WINDOW_PROGRAM, side.folder, &why, false, true);
    ASSERT_TRUE(side.program) << why << desktop.logs();
    ASSERT_NO_FATAL_FAILURE(startKelvoOn(desktop));
    main = user->waitForWindow("Kelvaro", std::chrono::seconds(60));
    ASSERT_TRUE(main) << m_kelvo->process().output() << swayWindowList(desktop);
    EXPECT_EQ(main->shell, "xdg_shell") << "Kelvo does not run natively";
}

void RecordingGui::openAreaToolOnSway(
    SwayUser& user, RecordingDesktop& side, QPoint frame, const std::string& name, QRect& wizardRect)
{
    kvtest::WaylandDesktop& desktop = side.desktop;
    auto windows = [&] { return swayWindowList(desktop); };
    auto shows = [&](const std::string& title) { return swayWindows(desktop).count(title) > 0; };
    // File > New by its key, the project named, the area mode (the first:
    // sway's portal shares no windows).
    ASSERT_TRUE(clickToFocusOnSway(side, frame, "Kelvaro")) << windows();
    ASSERT_TRUE(
        user.typeUntil({ "-M", "ctrl", "n", "-m", "ctrl" }, [&] { return shows("Create new project"); }))
        << "no wizard" << windows();
    ASSERT_TRUE(user.typeUntil({ name, "-k", "Return" }, [&] { return shows("Choose capture mode"); }))
        << windows();
    ASSERT_TRUE(user.typeUntil({ "-k", "Return" }, [&] { return shows("Capture from rectangle"); }))
        << windows();
    ASSERT_TRUE(user.waitUntilGone("Kelvaro")) << "the frame stays" << windows();
    // The area tool on the page: the tool window opens.
    wizardRect = user.waitForWindow("Capture from rectangle")->rect;
    std::optional<QPoint> tool;
    ASSERT_TRUE(SwayUser::pollUntil(
        [&] { return (tool = findTool(user.screen("wizard_finish.png", wizardRect), true)).has_value(); },
        std::chrono::seconds(20)))
        << "no area tool on the page";
    ASSERT_TRUE(side.click(wizardRect.left() + tool->x(), wizardRect.top() + tool->y()));
}

void RecordingGui::finishAreaOnSway(
    SwayUser& user, RecordingDesktop& side, const kv::Rect& drawn, const QRect& wizardRect)
{
    kvtest::WaylandDesktop& desktop = side.desktop;
    auto windows = [&] { return swayWindowList(desktop); };
    const kv::Rect ok = kv::AreaControl::OkButtonRect(drawn);
    ASSERT_TRUE(side.click(ok.left + 32, ok.top + 16));
    ASSERT_TRUE(user.waitUntilGone("Select an area")) << windows();
    ASSERT_TRUE(clickToFocusOnSway(
        side, QPoint(wizardRect.left() + 20, wizardRect.bottom() - 20), "Capture from rectangle"))
        << windows();
    ASSERT_TRUE(user.typeUntil(
        { "-k", "Return" }, [&] { return swayWindows(desktop).count("Capture from rectangle") == 0; }))
        << "Finish did not close the wizard" << windows();
    ASSERT_TRUE(user.waitForWindow("Kelvaro recording")) << "no recording window" << windows();
}

void RecordingGui::expectRecordingWindowBesideOnSway(RecordingDesktop& side, const QRect& area, QRect& at)
{
    // Until Kelvo has had sway move it, the window is where sway put it.
    SwayUser::pollUntil(
        [&] {
            const auto shown = swayWindows(side.desktop);
            return !shown.at("Kelvaro recording").rect.intersects(area)
                && !shown.at("Kelvaro recording").focused;
        },
        std::chrono::seconds(10));
    checkRecordingWindow(side, area, std::nullopt, at);
}

// Without XWayland Kelvo runs natively, and sway decides where its windows
// go: the recording window floats (its size is fixed) and Kelvo has sway
// put it beside the area, where sway would centre it, over the area. When
// sway gives it the focus (as it shows, as its buttons are clicked) Kelvo
// has sway give the focus back: the program that had it keeps it. sway
// raises a floating window it focuses: another program's, floating where
// the recording window is, does not hide it, nor take the clicks on its
// buttons. The area tool's picture shows the screen without Kelvo's
// windows. The user types with wtype and clicks with a pointer of sway's.
TEST_F(RecordingOnSwayGui, OnSwayWithoutXWaylandTheRecordingWindowFloatsBesideTheArea)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop
        = kvtest::WaylandDesktop::start(desktopFolder.path(), KV_SHM_CAST_PRELOAD, &why, "1280x720", false);
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    RecordingDesktop side = swayDesktop(*desktop, desktopFolder.path());
    std::unique_ptr<SwayUser> started;
    std::optional<SwayWindow> main;
    ASSERT_NO_FATAL_FAILURE(startNativelyOnSway(side, started, main));
    SwayUser& user = *started;
    auto windows = [&] { return swayWindowList(*desktop); };
    auto clickToFocus
        = [&](QPoint at, const std::string& title) { return clickToFocusOnSway(side, at, title); };
    QRect wizardRect;
    ASSERT_NO_FATAL_FAILURE(openAreaToolOnSway(user, side, main->rect.center(), "beside", wizardRect));
    const auto overlay = user.waitForWindow("Select an area");
    ASSERT_TRUE(overlay) << "no area tool" << windows();
    EXPECT_EQ(overlay->rect, QRect(0, 0, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight));
    // Its picture is the screen without Kelvo's windows: the program alone
    // (but for the pointer, which sway draws over the tool and may have
    // put into the picture too; the wizard would be a third of the screen).
    EXPECT_TRUE(SwayUser::pollUntil(
        [&] {
            return kvtest::patternPictureDifferences(user.screen("area_tool.png"), 0,
                       kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight)
                < kPointerPixels;
        },
        std::chrono::seconds(20)))
        << "the area tool's picture is not the program's alone (area_tool.png)";
    const QRect area(100, 100, 500, 300);
    ASSERT_TRUE(user.drag(area.bottomRight() + QPoint(1, 1), area.topLeft()));
    user.screen("area_drawn.png");
    const kv::Rect drawn { area.left(), area.top(), area.right() + 1, area.bottom() + 1 };
    // OK, then Finish: the recording window shows, beside the area, without
    // the focus; it stays so, above the program, once the program is clicked.
    ASSERT_NO_FATAL_FAILURE(finishAreaOnSway(user, side, drawn, wizardRect));
    const QRect areaRect(drawn.left, drawn.top, drawn.width(), drawn.height());
    QRect at;
    auto checkWindow = [&](const char* when) {
        SCOPED_TRACE(when);
        expectRecordingWindowBesideOnSway(side, areaRect, at);
        user.screen(std::string(when) + ".png");
    };
    ASSERT_NO_FATAL_FAILURE(checkWindow("shown"));
    ASSERT_TRUE(clickToFocus(QPoint(1000, 600), "Pattern window")) << "the clicks gave the program no focus";
    ASSERT_NO_FATAL_FAILURE(checkWindow("after the program was clicked"));

    // Dragged by its top line, the window goes where it is dropped: sway moves
    // it (a Wayland window cannot move itself).
    const QPoint dropAt(900, 520);
    const QPoint grab(at.center().x(), at.top() + 12);
    ASSERT_TRUE(user.drag(grab, grab + (dropAt - at.topLeft()), std::chrono::milliseconds(300)));
    EXPECT_TRUE(SwayUser::pollUntil(
        [&] { return swayWindows(*desktop).at("Kelvaro recording").rect.topLeft() == dropAt; },
        std::chrono::seconds(10)))
        << "the dragged window did not move" << windows();
    ASSERT_NO_FATAL_FAILURE(checkWindow("dragged"));

    // Another program opens, floating over the window's place (not over
    // the area), and has the focus: the window comes back above it.
    const QRect otherRect = at.adjusted(-40, -40, 40, 40);
    ASSERT_FALSE(otherRect.intersects(areaRect));
    std::map<std::string, std::string> otherEnv = desktop->clientEnvironment();
    otherEnv["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1"; // plain light grey all over
    const auto other = LaunchedProgram::start(
        { KV_PLAIN_WINDOW_PROGRAM, "--title", "Other program" }, otherEnv, m_folder / "other-program.log");
    ASSERT_TRUE(other);
    ASSERT_TRUE(user.waitForWindow("Other program")) << other->output() << windows();
    // (A program busy with its first pictures may take its own size after
    // sway's: sway is told again until it shows it there.)
    auto otherPlaced = [&] {
        const auto shown = swayWindows(*desktop);
        return shown.count("Other program") && shown.at("Other program").rect == otherRect;
    };
    const auto placedBy = Clock::now() + std::chrono::seconds(20);
    bool placed = false;
    while (!placed && Clock::now() < placedBy) {
        desktop->swaymsg({ "[title=\"Other program\"]", "floating", "enable,", "resize", "set",
            std::to_string(otherRect.width()), std::to_string(otherRect.height()) + ",", "move", "absolute",
            "position", std::to_string(otherRect.left()), std::to_string(otherRect.top()) });
        placed = SwayUser::pollUntil(otherPlaced, std::chrono::seconds(2));
    }
    ASSERT_TRUE(placed) << "sway did not place the other program" << windows();
    auto aboveOther = [&] {
        const auto shown = swayWindows(*desktop);
        return shown.at("Other program").focused
            && shown.at("Kelvaro recording").stacking > shown.at("Other program").stacking;
    };
    ASSERT_TRUE(SwayUser::pollUntil(aboveOther, std::chrono::seconds(20)))
        << "the other program hides the recording window" << windows();
    // The desktop's picture of the screen shows the window there, not the
    // program: its text, dark on light.
    const QImage screen = castScreen(side);
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(darkPixels(screen, at), 50) << "the screen does not show the recording window";

    // Start and Stop on the window's buttons: the program that had the
    // focus gets it back after the click, and the window stays above it.
    ASSERT_TRUE(side.click(at.left() + at.width() * 3 / 8, at.bottom() - 14));
    ASSERT_TRUE(waitUntilRecording([&] { return user.screen("recording_window.png", at); }))
        << "the recording did not start";
    ASSERT_NO_FATAL_FAILURE(checkWindow("recording"));
    EXPECT_TRUE(SwayUser::pollUntil(aboveOther, std::chrono::seconds(20)))
        << "the other program did not get the focus back, or hides the window" << windows();
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(side.program->show(step));
    ASSERT_TRUE(side.click(at.left() + at.width() * 7 / 8, at.bottom() - 14));
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "beside" / "beside.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    ASSERT_NO_FATAL_FAILURE(expectTheFrameTakesTheFocus(side, "beside"));
    user.close(m_kelvo->process());
    const std::string log = kelvoLog();
    EXPECT_NE(log.find("recording window: sway placed it"), std::string::npos) << log;
    expectOnlyPatternFrames(project, drawn, log);
}

// Natively on sway with two monitors side by side, the first shared: the
// area tool covers both from the desktop's corner, the first monitor's
// picture where it lies (without Kelvo's windows) and nothing of the
// second. The user works in a program on the second monitor and clicks
// Start: that program gets the focus back, on its own monitor, and the area
// drawn on the first is recorded.
TEST_F(RecordingNativelyOnSwayMonitorsGui, OnSwayWithoutXWaylandTheAreaToolLiesOverBothMonitors)
{
    constexpr int kWidth = kvtest::WaylandDesktop::kWidth, kHeight = kvtest::WaylandDesktop::kHeight;
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop
        = kvtest::WaylandDesktop::start(desktopFolder.path(), KV_SHM_CAST_PRELOAD, &why, "1280x720", false);
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    desktop->swaymsg({ "create_output" });
    desktop->swaymsg({ "output", "HEADLESS-2", "mode", "1280x720", "position", std::to_string(kWidth), "0" });
    RecordingDesktop side = swayDesktop(*desktop, desktopFolder.path());
    auto windows = [&] { return swayWindowList(*desktop); };
    auto clickToFocus
        = [&](QPoint at, const std::string& title) { return clickToFocusOnSway(side, at, title); };
    auto shows = [&](const std::string& title) { return swayWindows(*desktop).count(title) > 0; };
    // The program the user works in, on the second monitor (light grey all
    // over); the recorded one on the first, with Kelvo.
    desktop->swaymsg({ "focus", "output", "HEADLESS-2" });
    std::map<std::string, std::string> otherEnv = desktop->clientEnvironment();
    otherEnv["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1";
    const auto other = LaunchedProgram::start(
        { KV_PLAIN_WINDOW_PROGRAM, "--title", "Other program" }, otherEnv, m_folder / "other-program.log");
    ASSERT_TRUE(other);
    ASSERT_TRUE(SwayUser::pollUntil([&] { return shows("Other program"); }, std::chrono::seconds(60)))
        << other->output() << windows();
    ASSERT_EQ(swayWindows(*desktop).at("Other program").rect.left(), kWidth)
        << "the other program is not on the second monitor" << windows();
    desktop->swaymsg({ "focus", "output", "HEADLESS-1" });
    std::unique_ptr<SwayUser> started;
    std::optional<SwayWindow> main;
    ASSERT_NO_FATAL_FAILURE(startNativelyOnSway(side, started, main));
    SwayUser& user = *started;

    QRect wizardRect;
    ASSERT_NO_FATAL_FAILURE(openAreaToolOnSway(user, side, main->rect.center(), "monitors", wizardRect));
    const auto overlay = user.waitForWindow("Select an area");
    ASSERT_TRUE(overlay) << "no area tool" << windows();
    // (sway centres it first, and Kelvo then has it moved.)
    if (!SwayUser::pollUntil(
            [&] {
                const auto shown = swayWindows(*desktop);
                return shown.count("Select an area")
                    && shown.at("Select an area").rect == QRect(0, 0, 2 * kWidth, kHeight);
            },
            std::chrono::seconds(20))) {
        const std::string shown = windows();
        user.close(m_kelvo->process()); // for its log
        FAIL() << "the area tool does not lie over both monitors" << shown << kelvoLog();
    }
    // (Less the pointer, which sway draws over the tool.)
    QImage picture;
    int offShared = -1;
    EXPECT_TRUE(SwayUser::pollUntil(
        [&] {
            picture = user.screen("area_tool.png");
            if (picture.size() != QSize(2 * kWidth, kHeight))
                return false;
            offShared = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = kWidth; x < 2 * kWidth; ++x)
                    offShared += (picture.pixel(x, y) & 0xFFFFFF) != 0;
            return kvtest::patternPictureDifferences(picture.copy(0, 0, kWidth, kHeight), 0, kWidth, kHeight)
                + offShared
                < kPointerPixels;
        },
        std::chrono::seconds(20)))
        << "the area tool does not show the shared monitor alone where it lies (area_tool.png); pixels "
           "shown on the other: "
        << offShared;
    const QRect area(100, 100, 500, 300);
    ASSERT_TRUE(user.drag(area.bottomRight() + QPoint(1, 1), area.topLeft()));
    const kv::Rect drawn { area.left(), area.top(), area.right() + 1, area.bottom() + 1 };
    ASSERT_NO_FATAL_FAILURE(finishAreaOnSway(user, side, drawn, wizardRect));
    const QRect areaRect(drawn.left, drawn.top, drawn.width(), drawn.height());
    QRect at;
    ASSERT_NO_FATAL_FAILURE(expectRecordingWindowBesideOnSway(side, areaRect, at));

    // The user works on the second monitor, then clicks Start.
    ASSERT_TRUE(clickToFocus(QPoint(kWidth + kWidth / 2, kHeight / 2), "Other program")) << windows();
    // The hand moves onto Start, then clicks; a click at once after the
    // pointer jumped from the other monitor can be lost, and is made again
    // while the window still shows no recording.
    const QPoint start(at.left() + at.width() * 3 / 8, at.bottom() - 14);
    auto recording = [&] { return user.screen("recording_window.png", at); };
    bool recordingStarted = false;
    for (int attempt = 0; attempt < 3 && !recordingStarted; ++attempt) {
        ASSERT_TRUE(user.moveTo(start.x(), start.y()) && side.click(start.x(), start.y()));
        recordingStarted = SwayUser::pollUntil([&] { return redIn(recording()); }, std::chrono::seconds(10));
    }
    if (!recordingStarted && !waitUntilRecording(recording)) {
        const std::string shown = windows();
        side.click(at.left() + at.width() * 7 / 8, at.bottom() - 14);
        user.close(m_kelvo->process()); // for its log
        FAIL() << "the recording did not start" << shown << kelvoLog() << m_kelvo->process().output();
    }
    EXPECT_TRUE(SwayUser::pollUntil([&] { return side.hasFocus("Other program"); }, std::chrono::seconds(20)))
        << "the program on the other monitor did not get the focus back" << windows();
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(side.program->show(step));
    ASSERT_TRUE(side.click(at.left() + at.width() * 7 / 8, at.bottom() - 14));
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "monitors" / "monitors.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    user.close(m_kelvo->process());
    expectOnlyPatternFrames(project, drawn, kelvoLog());
}

void RecordingGui::recordBesideTheArea(RecordingDesktop& side)
{
    kvtest::WaylandDesktop& desktop = side.desktop;
    // The user's program is open before Kelvo starts, and so under Kelvo's
    // windows. (Started once the wizard shows, it may come up over it: a
    // desktop may refuse Kelvo's wish to bring the wizard back up when the
    // area tool closes.)
    std::string why;
    side.program
        = kvtest::PatternClient::start(desktop, KV_PATTERN_WINDOW_PROGRAM, side.folder, &why, false, true);
    ASSERT_TRUE(side.program) << why << desktop.logs();
    ASSERT_NO_FATAL_FAILURE(startKelvoOn(desktop));
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    if (side.manages) {
        ASSERT_TRUE(side.manages("Kelvaro")) << "Kelvo's window is not the desktop's: it is not on XWayland";
    }
    if (!side.token.empty()) {
        // (Written once Kelvo runs: a first start of a new version empties
        // the profile.)
        kv::Profile profile(m_kelvo->home() / ".config/MORVANE/Kelvo.ini");
        profile.WriteProfileString("config", "cast_token_screen", side.token);
    }
    // Waits until the desktop gives the window of that title the focus.
    auto focused = [&](const std::string& title, std::chrono::seconds wait = std::chrono::seconds(20)) {
        const auto deadline = Clock::now() + wait;
        while (Clock::now() < deadline) {
            if (side.hasFocus(title))
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    };
    // Clicks at (x, y) until the window of that title has the focus: on a
    // busy desktop a click can come before the window under it is shown.
    auto clickToFocus = [&](int x, int y, const std::string& title) -> testing::AssertionResult {
        int refused = 0;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!side.click(x, y))
                ++refused;
            else if (focused(title, std::chrono::seconds(5)))
                return testing::AssertionSuccess();
        }
        const ProcessResult active
            = runProcess({ "env", "DISPLAY=" + display(), "xdotool", "getactivewindow", "getwindowname" },
                std::chrono::seconds(30));
        return testing::AssertionFailure()
            << "the desktop refused " << refused << " of 4 clicks (" << side.clickRefused
            << "); the X server's active window: " << active.out << active.err
            << "; the recorded program has the focus: " << side.program->hasFocus() << desktop.logs();
    };

    // The user clicks into Kelvo's frame first: the desktop may give the
    // focus on a click only, and the keys that open the wizard go to the
    // window that has it.
    const QRect mainRect = xdo::geometry(display(), *main);
    ASSERT_TRUE(clickToFocus(mainRect.center().x(), mainRect.center().y(), "Kelvaro"));
    const auto wizard = newProject(*main, "beside");
    ASSERT_TRUE(wizard) << "no wizard";
    // Where the desktop's portal shares no windows the area is the first
    // mode, else the second.
    if (side.sharesWindows) {
        ASSERT_TRUE(xdo::key(display(), "Down"));
    }
    ASSERT_EQ(xdo::keyUntilTitleChanges(display(), *wizard, "Return", "Choose capture mode"),
        "Capture from rectangle");
    ASSERT_TRUE(xdo::waitUntilGone(display(), *main));

    // The recorded program, alone on the screen but for the wizard.
    kvtest::PatternClient& program = *side.program;
    const QRect area(100, 100, 500, 300);
    // The area tool shows the screen as it is: the program, and the wizard
    // over it with the desktop's frame around it (a title bar, a border, a
    // shadow), which the tool's picture holds too.
    // (Where the wizard is once its page shows: the desktop may still have
    // moved it as the page changed.)
    const QRect beforeRect = xdo::geometry(display(), *wizard);
    const std::optional<kv::Rect> drawn = drawArea(*wizard, area, [&](xdo::WindowId tool) {
        expectToolShowsTheScreen(tool, xdo::geometry(display(), *wizard).adjusted(-64, -64, 64, 64));
    });
    ASSERT_TRUE(drawn) << "the area could not be drawn";
    // The wizard comes back where the user left it (the desktop's frame
    // around it makes a place the window asks for lie one title bar off).
    const auto backBy = Clock::now() + std::chrono::seconds(20);
    auto back = [&] {
        const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(display(), m_kelvo->pid());
        return std::find(shown.begin(), shown.end(), *wizard) != shown.end();
    };
    while (!back() && Clock::now() < backBy)
        std::this_thread::sleep_for(milliseconds(50));
    const QRect wizardRect = xdo::geometry(display(), *wizard);
    EXPECT_EQ(wizardRect, beforeRect)
        << "the wizard came back at " << wizardRect.x() << ", " << wizardRect.y() << ", not at "
        << beforeRect.x() << ", " << beforeRect.y();
    // A desktop may give the focus on a click only (a window's own wish
    // for it only marks the window): the user clicks a blank spot of the
    // wizard.
    ASSERT_TRUE(clickToFocus(wizardRect.left() + 20, wizardRect.bottom() - 20, "Capture from rectangle"));
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";

    const QRect areaRect(drawn->left, drawn->top, drawn->width(), drawn->height());
    QRect at;
    auto checkWindow = [&](const char* when) {
        SCOPED_TRACE(when);
        checkRecordingWindow(side, areaRect, control, at);
    };
    ASSERT_NO_FATAL_FAILURE(checkWindow("shown"));

    // The user clicks the recorded program (the desktop's own pointer, away
    // from the area and the window): it has the focus, the window stays
    // above.
    ASSERT_TRUE(clickToFocus(1000, 600, "Pattern window")) << "the clicks gave the program no focus";
    ASSERT_NO_FATAL_FAILURE(checkWindow("after the program was clicked"));
    // The desktop's own picture of the screen shows the window there.
    const QImage screen = castScreen(side);
    ASSERT_FALSE(screen.isNull());
    ASSERT_NO_FATAL_FAILURE(expectShownOnScreen(screen, *control, at, side.scale));

    // Start on the recording window: the window turns to "Recording" (its
    // state in red) and the program keeps the focus.
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 3 / 8, at.bottom() - 14)));
    ASSERT_TRUE(waitUntilRecording(*control)) << "the recording did not start";
    EXPECT_TRUE(focused("Pattern window")) << "the program lost the focus";
    ASSERT_NO_FATAL_FAILURE(checkWindow("recording"));
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(program.show(step));
    ASSERT_TRUE(xdo::click(display(), QPoint(at.left() + at.width() * 7 / 8, at.bottom() - 14)));
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "beside" / "beside.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    if (side.focusOnClickOnly) {
        ASSERT_NO_FATAL_FAILURE(expectTheFrameTakesTheFocus(side, "beside"));
    }
    closeKelvo();
    const std::string log = kelvoLog();
    expectOnlyPatternFrames(project, *drawn, log, side.scale);
}

void RecordingGui::checkRecordingWindow(
    RecordingDesktop& side, const QRect& area, std::optional<xdo::WindowId> control, QRect& at)
{
    if (const std::optional<QRect> managed = side.managedRecordingWindow()) {
        at = *managed;
    } else {
        ASSERT_TRUE(control) << "the desktop does not show the recording window";
        at = unmanagedAt(*control);
        ASSERT_FALSE(at.isEmpty()) << "the desktop does not show the recording window";
    }
    expectSmallAndBeside(at, area);
}

QImage RecordingGui::castScreen(RecordingDesktop& side)
{
    kvtest::widgetTestApp();
    // (A desktop may send a picture only when something is drawn: the
    // program draws its picture again meanwhile.)
    kv::ScreenCastSource cast(side.desktop.busAddress());
    std::atomic<bool> shot { false };
    std::thread drawing([&] {
        while (!shot && side.program->redraw())
            std::this_thread::sleep_for(milliseconds(200));
    });
    const QImage screen = cast.snapshot(side.token);
    shot = true;
    drawing.join();
    EXPECT_FALSE(screen.isNull()) << cast.lastError() << side.desktop.logs();
    screen.save(QString::fromStdString((m_folder / "screen.png").string()));
    return screen;
}

void RecordingGui::expectTheFrameTakesTheFocus(RecordingDesktop& side, const std::string& name)
{
    bool frameFocused = false;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!(frameFocused = side.hasFocus("Kelvaro - [" + name + "]")) && Clock::now() < deadline) {
        ASSERT_FALSE(side.hasFocus("Kelvaro recording")) << "the recording window took the focus";
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_TRUE(frameFocused) << "Kelvo's frame did not come back with the focus";
}

// KWin's own picture of its screen (its ScreenShot2, which the KDE test
// desktop's test hooks open to any client); null when it gave none.
QImage kwinScreen(const kvtest::WaylandDesktop& desktop)
{
    const QString name = QStringLiteral("kwin-screen");
    QImage picture;
    {
        QDBusConnection bus
            = QDBusConnection::connectToBus(QString::fromStdString(desktop.busAddress()), name);
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        QDBusMessage reply;
        {
            // The message holds a copy of the pipe's end until it goes.
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
                QStringLiteral("/org/kde/KWin/ScreenShot2"), QStringLiteral("org.kde.KWin.ScreenShot2"),
                QStringLiteral("CaptureWorkspace"));
            call << QVariantMap() << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
            close(fds[1]);
            reply = bus.call(call, QDBus::Block, 20000);
        }
        // KWin writes the pixels once it has answered, and then closes its
        // end (a minute only guards against a hang).
        QByteArray data;
        char chunk[1 << 16];
        pollfd readable { fds[0], POLLIN, 0 };
        for (ssize_t n = 1; n > 0 && poll(&readable, 1, 60000) > 0;)
            if ((n = read(fds[0], chunk, sizeof chunk)) > 0)
                data.append(chunk, qsizetype(n));
        close(fds[0]);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().value(0));
            const int width = info.value(QStringLiteral("width")).toInt();
            const int height = info.value(QStringLiteral("height")).toInt();
            const int stride = info.value(QStringLiteral("stride")).toInt();
            const auto format = QImage::Format(info.value(QStringLiteral("format")).toInt());
            if (width > 0 && height > 0 && data.size() >= qsizetype(stride) * height)
                picture
                    = QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format)
                          .convertToFormat(QImage::Format_RGB32);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return picture;
}

using KwinWindow = kvtest::WaylandDesktop::KwinWindow;

// The first of KWin's windows that `matches`; none if none does.
template <class Matches>
const KwinWindow* findKwinWindow(const std::vector<KwinWindow>& windows, Matches matches)
{
    for (const KwinWindow& w : windows)
        if (matches(w))
            return &w;
    return nullptr;
}

// KWin's windows as text, for a failure's message.
std::string kwinWindowList(kvtest::WaylandDesktop& desktop)
{
    std::string text;
    for (const KwinWindow& w : desktop.kwinWindows())
        text += "\n" + w.resourceClass + " \"" + w.caption + "\" " + std::to_string(w.x) + ","
            + std::to_string(w.y) + " " + std::to_string(w.width) + "x" + std::to_string(w.height)
            + (w.active ? " active" : "") + " stacked " + std::to_string(w.stackingOrder);
    return text;
}

// On KDE with XWayland the same, with a window's recording (KWin's virtual
// output gives a screen's recording no pictures): the portal shares the
// program's window without asking, as the permission store keeps the
// choice for the token Kelvo kept from an earlier recording. The user's
// clicks and keys go through KWin's own pointer and keyboard (the recording
// starts with its hotkey, bound through KDE's portal), and KWin tells where
// the windows are, which is above which and which has the focus.
TEST_F(RecordingOnGnomeKdeGui, OnKdeWithXWaylandTheRecordingWindowStaysAboveTheRecordedWindow)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop = kvtest::WaylandDesktop::startKde(desktopFolder.path(), &why, true, true);
    ASSERT_TRUE(desktop) << "the KDE test desktop did not start: " << why;
    auto input = kvtest::KwinFakeInput::connect(*desktop, &why);
    ASSERT_TRUE(input) << why << desktop->logs();
    // The recorded program: a normal window that KWin places mid-screen.
    auto program = kvtest::PatternClient::start(
        *desktop, KV_PATTERN_WINDOW_PROGRAM, desktopFolder.path(), &why, false, false, "800x450");
    ASSERT_TRUE(program) << why << desktop->logs();
    const std::string programClass = std::filesystem::path(KV_PATTERN_WINDOW_PROGRAM).filename().string();
    auto isProgram = [&](const KwinWindow& w) { return w.resourceClass == programClass; };
    auto listed = [&] { return kwinWindowList(*desktop); };
    const std::vector<KwinWindow> first = desktop->kwinWindows();
    const KwinWindow* recorded = findKwinWindow(first, isProgram);
    ASSERT_TRUE(recorded) << "KWin does not list the program's window" << listed();
    const QRect recordedRect(recorded->x, recorded->y, recorded->width, recorded->height);
    const std::string token = "5eeded00-0000-4000-8000-000000000002";
    ASSERT_TRUE(desktop->seedKdeWindow(token, recorded->id)) << desktop->logs();

    ASSERT_NO_FATAL_FAILURE(startKelvoOn(*desktop));
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    ASSERT_TRUE(findKwinWindow(
        desktop->kwinWindows(), [](const KwinWindow& w) { return w.caption.rfind("Kelvaro", 0) == 0; }))
        << "Kelvo's window is not KWin's: it is not on XWayland" << listed();
    {
        kv::Profile profile(m_kelvo->home() / ".config/MORVANE/Kelvo.ini");
        profile.WriteProfileString("config", "cast_token_window", token);
    }
    const auto wizard = newProject(*main, "kde");
    ASSERT_TRUE(wizard) << "no wizard";
    // KDE's portal shares windows: the window is the first mode.
    const std::string page = xdo::keyUntilTitleChanges(display(), *wizard, "Return", "Choose capture mode");
    ASSERT_EQ(page, "Capture from window");
    windowShot(*wizard, "kde_window_page.png");
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";

    auto programFocused = [&] {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            const auto windows = desktop->kwinWindows();
            if (const KwinWindow* w = findKwinWindow(windows, isProgram); w && w->active)
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    };
    // Where the window is, by KWin: above the program and without the
    // focus; one past the manager KWin draws over all windows.
    QRect at;
    auto checkWindow = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto windows = desktop->kwinWindows();
        const KwinWindow* shown = findKwinWindow(windows, isProgram);
        ASSERT_TRUE(shown) << listed();
        EXPECT_EQ(QRect(shown->x, shown->y, shown->width, shown->height), recordedRect);
        const KwinWindow* recording
            = findKwinWindow(windows, [](const KwinWindow& w) { return w.caption == "Kelvaro recording"; });
        if (recording) {
            EXPECT_FALSE(recording->active) << "the recording window took the focus";
            EXPECT_GT(recording->stackingOrder, shown->stackingOrder)
                << "the recording window is below the program" << listed();
            at = QRect(recording->x, recording->y, recording->width, recording->height);
        } else {
            at = unmanagedAt(*control);
            ASSERT_FALSE(at.isEmpty()) << "KWin does not show the recording window" << listed();
        }
        expectSmallAndBeside(at, recordedRect);
    };
    ASSERT_NO_FATAL_FAILURE(checkWindow("shown"));

    // The user clicks the recorded program: it has the focus, the window
    // stays above, and KWin's picture of the screen shows it there.
    ASSERT_TRUE(input->moveTo(recordedRect.center().x(), recordedRect.center().y()) && input->click());
    ASSERT_TRUE(programFocused()) << listed();
    ASSERT_NO_FATAL_FAILURE(checkWindow("after the program was clicked"));
    kvtest::widgetTestApp();
    const QImage screen = kwinScreen(*desktop);
    ASSERT_FALSE(screen.isNull()) << desktop->logs();
    screen.save(QString::fromStdString((m_folder / "kde_screen.png").string()));
    ASSERT_NO_FATAL_FAILURE(expectShownOnScreen(screen, *control, at));

    // Start with the hotkey that KDE's portal bound, pressed on KWin's
    // keyboard while the program has the focus; Stop with KWin's pointer.
    // The program keeps the focus.
    ASSERT_TRUE(input->press(kvtest::KwinFakeInput::kS, { kvtest::KwinFakeInput::kLeftAlt }));
    ASSERT_TRUE(waitUntilRecording(*control)) << "the hotkey did not start the recording" << desktop->logs();
    EXPECT_TRUE(programFocused()) << "the program lost the focus" << listed();
    ASSERT_NO_FATAL_FAILURE(checkWindow("recording"));
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(program->show(step));
    // KWin gives the focus as it takes the click, before it answers: the
    // recording window must not have it then (the editor comes forward
    // with the project later, which KWin lets it).
    ASSERT_TRUE(input->moveTo(at.left() + at.width() * 7 / 8, at.bottom() - 14) && input->click());
    for (const KwinWindow& w : desktop->kwinWindows())
        EXPECT_FALSE(w.active && w.caption == "Kelvaro recording") << "Stop took the focus" << listed();
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "kde" / "kde.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    closeKelvo();
    const std::string log = kelvoLog();
    expectOnlyPatternFrames(project, { 0, 0, recordedRect.width(), recordedRect.height() }, log);
}

// On KDE the window kept from an earlier recording gives way to another when
// the user asks for one ("Choose another window...", by its key): KDE's
// chooser asks as the recording starts, and the window picked there is
// recorded, not the kept one, and kept from then on. The two programs show
// different pictures, at different sizes.
TEST_F(RecordingOnKdeChooserGui, AKeptWindowGivesWayToAnotherChosenAfresh)
{
    std::string why;
    kvtest::TempDir desktopFolder;
    const auto desktop = kvtest::WaylandDesktop::startKde(
        desktopFolder.path(), &why, true, true, std::filesystem::path(KV_SOURCE_DIR) / ".deps/kde-chooser");
    ASSERT_TRUE(desktop) << "the KDE test desktop did not start: " << why;
    auto input = kvtest::KwinFakeInput::connect(*desktop, &why);
    ASSERT_TRUE(input) << why << desktop->logs();
    auto listed = [&] { return kwinWindowList(*desktop); };
    auto startProgram = [&](const std::string& name, const std::string& size) {
        std::filesystem::create_directories(desktopFolder.path() / name);
        auto program = kvtest::PatternClient::start(
            *desktop, KV_PATTERN_WINDOW_PROGRAM, desktopFolder.path() / name, &why, false, false, size);
        EXPECT_TRUE(program) << why << desktop->logs();
        return program;
    };
    const auto kept = startProgram("kept", "800x450");
    const auto other = startProgram("other", "600x400");
    ASSERT_TRUE(kept && other);
    constexpr int kOtherStep = 3; // a plain brown, where the kept one shows red on grey
    ASSERT_TRUE(other->show(kOtherStep));
    const std::vector<KwinWindow> first = desktop->kwinWindows();
    const KwinWindow* keptWindow = findKwinWindow(first, [](const KwinWindow& w) { return w.width == 800; });
    ASSERT_TRUE(keptWindow) << listed();
    const std::string token = "5eeded00-0000-4000-8000-000000000003";
    ASSERT_TRUE(desktop->seedKdeWindow(token, keptWindow->id)) << desktop->logs();

    ASSERT_NO_FATAL_FAILURE(startKelvoOn(*desktop));
    const auto main = mainWindow();
    ASSERT_TRUE(main) << m_kelvo->process().output();
    const std::filesystem::path profileFile = m_kelvo->home() / ".config/MORVANE/Kelvo.ini";
    kv::Profile(profileFile).WriteProfileString("config", "cast_token_window", token);
    const auto wizard = newProject(*main, "another");
    ASSERT_TRUE(wizard) << "no wizard";
    const std::string page = xdo::keyUntilTitleChanges(display(), *wizard, "Return", "Choose capture mode");
    ASSERT_EQ(page, "Capture from window");
    // The kept choice set aside by the button's key (again until Kelvo has
    // forgotten it: a key typed as the page opens may come before the
    // button is usable), then Finish.
    auto keptToken
        = [&] { return kv::Profile(profileFile).GetProfileString("config", "cast_token_window", ""); };
    const auto forgottenBy = Clock::now() + std::chrono::seconds(60);
    while (keptToken() == token && Clock::now() < forgottenBy) {
        ASSERT_TRUE(xdo::key(display(), "alt+a"));
        std::this_thread::sleep_for(milliseconds(500));
    }
    ASSERT_TRUE(keptToken().empty()) << "the kept choice was not set aside";
    ASSERT_TRUE(xdo::key(display(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display(), *wizard)) << "Finish did not close the wizard";
    const auto control = xdo::waitForWindow(display(), "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";

    // Start by its hotkey: KDE's chooser asks, over the programs.
    ASSERT_TRUE(input->press(kvtest::KwinFakeInput::kS, { kvtest::KwinFakeInput::kLeftAlt }));
    auto isChooser
        = [](const KwinWindow& w) { return w.resourceClass == "org.freedesktop.impl.portal.desktop.kde"; };
    QRect chooser;
    const auto askedBy = Clock::now() + std::chrono::minutes(2); // only against a hang
    while (chooser.isEmpty() && Clock::now() < askedBy) {
        const auto windows = desktop->kwinWindows();
        if (const KwinWindow* w = findKwinWindow(windows, isChooser); w && w->active)
            chooser = QRect(w->x, w->y, w->width, w->height);
        else
            std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_FALSE(chooser.isEmpty()) << "KDE's chooser did not ask" << listed() << desktop->logs();
    // The other program's tile: where its picture shows in the chooser (the
    // tiles get their pictures a little after the chooser shows; a chooser
    // not yet opaque would show the program's window through it, larger
    // than a tile). KWin sends a window's picture only as it draws, so the
    // program paints its picture again meanwhile.
    kvtest::widgetTestApp();
    const QRgb brown = kvtest::patternSteps()[kOtherStep].background & 0xFFFFFF;
    QRect tile;
    QImage screen;
    auto nextDraw = Clock::now();
    while (tile.isEmpty() && Clock::now() < askedBy) {
        if (Clock::now() >= nextDraw) {
            other->redraw();
            nextDraw = Clock::now() + std::chrono::seconds(2);
        }
        screen = kwinScreen(*desktop);
        for (int y = chooser.top(); y <= chooser.bottom() && y < screen.height(); ++y)
            for (int x = chooser.left(); x <= chooser.right() && x < screen.width(); ++x)
                if ((screen.pixel(x, y) & 0xFFFFFF) == brown)
                    tile |= QRect(x, y, 1, 1);
        if (tile.width() < 50 || tile.height() < 30 || tile.width() > chooser.width() / 2)
            tile = {};
    }
    screen.save(QString::fromStdString((m_folder / "kde_chooser.png").string()));
    ASSERT_FALSE(tile.isEmpty()) << "the chooser shows no tile of the other program (kde_chooser.png)";
    ASSERT_TRUE(input->moveTo(tile.center().x(), tile.center().y()) && input->click());
    // Share until the recording starts; KWin sends a window's picture only
    // as it draws, so the program paints its picture again meanwhile.
    const QPoint share(chooser.left() + chooser.width() / 4, chooser.bottom() - 28);
    bool recording = false;
    const auto startedBy = Clock::now() + std::chrono::minutes(2);
    auto nextTry = Clock::now();
    while (!(recording = redIn(windowShot(*control, "recording_window.png"))) && Clock::now() < startedBy) {
        if (Clock::now() >= nextTry) {
            if (findKwinWindow(desktop->kwinWindows(), isChooser)) {
                ASSERT_TRUE(input->moveTo(share.x(), share.y()) && input->click());
            }
            other->redraw();
            nextTry = Clock::now() + std::chrono::seconds(3);
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_TRUE(recording) << "the recording did not start" << listed() << desktop->logs();
    for (int step = kOtherStep + 1; step < kOtherStep + int(kvtest::patternSteps().size()); ++step)
        ASSERT_TRUE(other->show(step));
    const QRect at = unmanagedAt(*control);
    ASSERT_FALSE(at.isEmpty()) << "KWin does not show the recording window" << listed();
    ASSERT_TRUE(input->moveTo(at.left() + at.width() * 7 / 8, at.bottom() - 14) && input->click());
    const std::filesystem::path project = m_kelvo->home() / "Documents" / "another" / "another.kvr";
    ASSERT_TRUE(waitForFile(project)) << m_kelvo->process().output();
    closeKelvo();
    const std::string keptNow = keptToken();
    EXPECT_FALSE(keptNow.empty());
    EXPECT_NE(keptNow, token) << "the choice made afresh is not kept";
    expectOnlyPatternFrames(project, { 0, 0, 600, 400 }, kelvoLog());
}

} // namespace
