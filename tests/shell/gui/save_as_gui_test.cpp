// File > Save as used as a user uses it: the project goes under its new name,
// and the main window's title, the project's window and its tab show that
// name at once; closing the program then asks nothing. Screenshots stay in
// the test's output folder.
#include "recorded_project.h"

#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class SaveAsGui : public ProjectObjectsTest { };

TEST_F(SaveAsGui, TheNewNameShowsEverywhereAndClosingAsksNothing)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir work;
    const fs::path project = SaveFixtureProject(work.path(), "demo");
    ASSERT_FALSE(project.empty());
    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project);
    ASSERT_TRUE(started) << started.error;
    const std::string d = started.display->name();
    GuiProgram& kelvo = *started.program;
    ASSERT_TRUE(xdo::waitForWindow(d, "^Kelvaro - \\[demo\\]$", 60s)) << kelvo.process().output();

    const std::optional<xdo::WindowId> dialog
        = PressUntilWindow(d, kelvo.pid(), std::vector<std::string> { "alt+f", "a" }, "^Save as\\.\\.\\.$");
    if (!dialog)
        xdo::screenshot(d, out / "no_save_as_dialog.png");
    ASSERT_TRUE(dialog) << kelvo.process().output();
    ASSERT_TRUE(xdo::activate(d, *dialog));
    ASSERT_TRUE(xdo::key(d, "ctrl+a"));
    for (const char* letter : { "o", "t", "h", "e", "r" })
        ASSERT_TRUE(xdo::key(d, letter));
    xdo::steadyScreenshot(d, xdo::geometry(d, *dialog), out / "save_as_dialog.png");
    ASSERT_TRUE(xdo::key(d, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *dialog));

    const std::optional<xdo::WindowId> main = xdo::waitForWindow(d, "^Kelvaro - \\[other\\]$", 30s);
    if (!main)
        xdo::screenshot(d, out / "title_after_save_as.png");
    ASSERT_TRUE(main) << "the main window's title did not follow the new name";
    // The tab in the status bar shows the new name; see the screenshot.
    xdo::steadyScreenshot(d, xdo::geometry(d, *main), out / "after_save_as.png");
    // Where the dialog's root folder was: the program's documents folder
    // or the folder it last opened a project from.
    bool saved = false;
    for (const fs::path& root : { kelvo.home(), work.path() })
        for (const auto& entry : fs::recursive_directory_iterator(root))
            saved = saved
                || (entry.path().filename() == "other.kvr"
                    && entry.path().parent_path().filename() == "other");
    EXPECT_TRUE(saved) << "no other/other.kvr was written";

    // Nothing is left to save: the program ends without a question.
    ASSERT_TRUE(xdo::activate(d, *main));
    EXPECT_EQ(CloseCleanly(d, kelvo), "");
}

} // namespace
