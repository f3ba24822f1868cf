#include "export/gif/export_gif.h"

#include "export/export_test_project.h"
#include "export/html_page.h"
#include "support/fake_app_services.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv {
namespace {

// Pixels of the shot that differ from the picture meant by more than a step.
int differentPixels(const QImage& shot, const QImage& want)
{
    int n = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = shot.pixel(x, y), b = want.pixel(x, y);
            n += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2
                || std::abs(qBlue(a) - qBlue(b)) > 2;
        }
    return n;
}

TEST(GifPageInBrowser, ThePageShowsTheAnimationFrameByFrame)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedTestObjects objects;
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed { services };
    kvtest::TempDir dir;
    act_palette_select("windows");
    // The palette's colours but its last, the transparent index, which the
    // export maps to the nearest other colour.
    std::vector<uint32_t> colours = kvtest::paletteColours();
    colours.pop_back();
    kvtest::SyntheticProject project(96, 64, colours);
    // Frames that stay long enough for real-time screenshots on a loaded
    // machine, whose browser may take several seconds to deliver one: the
    // second frame comes after 12 s and stays 30 s.
    project.addFrame({ 0, { { { 0, 0, 96, 64 }, 1 } } });
    project.addFrame({ 12000, { { { 10, 10, 60, 40 }, 2 } } });
    project.doc->end_time = 42000;
    GifExportOptions options;
    options.exportCursor = false;
    options.palette = act_palette_current();
    options.outputPath = dir / "movie.gif";
    ASSERT_TRUE(ExportGif(*project.doc, options, nullptr).ok());
    HtmlPageMovie movie;
    movie.canvasWidth = 96;
    movie.canvasHeight = 64;
    ASSERT_TRUE(WriteGifHtmlPage(movie, options.outputPath, dir / "movie.html"));

    const kvtest::ProcessResult r = kvtest::runWebScript("gif_page.mjs",
        { "--page", (dir / "movie.html").string(), "--out", (dir / "shots").string(), "--shot", "800",
            "--shot", "16000" });
    ASSERT_TRUE(r.ok()) << r.err;
    const QJsonObject out = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(out["naturalWidth"].toInt(), 96);
    EXPECT_TRUE(out["blocked"].toArray().isEmpty());
    EXPECT_TRUE(out["consoleErrors"].toArray().isEmpty());
    const QJsonArray shots = out["shots"].toArray();
    ASSERT_EQ(shots.size(), 2);
    // Each shot arrived while its frame was still shown; the animation began
    // before the picture counted as loaded, so the first frame's end is
    // kept clear of by 2 s.
    const QJsonArray taken = out["taken"].toArray();
    ASSERT_EQ(taken.size(), 2);
    ASSERT_LT(taken[0].toInt(), 10000) << "the browser took too long for the first shot";
    ASSERT_LT(taken[1].toInt(), 40000) << "the browser took too long for the second shot";
    for (int i = 0; i < 2; ++i) {
        const QImage shot(shots[i].toString());
        ASSERT_EQ(shot.size(), QSize(96, 64));
        EXPECT_EQ(differentPixels(shot, project.compose(size_t(i))), 0) << "shot " << i;
    }
}

} // namespace
} // namespace kv
