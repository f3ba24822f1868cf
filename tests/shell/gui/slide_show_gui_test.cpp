// A slide show recorded as the presentation add-in drives it: the add-in
// starts Kelvo's begin request, stores the show window's rectangle in the
// profile once Kelvo says it is ready, and later starts the end request.
// Kelvo records exactly that rectangle into the project "PPT<n>" under
// `ppt_dir`/PowerPoint and opens it when the end request stopped it.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "platform/profile.h"
#include "recorded_project.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace kvtest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return true;
}

// (A short name: the program's socket lies in the test's folder, and a
// socket's path is limited to 107 bytes.)
TEST(SlideShowGui, PptRect)
{
    const std::filesystem::path folder = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(folder, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string name = display->name();

    const std::filesystem::path home = folder / "home";
    auto kelvo = GuiProgram::start(name, { KV_GUI_PROGRAM }, folder);
    ASSERT_TRUE(kelvo);
    ASSERT_TRUE(xdo::waitForWindow(name, "^Kelvaro", std::chrono::seconds(60)));
    // The running instance takes hand-overs once it registered.
    const std::filesystem::path ini = home / ".config/MORVANE/Kelvo.ini";
    ASSERT_TRUE(
        waitFor([&] { return FileBytes(ini).find("one=") != std::string::npos; }, std::chrono::seconds(30)))
        << FileBytes(ini);

    // The settings the add-in's options page left: start at once, no
    // reminder, no balloon; PPT0 is taken already. (Written once Kelvo
    // runs: a first start of a new version empties the profile.)
    const std::filesystem::path shows = folder / "shows";
    std::filesystem::create_directories(shows / "PowerPoint" / "PPT0");
    {
        kv::Profile profile(ini);
        profile.WriteProfileString("config", "ppt_dir", shows.string());
        profile.WriteProfileInt("config", "ppt_showmode", 0);
        profile.WriteProfileInt("config", "ppt_show_note", 0);
        profile.WriteProfileInt("config", "record_tips", 0);
    }

    auto addin = LaunchedProgram::start(
        { KV_FAKE_ADDIN, ini.string(), "300", "100", "80", "400", "300" }, {}, folder / "addin.log");
    ASSERT_TRUE(addin);
    const auto environment = privateDesktopEnvironment(name, home);
    auto begin
        = LaunchedProgram::start({ KV_GUI_PROGRAM, "-ppBeginRecord" }, environment, folder / "begin.log");
    ASSERT_TRUE(begin);
    EXPECT_TRUE(begin->waitForExit(std::chrono::seconds(30)));
    EXPECT_TRUE(addin->waitForExit(std::chrono::seconds(30))) << "Kelvo never said it was ready";

    // Kelvo records for a while, then the show ends.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto end = LaunchedProgram::start({ KV_GUI_PROGRAM, "-ppEndRecord" }, environment, folder / "end.log");
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->waitForExit(std::chrono::seconds(30)));

    const std::filesystem::path project = shows / "PowerPoint" / "PPT1" / "PPT1.kvr";
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(project); }, std::chrono::seconds(60)))
        << kelvo->process().output();
    ASSERT_TRUE(xdo::waitForWindow(name, "PPT1", std::chrono::seconds(60)));
    xdo::steadyScreenshot(name, QRect(0, 0, 1280, 800), folder / "after_show.png");

    kvtest::widgetTestApp();
    kv::installProjectObjects();
    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(project));
    EXPECT_EQ(loaded.capture_rect, (kv::Rect { 100, 80, 500, 380 }));
    ASSERT_FALSE(loaded.frames.empty());
    EXPECT_EQ(loaded.frames.front()->rects[0], loaded.capture_rect) << "the first frame is the whole show";
    kelvo->process().stop();
}

} // namespace
