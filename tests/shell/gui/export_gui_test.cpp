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
#include "support/gui/xdo.h"
#include "support/kvr_fixture_files.h"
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

} // namespace
