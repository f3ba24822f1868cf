// The Tools menu's long operations on a recorded project, used as a user
// uses them on a display with a window manager: Split Movie asks with its
// dialog and Cancel leaves the project as it was; Compress Movie reports the
// movie's size, and the saved result shows the same pictures as before.
// Screenshots stay in the test's output folder.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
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

} // namespace
