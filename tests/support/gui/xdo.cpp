/*
 * Drives and inspects X windows by running command-line tools and reading what they print. Most
 * calls are one tool run with its own time-out, whose failure shows as false, an empty value or a
 * null image. The waiting functions repeat such runs in one of two polling loops: one with a fixed
 * deadline, the other with a limit that depends on the program's progress. No state is kept here
 * between calls, so the caller passes the display, and the window or process where one is needed,
 * each time.
 */
#include "support/gui/xdo.h"

#include "support/program_progress.h"
#include "support/run_process.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace kvtest::xdo {

namespace {

// Runs an X client of the display (through env, so that no shell is used).
ProcessResult runOn(const std::string& display, std::vector<std::string> args, milliseconds timeout)
{
    // The tool's own arguments follow, so { "xdotool", "key" } on display ":5" runs as env
    // DISPLAY=:5 xdotool key.
    args.insert(args.begin(), { "env", "DISPLAY=" + display });
    return runProcess(args, timeout);
}

// Reads decimal ids separated by white space and stops at the first text that is not a number.
// Empty output gives an empty list, which callers take as "no window".
std::vector<WindowId> parseIds(const std::string& text)
{
    std::vector<WindowId> ids;
    std::istringstream in(text);
    WindowId id = 0;
    while (in >> id)
        ids.push_back(id);
    return ids;
}

bool contains(const std::vector<WindowId>& ids, WindowId id)
{
    for (WindowId i : ids)
        if (i == id)
            return true;
    return false;
}

// Polls `done` every 50 ms until it holds or the time is up.
template <class F> bool pollUntil(F done, milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checked before the clock, so the condition is tried at least once even with a zero
        // time-out. A slow check can run past the deadline, since the time is not looked at while
        // it runs.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The whole wait for a program that keeps working, at most: a window that
// has not come by then will not.
milliseconds capFor(milliseconds timeout)
{
    // A time-out of 20 s gives 80 s, which is raised to 3 minutes; one of 60 s gives 4 minutes.
    return std::max<milliseconds>(timeout * 4, std::chrono::minutes(3));
}

// Polls `done` every 50 ms until it holds, or until the program `pid` has
// used no processor time for `timeout` (or the cap is reached).
template <class F> bool pollWhileWorking(F done, int pid, milliseconds timeout)
{
    ProgramProgress progress(pid, timeout, capFor(timeout));
    for (;;) {
        if (done())
            return true;
        if (progress.expired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The process that shows the window (Qt sets _NET_WM_PID on its windows); 0
// when unknown.
int pidOf(const std::string& display, WindowId window)
{
    const ProcessResult r
        = runOn(display, { "xdotool", "getwindowpid", std::to_string(window) }, std::chrono::seconds(20));
    // A failed run and output that is not a number both end as 0.
    return r.ok() ? std::atoi(r.out.c_str()) : 0;
}

} // namespace

std::optional<WindowId> waitForWindow(
    const std::string& display, const std::string& titleRegex, milliseconds timeout)
{
    // A fresh search each time rather than xdotool's own --sync loop, which
    // can keep waiting when a window of its first walk went away meanwhile.
    std::optional<WindowId> found;
    // The result can be ignored: `found` is set just when the poll succeeds.
    pollUntil(
        [&] {
            const ProcessResult r = runOn(display,
                { "xdotool", "search", "--onlyvisible", "--name", titleRegex }, std::chrono::seconds(20));
            const std::vector<WindowId> ids = parseIds(r.out);
            if (ids.empty())
                return false;
            found = ids.front();
            return true;
        },
        timeout);
    return found;
}

// An empty list can also mean that the tool failed; the wait below then simply tries again.
std::vector<WindowId> visibleWindowsOf(const std::string& display, int pid)
{
    const ProcessResult r = runOn(display,
        { "xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid) }, std::chrono::seconds(20));
    return parseIds(r.out);
}

// Take `known` before the action that opens the window. If it is taken afterwards, the new window
// may already be in the list and is then never reported.
std::optional<WindowId> waitForNewWindowOf(
    const std::string& display, int pid, const std::vector<WindowId>& known, milliseconds timeout)
{
    std::optional<WindowId> found;
    pollWhileWorking(
        [&] {
            for (WindowId id : visibleWindowsOf(display, pid))
                if (!contains(known, id)) {
                    found = id;
                    return true;
                }
            return false;
        },
        pid, timeout);
    return found;
}

// Looks for the map state in the tool's output. A window that no longer exists has no such state,
// so it counts as not viewable.
bool isViewable(const std::string& display, WindowId window)
{
    const std::string state
        = runOn(display, { "xwininfo", "-id", std::to_string(window) }, std::chrono::seconds(20)).out;
    return state.find("IsViewable") != std::string::npos;
}

bool waitUntilGone(const std::string& display, WindowId window, milliseconds timeout)
{
    const auto gone = [&] { return !isViewable(display, window); };
    // The process id has to be read while the window still exists. If it is unknown, perhaps
    // because the window has already gone, the plain deadline applies, and a window already gone
    // passes at the first check.
    if (const int pid = pidOf(display, window))
        return pollWhileWorking(gone, pid, timeout);
    return pollUntil(gone, timeout);
}

QRect geometry(const std::string& display, WindowId window)
{
    // xwininfo's absolute position is the client area's; xdotool's geometry
    // is off by the frame under a reparenting window manager.
    const ProcessResult r
        = runOn(display, { "xwininfo", "-id", std::to_string(window) }, std::chrono::seconds(20));
    if (!r.ok())
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        // A line such as "  Width: 640" splits into the key "Width", once its leading blanks are
        // cut, and the value 640. Lines without a colon are skipped, and keys not listed below are
        // ignored.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        const int value = std::atoi(line.c_str() + colon + 1);
        if (key == "Absolute upper-left X")
            x = value;
        else if (key == "Absolute upper-left Y")
            y = value;
        else if (key == "Width")
            w = value;
        else if (key == "Height")
            h = value;
    }
    return QRect(x, y, w, h);
}

std::string title(const std::string& display, WindowId window)
{
    const ProcessResult r
        = runOn(display, { "xdotool", "getwindowname", std::to_string(window) }, std::chrono::seconds(20));
    std::string text = r.out;
    // The tool ends its output with a newline, which would make comparisons with a plain title
    // fail.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string property(const std::string& display, WindowId window, const std::string& name)
{
    // The display goes in as xprop's own option, so env is not needed here.
    const ProcessResult r = runProcess(
        { "xprop", "-display", display, "-id", std::to_string(window), name }, std::chrono::seconds(20));
    // For an unset property xprop prints "not found" and may still report success, so the text is
    // checked as well as the status.
    if (!r.ok() || r.out.find("not found") != std::string::npos)
        return {};
    return r.out;
}

bool activate(const std::string& display, WindowId window)
{
    return runOn(
        display, { "xdotool", "windowactivate", "--sync", std::to_string(window) }, std::chrono::seconds(20))
        .ok();
}

// Asks the window manager again on each poll; a failed query yields no id and counts as not yet
// active.
bool waitUntilActive(const std::string& display, WindowId window, milliseconds timeout)
{
    return pollUntil(
        [&] {
            const ProcessResult r
                = runOn(display, { "xdotool", "getactivewindow" }, std::chrono::seconds(20));
            const std::vector<WindowId> ids = parseIds(r.out);
            return !ids.empty() && ids.front() == window;
        },
        timeout);
}

// The keys go to whichever window has the focus, not to `window`, so that window must be active
// before the call.
std::string keyUntilTitleChanges(const std::string& display, WindowId window, const std::string& keys,
    const std::string& title, milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The parameter `title` hides the function of that name, hence the xdo:: prefix.
    while (xdo::title(display, window) == title && std::chrono::steady_clock::now() < deadline) {
        if (!key(display, keys))
            break;
        // Returns soon after the title changes, so the keys are not pressed again on the page that
        // follows. The last wait can overrun the deadline by about 2 s.
        pollUntil([&] { return xdo::title(display, window) != title; }, std::chrono::seconds(2));
    }
    return xdo::title(display, window);
}

bool key(const std::string& display, const std::string& keys)
{
    return runOn(display, { "xdotool", "key", "--clearmodifiers", keys }, std::chrono::seconds(20)).ok();
}

// Move and click share one tool run; --sync makes the click wait until the pointer has moved.
bool click(const std::string& display, QPoint at, int button)
{
    return runOn(display,
        { "xdotool", "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click",
            std::to_string(button) },
        std::chrono::seconds(20))
        .ok();
}

bool drag(const std::string& display, QPoint from, QPoint to)
{
    // Step by step, one tool run per step: a window manager that grabs the
    // pointer on the press then sees the motion after its grab, as it does
    // with a hand on the mouse.
    auto moveTo = [&](QPoint p) {
        return runOn(display,
            { "xdotool", "mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y()) },
            std::chrono::seconds(20))
            .ok();
    };
    if (!moveTo(from) || !runOn(display, { "xdotool", "mousedown", "1" }, std::chrono::seconds(20)).ok())
        return false;
    constexpr int kSteps = 8;
    bool ok = true;
    // Multiplying before dividing makes the last step land exactly on `to`. From (0,0) to (80,40)
    // the stops are (10,5), (20,10) and so on up to (80,40).
    for (int i = 1; i <= kSteps && ok; ++i)
        ok = moveTo(from + (to - from) * i / kSteps);
    // The release comes before `ok` in the condition so that it is sent even when a move failed;
    // otherwise the button would stay pressed for later calls.
    return runOn(display, { "xdotool", "mouseup", "1" }, std::chrono::seconds(20)).ok() && ok;
}

QImage screenshot(const std::string& display, const std::filesystem::path& saveAs)
{
    // The target folder must exist before import writes into it.
    std::filesystem::create_directories(saveAs.parent_path());
    const ProcessResult r = runProcess(
        { "import", "-display", display, "-window", "root", saveAs.string() }, std::chrono::seconds(60));
    if (!r.ok())
        return {};
    return QImage(QString::fromStdString(saveAs.string()));
}

QImage steadyScreenshot(
    const std::string& display, const QRect& area, const std::filesystem::path& saveAs, milliseconds timeout)
{
    QImage last;
    QImage steady;
    pollUntil(
        [&] {
            // Each round writes to the same file, so after a time-out it may hold a picture
            // although the result is null.
            QImage shot = screenshot(display, saveAs);
            // A failed shot leaves `last` alone, so the next good one is compared with the last
            // good one.
            if (shot.isNull())
                return false;
            const QRect r = area & shot.rect();
            // Changes outside the area, such as a clock elsewhere on the screen, do not count. The
            // first shot has no predecessor and cannot be steady.
            const bool same = !last.isNull() && shot.copy(r) == last.copy(r);
            last = shot;
            if (same)
                steady = shot;
            return same;
        },
        timeout);
    return steady;
}

} // namespace kvtest::xdo
