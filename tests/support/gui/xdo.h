// Driving real windows on a GUI test's display with xdotool and reading them
// back with xprop and ImageMagick's import, as a user would see them. Every
// call runs its tool with an argument list (never a shell string) and a
// time-out; none of them sleeps to hope that something happened.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvtest::xdo {

using WindowId = unsigned long;
using std::chrono::milliseconds;

// The first visible window whose title matches the regular expression,
// waited for up to `timeout`; none when no such window appears.
std::optional<WindowId> waitForWindow(const std::string& display, const std::string& titleRegex,
    milliseconds timeout = std::chrono::seconds(60));

// The visible windows that carry the process id (Qt marks every window it
// makes, pop-up menus included).
std::vector<WindowId> visibleWindowsOf(const std::string& display, int pid);

// Waits until `pid` shows a visible window that is not in `known`; returns it.
// `timeout` counts only while the program uses no processor time: a loaded
// machine slows it down, it does not fail it.
std::optional<WindowId> waitForNewWindowOf(const std::string& display, int pid,
    const std::vector<WindowId>& known, milliseconds timeout = std::chrono::seconds(20));

// Whether the window is shown: mapped, and its parents too.
bool isViewable(const std::string& display, WindowId window);

// Waits until the window is no longer visible; false on time-out. As for a
// new window, the time counts only while the window's program is idle.
bool waitUntilGone(
    const std::string& display, WindowId window, milliseconds timeout = std::chrono::seconds(20));

// The window's position on the screen and size (its client area, without
// the manager's frame); an empty rectangle when it cannot be read.
QRect geometry(const std::string& display, WindowId window);

// The title (_NET_WM_NAME, else WM_NAME).
std::string title(const std::string& display, WindowId window);

// An X property as xprop prints it ("NAME(TYPE) = value"); empty when unset.
std::string property(const std::string& display, WindowId window, const std::string& name);

// Raises and focuses the window and waits until it has the focus.
bool activate(const std::string& display, WindowId window);

// Waits until the window manager names `window` as the active one; false on
// time-out.
bool waitUntilActive(
    const std::string& display, WindowId window, milliseconds timeout = std::chrono::seconds(20));

// Key presses through XTest, e.g. "alt+f", "Escape", "ctrl+shift+F1".
bool key(const std::string& display, const std::string& keys);

// Presses `keys` while the window's title is `title` (a page of a dialog
// that goes on only once it is ready), waiting 2 s after each press, for up
// to `timeout`; the title then.
std::string keyUntilTitleChanges(const std::string& display, WindowId window, const std::string& keys,
    const std::string& title, milliseconds timeout = std::chrono::seconds(60));

// Moves the pointer to a screen position and clicks a button there.
bool click(const std::string& display, QPoint at, int button = 1);

// Presses the left button at `from`, moves to `to` and releases it there.
bool drag(const std::string& display, QPoint from, QPoint to);

// The whole screen as the display shows it, also written to `saveAs`; a null
// picture when import fails.
QImage screenshot(const std::string& display, const std::filesystem::path& saveAs);

// Takes screenshots until two in a row agree inside `area` (drawing and
// animations have settled) and returns the last one, also written to
// `saveAs`; a null picture when the screen does not settle in time.
QImage steadyScreenshot(const std::string& display, const QRect& area, const std::filesystem::path& saveAs,
    milliseconds timeout = std::chrono::seconds(30));

} // namespace kvtest::xdo
