// Compress Movie on a project large enough that it runs for seconds, cancelled
// from its progress dialog as a user would: the dialog goes at once, no
// result comes, and the project is as it was (the program closes without
// asking to save, and the file is untouched). The program's own log shows the
// job stopped at the frame it had reached when the cancel came; the spans from
// the cancel to the dialog's end, and from the click to the window gone as
// seen from outside (xdotool's own start-up included), are logged as well.
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(CompressCancelGui, CancelEndsTheRunningCompressionAtOnce)
{
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const fs::path project = MakeLargeProject(projects.path());
    ASSERT_TRUE(fs::exists(project));
    const std::string saved = FileBytes(project);
    std::printf("The project has %zu bytes\n", saved.size());

    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project);
    ASSERT_TRUE(started) << started.error;
    const std::string& name = started.display->name();
    const auto& kelvo = started.program;

    // Tools > Compress Movie...
    const std::optional<xdo::WindowId> progress = PressUntilWindow(
        name, kelvo->pid(), std::vector<std::string> { "alt+t", "o" }, "^Compressing movie$");
    ASSERT_TRUE(progress) << kelvo->process().output();
    const QRect box = xdo::geometry(name, *progress);
    xdo::screenshot(name, out / "compressing.png");

    // "Cancel" sits at the dialog's bottom right.
    const auto click = std::chrono::steady_clock::now();
    ASSERT_TRUE(xdo::click(name, QPoint(box.right() - 50, box.bottom() - 22)));
    ASSERT_TRUE(xdo::waitUntilGone(name, *progress, 120s)) << "the dialog stayed after Cancel";
    const auto gone
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - click);
    std::printf("From the click on Cancel to the progress dialog gone, seen from outside: %lld ms\n",
        static_cast<long long>(gone.count()));
    xdo::screenshot(name, out / "cancelled.png");

    // No result comes, and the program closes without asking to save.
    EXPECT_FALSE(xdo::waitForWindow(name, "^Kelvaro$", 2s)) << "a message box came after Cancel";
    const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(name, kelvo->pid());
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(xdo::activate(name, shown.front()));
    ASSERT_TRUE(xdo::key(name, "alt+F4"));
    const bool ended = kelvo->process().waitForExit(60s).has_value();
    if (!ended)
        xdo::screenshot(name, out / "still_running.png");
    ASSERT_TRUE(ended) << "still running after its window was closed: the project changed?";
    EXPECT_EQ(FileBytes(project), saved);

    // The program's own log: the job stopped at the step it had reached when
    // the cancel came, or the one after, never running on to its end. How
    // long that took depends on the machine's load, so it is only printed.
    const std::string log = FileBytes(kelvo->home() / ".local/share/Kelvo/kelvo.log");
    std::smatch requested, jobEnd;
    ASSERT_TRUE(std::regex_search(
        log, requested, std::regex("cancel requested at \\d+ ms, at step (\\d+) of (\\d+)")))
        << log;
    ASSERT_TRUE(std::regex_search(log, jobEnd,
        std::regex(
            "the cancelled job ended at \\d+ ms, (\\d+) ms after the cancel, at step (\\d+) of (\\d+)")))
        << log;
    const int stepAtCancel = std::stoi(requested[1].str());
    const int stepAtEnd = std::stoi(jobEnd[2].str());
    const int steps = std::stoi(jobEnd[3].str());
    std::printf("From the cancel to the dialog's end, in the program's log: %s ms, steps %d to %d of %d\n",
        jobEnd[1].str().c_str(), stepAtCancel, stepAtEnd, steps);
    EXPECT_LE(stepAtEnd, stepAtCancel + 1);
    EXPECT_LT(stepAtEnd, steps - 1);
}

} // namespace
