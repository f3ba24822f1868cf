// Projectors as a user meets them: built from the real kvplayer, started on
// a private X display with a window manager, looked at on the screen.
#include "player/projector_block.h"
#include "player/projector_packager.h"

#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/run_process.h"
#include "support/swf_oracles.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kv {
namespace {

// The share of strongly coloured pixels: the test picture's bars, not a
// window's black, white or grey.
double coloured(const QImage& image)
{
    // A pixel counts when its strongest and weakest channels differ by more than 100: pure red
    // gives 255 - 0 and counts, a grey of (128, 128, 128) gives 0 and does not. The comparison
    // adds 1 or 0.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::max({ c.red(), c.green(), c.blue() }) - std::min({ c.red(), c.green(), c.blue() })
                > 100;
        }
    // A null image has no pixels to divide by, so it counts as showing no colour.
    return image.isNull() ? 0 : double(count) / (image.width() * image.height());
}

// Starts a display for each test and names the folder for its movies, projectors and screenshots.
// Without a display the test body is skipped, so the helpers use m_display unchecked.
class KvplayerGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = kvtest::guiOutputFolder();
        std::string why;
        m_display = kvtest::GuiDisplay::start(m_folder, "1280x800x24", &why);
        if (!m_display)
            GTEST_SKIP() << why;
        // The browser engine refuses to run as root inside its sandbox.
        if (geteuid() == 0)
            m_env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--no-sandbox";
    }

    // A one-frame movie of ffmpeg's test picture, 160 x 120 pixels.
    std::filesystem::path testMovie()
    {
        const std::filesystem::path swf = m_folder / "picture.swf";
        const kvtest::ProcessResult r
            = kvtest::runProcess({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc=size=160x120:rate=10", "-frames:v", "1", "-c:v", "flashsv", swf.string() });
        // ASSERT_TRUE cannot be used in a function that returns a value, so the path comes back
        // even when ffmpeg failed.
        EXPECT_TRUE(r.ok()) << r.err;
        return swf;
    }

    std::unique_ptr<kvtest::GuiProgram> start(const std::filesystem::path& program, const std::string& name)
    {
        std::filesystem::create_directories(m_folder / name);
        return kvtest::GuiProgram::start(m_display->name(), { program.string() }, m_folder / name, m_env);
    }

    std::filesystem::path m_folder;
    std::unique_ptr<kvtest::GuiDisplay> m_display;
    std::map<std::string, std::string> m_env;
};

TEST_F(KvplayerGui, ProjectorOpensItsCaptionedWindowOnTheMoviesFirstFrame)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    const std::filesystem::path swf = testMovie();
    const std::filesystem::path exe = m_folder / "Demo.exe";
    ASSERT_TRUE(ProjectorPackager::Build({ KV_PLAYER_STUB, swf, exe, "Demo", ProjectorOptions {}.flags() }));
    // The name ends in .exe, yet the projector must be a native program: the ELF header has to
    // stay at the front of the file.
    const kvtest::ProcessResult file = kvtest::runProcess({ "file", "-b", exe.string() });
    EXPECT_NE(file.out.find("ELF"), std::string::npos) << file.out;
    EXPECT_NE(file.out.find("executable"), std::string::npos) << file.out;

    auto projector = start(exe, "projector");
    ASSERT_TRUE(projector);
    // The pattern is anchored at both ends, so the title must be the caption and nothing more.
    const auto window = kvtest::xdo::waitForWindow(m_display->name(), "^Demo$");
    ASSERT_TRUE(window) << "no window titled Demo";
    const QRect area = kvtest::xdo::geometry(m_display->name(), *window);

    // The browser player's picture of the same movie.
    const kvtest::SwfPlayResult browser
        = kvtest::playSwf(swf, { 160, 120 }, { 600 }, {}, m_folder / "browser");
    ASSERT_TRUE(browser.ok) << browser.error;
    const QImage expected = browser.images.at(0);

    // The projector shows it once its player has started.
    std::optional<QPoint> at;
    QImage shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The window may be there before the movie is drawn, so the screen is looked at again for up
    // to a minute. findPicture searches the whole window, so the height of the menu bar need not
    // be known. Each try writes over projector.png, which leaves the last look for the failure
    // message.
    while (!at && std::chrono::steady_clock::now() < deadline) {
        shot = kvtest::xdo::screenshot(m_display->name(), m_folder / "projector.png").copy(area);
        at = kvtest::findPicture(shot.convertToFormat(QImage::Format_RGB32), expected);
        if (!at)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(at) << "the projector's window never showed the browser player's picture; see "
                    << (m_folder / "projector.png").string();
}

TEST_F(KvplayerGui, WithoutPlayAndMenuTheProjectorHoldsTheFirstFrameInABareWindow)
{
    // Ten seconds of ffmpeg's moving test picture.
    const std::filesystem::path swf = m_folder / "moving.swf";
    // At 10 frames a second this makes 100 frames, and testsrc differs from frame to frame, so a
    // projector that plays does not look still.
    const kvtest::ProcessResult made = kvtest::runProcess({ "ffmpeg", "-loglevel", "error", "-y", "-f",
        "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "10", "-c:v", "flashsv", swf.string() });
    ASSERT_TRUE(made.ok()) << made.err;
    const std::filesystem::path exe = m_folder / "Still.exe";
    const ProjectorOptions options { false, false, false, true, true };
    ASSERT_TRUE(ProjectorPackager::Build({ KV_PLAYER_STUB, swf, exe, "Still", options.flags() }));

    auto projector = start(exe, "still");
    ASSERT_TRUE(projector);
    const auto window = kvtest::xdo::waitForWindow(m_display->name(), "^Still$");
    ASSERT_TRUE(window);
    // No menu bar: the movie fills the window.
    const QRect area = kvtest::xdo::geometry(m_display->name(), *window);
    EXPECT_EQ(area.size(), QSize(160, 120));
    // Once the picture is there it stays as it is.
    QImage first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        first = kvtest::xdo::screenshot(m_display->name(), m_folder / "still-first.png").copy(area);
        if (coloured(first) > 0.3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // At 10 frames a second a playing movie would be about 15 frames further on after this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const QImage later = kvtest::xdo::screenshot(m_display->name(), m_folder / "still-later.png").copy(area);
    // This comes before the comparison because two screenshots of an empty window would be equal
    // as well.
    ASSERT_GT(coloured(first), 0.3) << "the movie never showed";
    EXPECT_TRUE(kvtest::samePixelsAt(later, first, { 0, 0 })) << "the movie moved on without Play";
}

TEST_F(KvplayerGui, StrippedCopyStillRunsItsOwnStubOnTheDefaultMovie)
{
    const std::filesystem::path exe = m_folder / "Demo.exe";
    ASSERT_TRUE(
        ProjectorPackager::Build({ KV_PLAYER_STUB, testMovie(), exe, "Demo", ProjectorOptions {}.flags() }));
    const std::filesystem::path copy = m_folder / "stripped-copy";
    // strip rewrites its file in place, so it works on a copy. One left by an earlier run is
    // replaced, where copy_file would otherwise throw.
    std::filesystem::copy_file(exe, copy, std::filesystem::copy_options::overwrite_existing);
    const kvtest::ProcessResult strip = kvtest::runProcess({ "strip", copy.string() });
    ASSERT_TRUE(strip.ok()) << strip.err;
    // strip keeps what the program's headers describe, not what was appended.
    EXPECT_EQ(ReadProjectorMovie(copy).caption, "");

    auto player = start(copy, "stripped");
    ASSERT_TRUE(player);
    // The caption went with the appended data, so the window bears the title kvplayer instead of
    // Demo.
    const auto window = kvtest::xdo::waitForWindow(m_display->name(), "^kvplayer$");
    ASSERT_TRUE(window) << "the stripped copy showed no window";
    // The default movie: an empty white stage of 550 x 400 under the menu bar.
    const QRect area = kvtest::xdo::geometry(m_display->name(), *window);
    EXPECT_EQ(area.width(), 550);
    // QRect::bottom() is the last row inside the rectangle, so bottom - 399 is the first of the
    // lowest 400 rows: a window at top 0 with height 420 has bottom 419 and a stage from row 20 to
    // 419. The height of the bar is not needed.
    const QRect stage(area.left(), area.bottom() - 399, 550, 400);
    double white = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (white < 0.99 && std::chrono::steady_clock::now() < deadline) {
        const QImage shot = kvtest::xdo::screenshot(m_display->name(), m_folder / "stripped.png");
        // The stage is in screen coordinates, so the screenshot is not cropped to the window here.
        // A null screenshot counts as 0, and the loop tries again.
        white = shot.isNull() ? 0 : kvtest::shareNear(shot, stage, qRgb(255, 255, 255));
        if (white < 0.99)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_GE(white, 0.99) << "see " << (m_folder / "stripped.png").string();
}

} // namespace
} // namespace kv
