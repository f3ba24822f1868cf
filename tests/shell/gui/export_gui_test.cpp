// File > Export SWF used as a user uses it: Ctrl+E on an open project shows
// the options dialog, Return exports, and the movie and its page land beside
// the project; the page goes to the desktop's opener (a stand-in here that
// notes what it was asked to open). Screenshots stay in the test's output
// folder.
#include "recorded_project.h"

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/shap_kind_registry.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/kvr_fixture_files.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ExportGui : public ProjectObjectsTest { };

// Bands of rows with text in them (dark pixels) inside `box`: the lines of
// text a message box shows, its button's one among them.
int TextLines(const QImage& shot, const QRect& box)
{
    int lines = 0;
    bool inLine = false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const bool inked = darkPixels(shot, QRect(box.left(), y, box.width(), 1)) > 0;
        lines += inked && !inLine;
        inLine = inked;
    }
    return lines;
}

// The window the program shows next that `known` does not hold, waited for
// up to `timeout`.
std::optional<xdo::WindowId> NextWindow(const std::string& display, int pid,
    const std::vector<xdo::WindowId>& known, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    return xdo::waitForNewWindowOf(display, pid, known, timeout);
}

TEST_F(ExportGui, CtrlEWritesTheMovieAndOpensItsPage)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir work;
    const fs::path folder = work / "demo";
    const fs::path project = folder / "demo.kvr";
    {
        kv::glimpser document;
        ASSERT_TRUE(document.load(fixtureDir() / "v21.kvr"));
        fs::create_directories(folder);
        document.folder = folder.string();
        document.name = "demo";
        ASSERT_TRUE(document.save());
    }
    WriteFixtureSounds(folder);

    // The desktop's opener: a script first on the PATH that writes down its
    // argument and opens nothing.
    const fs::path opened = work / "opened.txt";
    const std::string searchPath = PathWithFakeOpener(work.path(), opened);

    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project, { { "PATH", searchPath } });
    ASSERT_TRUE(started) << started.error;
    const auto& display = started.display;
    const auto& kelvo = started.program;

    // Ctrl+E works once the project's window is active; the splash goes with
    // a click first.
    const std::optional<xdo::WindowId> dialog
        = PressUntilWindow(display->name(), kelvo->pid(), "ctrl+e", "^Export SWF$");
    if (!dialog)
        xdo::screenshot(display->name(), out / "no_export_dialog.png");
    ASSERT_TRUE(dialog) << kelvo->process().output();
    xdo::steadyScreenshot(
        display->name(), xdo::geometry(display->name(), *dialog), out / "export_dialog.png");

    ASSERT_TRUE(xdo::activate(display->name(), *dialog));
    ASSERT_TRUE(xdo::key(display->name(), "Return"));

    const fs::path movie = folder / "demo.swf";
    const fs::path page = folder / "demo.html";
    const auto written = std::chrono::steady_clock::now() + 120s;
    while (!fs::exists(opened) && std::chrono::steady_clock::now() < written)
        std::this_thread::sleep_for(200ms);
    xdo::screenshot(display->name(), out / "after_export.png");
    ASSERT_TRUE(fs::exists(opened)) << kelvo->process().output();

    EXPECT_EQ(fs::path(FileBytes(opened)).filename(), page.filename());
    const std::string swf = FileBytes(movie);
    ASSERT_GE(swf.size(), 8u);
    EXPECT_TRUE(swf.starts_with("FWS") || swf.starts_with("CWS")) << swf.substr(0, 3);
    EXPECT_TRUE(fs::exists(page));
    EXPECT_TRUE(fs::exists(folder / "demo.js"));

    ASSERT_TRUE(xdo::key(display->name(), "alt+F4"));
    const std::optional<int> code = kelvo->process().waitForExit(60s);
    ASSERT_TRUE(code) << "still running after its window was closed";
}

// The user exports again into the folder of the first export: OK asks once
// whether to replace the movie and the page's files, No keeps the dialog on
// its file name, and a name too long for the disk is refused in a box over
// the dialog whose text wraps within the screen. Yes then exports with no
// further question.
TEST_F(ExportGui, ExportingOverAnEarlierExportAsksOnce)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir work;
    const fs::path project = SaveFixtureProject(work.path(), "demo");
    ASSERT_FALSE(project.empty());
    const fs::path folder = project.parent_path();
    WriteFixtureSounds(folder);
    const fs::path opened = work / "opened.txt";
    const fs::path out = guiOutputFolder();
    StartedProgram started
        = StartWithProject(out, project, { { "PATH", PathWithFakeOpener(work.path(), opened) } });
    ASSERT_TRUE(started) << started.error;
    const std::string display = started.display->name();
    GuiProgram& kelvo = *started.program;
    auto waitForPage = [&] {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!fs::exists(opened) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        return fs::exists(opened);
    };

    // The first export writes the movie and its page.
    std::optional<xdo::WindowId> dialog = PressUntilWindow(display, kelvo.pid(), "ctrl+e", "^Export SWF$");
    ASSERT_TRUE(dialog) << kelvo.process().output();
    ASSERT_TRUE(xdo::activate(display, *dialog));
    ASSERT_TRUE(xdo::key(display, "Return"));
    ASSERT_TRUE(waitForPage()) << kelvo.process().output();
    fs::remove(opened);

    // Again: one question.
    dialog = PressUntilWindow(display, kelvo.pid(), "ctrl+e", "^Export SWF$");
    ASSERT_TRUE(dialog) << kelvo.process().output();
    ASSERT_TRUE(xdo::activate(display, *dialog));
    const QRect dialogAt = xdo::geometry(display, *dialog);
    std::vector<xdo::WindowId> known = xdo::visibleWindowsOf(display, kelvo.pid());
    ASSERT_TRUE(xdo::key(display, "Return"));
    std::optional<xdo::WindowId> question = NextWindow(display, kelvo.pid(), known);
    ASSERT_TRUE(question) << "no question";
    const QRect questionAt = xdo::geometry(display, *question);
    xdo::steadyScreenshot(display, questionAt, out / "replace_question.png");
    EXPECT_LT((questionAt.center() - dialogAt.center()).manhattanLength(), 40)
        << "the question is not over the dialog";
    ASSERT_TRUE(xdo::key(display, "n"));
    ASSERT_TRUE(xdo::waitUntilGone(display, *question));
    EXPECT_FALSE(NextWindow(display, kelvo.pid(), known, 3s)) << "a second question";
    EXPECT_EQ(xdo::title(display, *dialog), "Export SWF") << "No closed the dialog";

    // No left the file name to change: a name too long for the disk.
    const fs::path tooLong = folder / (std::string(300, 'a') + ".swf");
    ASSERT_TRUE(xdo::key(display, "ctrl+a"));
    ASSERT_TRUE(
        runProcess({ "env", "DISPLAY=" + display, "xdotool", "type", "--delay", "5", tooLong.string() }, 60s)
            .ok());
    ASSERT_TRUE(xdo::key(display, "Return"));
    const std::optional<xdo::WindowId> refusal = NextWindow(display, kelvo.pid(), known);
    ASSERT_TRUE(refusal) << "no message for the long name";
    const QRect refusalAt = xdo::geometry(display, *refusal);
    const QImage shot = xdo::steadyScreenshot(display, refusalAt, out / "long_name_message.png");
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(refusalAt)) << "the message runs off the screen";
    EXPECT_LT((refusalAt.center() - dialogAt.center()).manhattanLength(), 40)
        << "the message is not over the dialog";
    // "The file", the name over several lines, "cannot be written:", the
    // reason and the button: the 300 characters take at least three lines.
    EXPECT_GE(TextLines(shot, refusalAt.adjusted(60, 10, -10, -10)), 7)
        << "the long name does not wrap (long_name_message.png)";
    ASSERT_TRUE(xdo::key(display, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display, *refusal));

    // Back to the movie's own name: Yes replaces all, asked once.
    ASSERT_TRUE(xdo::key(display, "ctrl+a"));
    ASSERT_TRUE(runProcess(
        { "env", "DISPLAY=" + display, "xdotool", "type", "--delay", "5", (folder / "demo.swf").string() },
        60s)
                    .ok());
    ASSERT_TRUE(xdo::key(display, "Return"));
    question = NextWindow(display, kelvo.pid(), known);
    ASSERT_TRUE(question) << "no question";
    ASSERT_TRUE(xdo::key(display, "y"));
    ASSERT_TRUE(xdo::waitUntilGone(display, *question));
    known = xdo::visibleWindowsOf(display, kelvo.pid());
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    std::optional<xdo::WindowId> more;
    while (!fs::exists(opened) && !more && std::chrono::steady_clock::now() < deadline) {
        // The export's progress is a window of its own, and goes.
        more = NextWindow(display, kelvo.pid(), known, 200ms);
        if (more && xdo::title(display, *more) != "Kelvaro") {
            known.push_back(*more);
            more.reset();
        }
    }
    if (more)
        xdo::screenshot(display, out / "second_question.png");
    EXPECT_FALSE(more) << "a second question";
    EXPECT_TRUE(fs::exists(opened)) << kelvo.process().output();
    EXPECT_EQ(CloseCleanly(display, kelvo), "");
}

} // namespace
