// A file name cannot pass itself off as another in the real kelvo: a
// project whose name holds characters that turn the text's direction, draw
// nothing or break the line shows them as codes in the frame's title, and a file that cannot be opened
// shows them so in the "Open file error!" box. The title is read as the
// window carries it; the box is read from the screen: the box of a name
// with such characters looks, pixel for pixel, like the box of the name
// that spells their codes out ("\u202E" as six characters), which it could
// not if the characters did their work.
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Hands `path` to the running kelvo (a second start with the same home
// finds it and ends); what went wrong, or empty.
std::string HandOver(const std::string& d, const fs::path& home, const fs::path& path)
{
    auto second = GuiProgram::start(d, { KV_GUI_PROGRAM, path.string() }, home);
    if (!second)
        return "the second kelvo did not start";
    if (!second->process().waitForExit(90s))
        return "the second kelvo did not hand over and end\n" + second->process().output();
    return {};
}

// The frame's title once it is `expected`, else the last one read in 90 s.
std::string TitleOnceShown(const std::string& d, xdo::WindowId frame, const std::string& expected)
{
    std::string title;
    for (auto until = std::chrono::steady_clock::now() + 90s; std::chrono::steady_clock::now() < until;) {
        title = xdo::title(d, frame);
        if (title == expected)
            break;
        std::this_thread::sleep_for(300ms);
    }
    return title;
}

// The box that kelvo shows beside its frame, as the screen shows it once it
// settled (written to saveAs), answered with Return; a null picture when
// none came in 90 s or it did not go.
QImage AnsweredBox(const std::string& d, int pid, xdo::WindowId frame, const fs::path& saveAs)
{
    std::optional<xdo::WindowId> box;
    for (auto until = std::chrono::steady_clock::now() + 90s;
         !box && std::chrono::steady_clock::now() < until;) {
        for (const xdo::WindowId w : xdo::visibleWindowsOf(d, pid))
            if (w != frame && xdo::title(d, w) == "Kelvaro")
                box = w;
        if (!box)
            std::this_thread::sleep_for(300ms);
    }
    if (!box)
        return {};
    const QRect area = xdo::geometry(d, *box);
    const QImage shot = xdo::steadyScreenshot(d, area, saveAs);
    if (shot.isNull() || area.isEmpty())
        return {};
    if (!xdo::activate(d, *box) || !xdo::key(d, "Return") || !xdo::waitUntilGone(d, *box))
        return {};
    return shot.copy(area);
}

class ShownNamesGui : public ProjectObjectsTest { };

TEST_F(ShownNamesGui, TitleAndOpenErrorBoxShowDirectionControlsAsCodes)
{
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    const fs::path out = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(out, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string d = display->name();

    // Projects whose names would read as others: the title shows their
    // controls as codes.
    const struct {
        const char* name;
        const char* title;
    } projects[] = {
        // Shown as it is: "report" then "pdf.kvr" read backwards.
        { "report\u202Efdp", "Kelvaro - [report\\u202Efdp]" },
        { "\u2066a\u2067b\u2068c\u2069d\u200F", "Kelvaro - [\\u2066a\\u2067b\\u2068c\\u2069d\\u200F]" },
        // Shown as it is: two lines, "xy" for "x" U+200B "y".
        { "pay\u2028roll\u0085x\u200By\uFEFFz\u034F",
            "Kelvaro - [pay\\u2028roll\\u0085x\\u200By\\uFEFFz\\u034F]" },
    };
    std::vector<fs::path> projectFiles;
    for (const auto& p : projects) {
        projectFiles.push_back(SaveFixtureProject(out / "projects", p.name));
        ASSERT_FALSE(projectFiles.back().empty()) << ::testing::PrintToString(services.boxTexts());
    }

    auto kelvo = GuiProgram::start(d, { KV_GUI_PROGRAM, projectFiles[0].string() }, out);
    ASSERT_TRUE(kelvo);
    const std::optional<xdo::WindowId> frame = xdo::waitForWindow(d, "^Kelvaro - \\[", 90s);
    ASSERT_TRUE(frame) << "the project did not open\n" << kelvo->process().output();
    EXPECT_EQ(TitleOnceShown(d, *frame, projects[0].title), projects[0].title);
    for (size_t i = 1; i < std::size(projects); ++i) {
        ASSERT_EQ(HandOver(d, out, projectFiles[i]), "");
        EXPECT_EQ(TitleOnceShown(d, *frame, projects[i].title), projects[i].title);
    }
    xdo::screenshot(d, out / "titled.png");

    // Files that are not projects, handed over: each box looks like the box
    // of its twin, whose name spells the codes out. The names are as long
    // as their twins', so that the boxes' layouts agree.
    const struct {
        const char* name;
        const char* twin;
    } damaged[] = {
        // Shown as it is, the name would read "invoicervk.png".
        { "invoice\u202Egnp.kvr", "invoice\\u202Egnp.kvr" },
        { "\u2066a\u2067b\u2068c\u2069d.kvr", "\\u2066a\\u2067b\\u2068c\\u2069d.kvr" },
        { "a\u200Fb\u200Ec\u061Cd.kvr", "a\\u200Fb\\u200Ec\\u061Cd.kvr" },
        // Shown as they are, these break the box's line or draw nothing.
        { "pay\u2028roll\u0085x\u200By\uFEFFz\u034F.kvr",
            "pay\\u2028roll\\u0085x\\u200By\\uFEFFz\\u034F.kvr" },
        { "a\u2029b\u00ADc\u2060d\uFE0Fe\u180E.kvr", "a\\u2029b\\u00ADc\\u2060d\\uFE0Fe\\u180E.kvr" },
    };
    const fs::path files = out / "damaged";
    fs::create_directories(files);
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.twin);
        QImage boxes[2];
        for (int i = 0; i < 2; ++i) {
            const fs::path file = files / (i == 0 ? c.name : c.twin);
            std::ofstream(file) << "not a project";
            ASSERT_EQ(HandOver(d, out, file), "");
            const fs::path shot
                = out / ("box_" + std::to_string(&c - damaged) + "_" + std::to_string(i) + ".png");
            boxes[i] = AnsweredBox(d, kelvo->pid(), *frame, shot);
            ASSERT_FALSE(boxes[i].isNull()) << "no box, or it did not go; see " << shot;
        }
        EXPECT_EQ(boxes[0].size(), boxes[1].size());
        EXPECT_TRUE(boxes[0] == boxes[1]) << "the box does not show the name's codes; see the box_ pictures";
    }
    EXPECT_EQ(xdo::title(d, *frame), projects[std::size(projects) - 1].title);
    ASSERT_TRUE(xdo::activate(d, *frame));
    EXPECT_EQ(CloseCleanly(d, *kelvo), "");
}

} // namespace
