// A pointer from the pointer library, chosen in the mouse sheet as a user
// chooses it, reaches the exported movie: Ctrl+P on the timeline's mouse row,
// a click into the library list and two rows down to "arrow_large.png",
// Replace, OK, then Ctrl+E and Return. The movie's pointer bitmap is read
// back with our SWF reader and holds the library picture pixel for pixel.
// Screenshots stay in the test's output folder.
#include "recorded_project.h"

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/shap_kind_registry.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/kvr_fixture_files.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The white list boxes that a row of the screenshot crosses, left to right:
// runs of at least 100 white pixels.
std::vector<std::pair<int, int>> WhiteRuns(const QImage& shot, int y, int from, int to)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int x = from; x <= to + 1; ++x) {
        const bool white = x <= to && (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        if (white && start < 0)
            start = x;
        if (!white && start >= 0) {
            if (x - start >= 100)
                runs.emplace_back(start, x - 1);
            start = -1;
        }
    }
    return runs;
}

// Whether a lossless bitmap of the movie holds the picture: the same size,
// and every pixel the same premultiplied ARGB (within 1 for rounding).
bool HoldsPicture(const SwfBitmap& bitmap, const QImage& picture)
{
    if (bitmap.format != 5 || bitmap.width != picture.width() || bitmap.height != picture.height()
        || bitmap.pixels.size() != size_t(bitmap.width) * bitmap.height * 4)
        return false;
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            const uint8_t* got = &bitmap.pixels[(size_t(y) * bitmap.width + size_t(x)) * 4];
            const int want[4] = { qAlpha(e), qRed(e), qGreen(e), qBlue(e) };
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(got[c]) - want[c]) > 1)
                    return false;
        }
    return true;
}

class LibraryPointerGui : public ProjectObjectsTest { };

TEST_F(LibraryPointerGui, AChosenLibraryPointerIsTheExportedMoviesPointer)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir work;
    const fs::path folder = work / "pointer";
    const fs::path project = folder / "pointer.kvr";
    {
        kv::glimpser document;
        ASSERT_TRUE(document.load(fixtureDir() / "v21.kvr"));
        // The first shape shows at the first sample.
        ASSERT_GT(document.track.cursor_count, 0);
        ASSERT_FALSE(document.track.samples.empty());
        ASSERT_EQ(document.track.samples.front().cursor, 0);
        fs::create_directories(folder);
        document.folder = folder.string();
        document.name = "pointer";
        ASSERT_TRUE(document.save());
    }
    const QImage chosen(QString::fromStdString(
        (fs::path(KV_GUI_PROGRAM).parent_path() / "data" / "mouse" / "arrow_large.png").string()));
    ASSERT_FALSE(chosen.isNull());

    // The desktop's opener: a script first on the PATH that writes down its
    // argument and opens nothing.
    const fs::path opened = work / "opened.txt";
    const std::string searchPath = PathWithFakeOpener(work.path(), opened);

    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project, { { "PATH", searchPath } });
    ASSERT_TRUE(started) << started.error;
    const std::string& name = started.display->name();
    const auto& kelvo = started.program;

    // Ctrl+P with the timeline's mouse row selected (as it is when a project
    // opens): the mouse sheet, on its pointers page.
    const std::optional<xdo::WindowId> sheet = PressUntilWindow(name, kelvo->pid(), "ctrl+p", "^Mouse$");
    if (!sheet)
        xdo::screenshot(name, out / "no_mouse_sheet.png");
    ASSERT_TRUE(sheet) << kelvo->process().output();
    const QRect box = xdo::geometry(name, *sheet);
    const QImage shot = xdo::steadyScreenshot(name, box, out / "mouse_sheet.png");
    ASSERT_FALSE(shot.isNull());

    // The second white list is the library; a click on its first row, then
    // two rows down.
    const int middle = box.top() + box.height() / 2;
    const auto lists = WhiteRuns(shot, middle, box.left(), box.right());
    ASSERT_GE(lists.size(), 2u) << "no library list at y " << middle;
    int top = middle;
    while (top > box.top() && (shot.pixel(lists[1].first + 20, top - 1) & 0xFFFFFF) == 0xFFFFFF)
        --top;
    ASSERT_TRUE(xdo::click(name, QPoint(lists[1].first + 30, top + 12)));
    ASSERT_TRUE(xdo::key(name, "Down"));
    ASSERT_TRUE(xdo::key(name, "Down"));
    ASSERT_TRUE(xdo::key(name, "alt+r")); // Replace
    xdo::steadyScreenshot(name, box, out / "replaced.png");
    ASSERT_TRUE(xdo::key(name, "alt+o")); // OK
    ASSERT_TRUE(xdo::waitUntilGone(name, *sheet));

    // Ctrl+E, and Return in the export dialog.
    const std::optional<xdo::WindowId> dialog
        = PressUntilWindow(name, kelvo->pid(), "ctrl+e", "^Export SWF$");
    ASSERT_TRUE(dialog) << kelvo->process().output();
    ASSERT_TRUE(xdo::activate(name, *dialog));
    ASSERT_TRUE(xdo::key(name, "Return"));
    // The movie is written in whole (its page may then open).
    const fs::path written = folder / "pointer.swf";
    SwfFile movie;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(written) && (movie = readSwfFile(written.string())).ok() && !movie.tags.empty())
            break;
        std::this_thread::sleep_for(500ms);
    }
    xdo::screenshot(name, out / "after_export.png");
    ASSERT_TRUE(fs::exists(written)) << kelvo->process().output();
    ASSERT_TRUE(movie.ok()) << movie.problems.front();
    int holding = 0;
    for (const SwfBitmap* bitmap : movie.all<SwfBitmap>())
        holding += HoldsPicture(*bitmap, chosen) ? 1 : 0;
    EXPECT_GE(holding, 1) << "no bitmap of the movie is the library's arrow_large.png";

    kelvo->process().stop();
}

} // namespace
