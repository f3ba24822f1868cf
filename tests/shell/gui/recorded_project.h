// A second of a recorded in-memory screen whose every pixel differs from its
// neighbours, saved as a project (support/gui/screen_checks.h finds it on a
// screenshot).
#pragma once

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "platform/geom.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

// A file's bytes; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);

// The fixture project v21.kvr saved as folder/<name>/<name>.kvr; that path,
// empty when it could not be saved. Needs installed app services.
std::filesystem::path SaveFixtureProject(const std::filesystem::path& folder, const std::string& name);

// The sound files the fixture project names, as short tones in `folder`: an
// export then carries them instead of naming them as missing.
void WriteFixtureSounds(const std::filesystem::path& folder);

// Loads a project file with its objects (the project objects' factory is
// installed for the load only); null when it does not load.
std::unique_ptr<kv::glimpser> LoadProject(const std::filesystem::path& path);

// A test that writes projects with objects: the kinds are registered and the
// project objects' factory installed for the test's time, the earlier
// factory put back afterwards.
class ProjectObjectsTest : public ::testing::Test {
protected:
    ProjectObjectsTest();
    ~ProjectObjectsTest() override;

private:
    kv::DocumentObjectsFactory m_previous;
};

// The program started as a user starts it with a project, on a private
// display of its own. The program ends before the display.
struct StartedProgram {
    std::unique_ptr<GuiDisplay> display;
    std::unique_ptr<GuiProgram> program;
    // What did not start; empty when all did.
    std::string error;

    explicit operator bool() const { return error.empty(); }
};

// Starts a 1280x800 display whose logs go into `folder`, the program on it
// with `project` (its log and home in `folder`, `extraEnv` added to its
// environment), and waits up to 60 s for a window titled "Kelvaro...".
StartedProgram StartWithProject(const std::filesystem::path& folder, const std::filesystem::path& project,
    const std::map<std::string, std::string>& extraEnv = {});

// Writes a desktop opener, folder/bin/xdg-open, that opens nothing but
// writes the path it is given into `opened`; returns a PATH with that folder
// first, for the program's environment.
std::string PathWithFakeOpener(const std::filesystem::path& folder, const std::filesystem::path& opened);

// The recorded area of the screen.
constexpr kv::Rect kRecordedArea { 100, 80, 420, 280 };

// The screen's pixel at (x, y), 0x00RRGGBB.
uint32_t ScreenPixel(int x, int y);

// The recorded area as a picture (RGB32).
QImage RecordedPicture();

// Records a second of the screen into folder/shown/shown.kvr and returns
// that path. Needs widgetTestApp() and installed app services.
std::filesystem::path RecordProject(const std::filesystem::path& folder);

// The box of the pixels of the recorded area, shown with its top-left corner
// at `at` on the screenshot, that differ from the recording, in recorded
// screen coordinates (those of the objects); empty when none does.
QRect ChangedRecordedBox(const QImage& shot, QPoint at);

// Takes screenshots (the last one written to `saveAs`) until the box that
// ChangedRecordedBox finds with the area at `at` is one that `expect`
// accepts, for up to 30 s; meanwhile `retry`, when given, runs again every
// 3 s (for a key that came before its command was enabled). Empty when
// accepted, else the file name and the last box.
std::string WaitForRecordedBox(const std::string& display, QPoint at, const std::filesystem::path& saveAs,
    const std::function<bool(const QRect&)>& expect, const std::function<void()>& retry = {});

// Picks the rectangle tool with Ctrl+4 and drags `box` (recorded screen
// coordinates) on the project window whose recorded area lies at `at`, until
// the box's middle shows a fill: a key that came before the project's
// commands were enabled leaves the select tool, whose drag only marks a
// rubber band (an outline, like a rectangle's). Empty once drawn, else what
// the last screenshot (`saveAs`) showed.
std::string DrawRectangleWithTool(
    const std::string& display, QPoint at, const QRect& box, const std::filesystem::path& saveAs);

// A long recording of a large area, saved as folder/large/large.kvr, that
// Compress Movie takes seconds over, also in a Release build: every frame
// after the first is one block of nearly the whole area with two small
// changes in it, which the compression cuts out. Each frame is little work
// on its own, so that a cancel is noticed soon.
std::filesystem::path MakeLargeProject(const std::filesystem::path& folder, int frames = 4000);

// Ctrl+S to the program, then waits up to 30 s for the project file's write
// time to change; false when it did not.
bool SaveWithCtrlS(const std::string& display, const std::filesystem::path& project);

// Alt+F4 to the program's active window, then waits up to 60 s for the
// program to end; empty when it ended with code 0, else what went wrong,
// with the program's output.
std::string CloseCleanly(const std::string& display, GuiProgram& program);

// Waits up to a minute for the program's project window to show the
// recorded area, clicking its splash away; where the area's top-left corner
// lies on the screen, none when it does not show. `picture` is the part of
// the recording to look for (its top rows when objects may cover the rest);
// the last screenshot is written to `saveAs`.
std::optional<QPoint> WaitForRecordingShown(
    const std::string& display, int pid, const QImage& picture, const std::filesystem::path& saveAs);

// A recorded project open in the program, which runs on a display of its
// own and shows the recording.
struct OpenedRecording {
    std::filesystem::path project;
    StartedProgram started;
    // Where the recorded area's top-left corner lies on the screen.
    std::optional<QPoint> at;
    // What failed; empty when the recording shows.
    std::string error;
};

// Records a project into `projects` (RecordProject), starts the program
// with it, its output in `folder` (StartWithProject), and waits for the
// recording to show (WaitForRecordingShown, the last screenshot written to
// folder/`shot`). Needs widgetTestApp() and installed app services.
OpenedRecording OpenRecording(
    const std::filesystem::path& projects, const std::filesystem::path& folder, const std::string& shot);

// Sends `key` to the program's main window until a window titled to match
// `title` shows, for up to 90 s: each round clicks a splash (or tip) away, or
// else the empty end of the main toolbar (a key that came while the program
// had no active window reached no command), as a user would. None when no
// such window showed.
std::optional<xdo::WindowId> PressUntilWindow(
    const std::string& display, int pid, const std::string& key, const std::string& title);
// The same with keys pressed one after the other, e.g. a menu's and its
// item's.
std::optional<xdo::WindowId> PressUntilWindow(
    const std::string& display, int pid, const std::vector<std::string>& keys, const std::string& title);

// The columns of text in the message pane of the main window's status bar
// (its left 320 pixels along the window's bottom edge), waited for up to 30 s
// until the pane shows text (more than 60 columns) or none, as `shows` asks;
// the last screenshot is written to `saveAs`.
int StatusPaneColumns(
    const std::string& display, xdo::WindowId main, const std::filesystem::path& saveAs, bool shows);

} // namespace kvtest
