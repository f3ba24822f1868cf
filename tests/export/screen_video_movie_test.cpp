/*
 * Exports synthetic recordings as movies that carry the screen as a video stream, and checks that
 * stream with other programs. The expected pictures come from the project's compose, the actual
 * ones from ffmpeg or the browser player; for ffmpeg, bgrMd5 and decodedFrameMd5 bring both sides
 * to one hash per picture. Other tests read the movie's tags to find the frames, depth and
 * position of the video. The last test goes through ExportSwf, which decides whether to use a
 * stream at all.
 */
#include "export/screen_video_movie.h"

#include "core/util/swf_callback.h"
#include "export/export_job.h"
#include "export_runs.h"
#include "export_test_project.h"
#include "movie_view.h"
#include "support/damaged_block.h"
#include "support/fake_app_services.h"
#include "support/run_process.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "synthetic_export_test.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace kv {
namespace {

// Keeps each position once and without its order, so a test can tell which steps were reported but
// not how often.
struct CountingProgress : swf_callback {
    void SetTitle(const std::string&) override { }
    void SetFormat(const char*) override { }
    void SetRange(int) override { }
    void SetPos(int p) override { positions.insert(p); }
    void Done() override { }
    std::set<int> positions;
};

// The MD5 of each video frame as ffmpeg decodes the movie's stream to BGR24.
std::vector<std::string> decodedFrameMd5(const std::filesystem::path& movie)
{
    // With passthrough ffmpeg hands on the frames as they are coded; a constant rate could repeat
    // or drop some, and the list would no longer have one hash per video frame.
    const kvtest::ProcessResult p
        = kvtest::runProcess({ "ffmpeg", "-v", "error", "-nostdin", "-i", movie.string(), "-map", "0:v",
            "-fps_mode", "passthrough", "-pix_fmt", "bgr24", "-f", "framemd5", "-" });
    EXPECT_TRUE(p.ok()) << p.err;
    std::vector<std::string> out;
    std::istringstream lines(p.out);
    // Lines with # are headers. In the others the hash is the last field, after a comma and a
    // space, hence the + 2.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            out.push_back(line.substr(line.rfind(',') + 2));
    return out;
}

// The bytes must lie as in ffmpeg's bgr24 frames: rows from the top, three bytes a pixel, no
// padding. Going pixel by pixel leaves out the alpha bytes and line padding that a QImage's own
// memory may hold.
std::string bgrMd5(const QImage& image)
{
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

class ScreenVideoMovieTest : public kvtest::SyntheticExportTest {
protected:
    ScreenVideoMovieTest()
        : SyntheticExportTest(200, 136, kvtest::paletteColours())
    {
        project.doc->control_bar_style = 0;
        project.doc->track.visible = 0;
    }
};

TEST_F(ScreenVideoMovieTest, TheStreamDecodesToTheRecordingsPicturesExactly)
{
    project.addRandomFrames(12, 77);
    const ExportResult r = ExportSwfVideo(dir / "video.swf", *project.doc, nullptr);
    ASSERT_TRUE(r.ok()) << r.error;

    const kvtest::ProcessResult probe
        = kvtest::runProcess({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
            "stream=codec_name,width,height", "-of", "csv=p=0", (dir / "video.swf").string() });
    ASSERT_TRUE(probe.ok()) << probe.err;
    // ffmpeg calls the first Flash Screen Video codec flashsv; p=0 drops the section name in front
    // of the values.
    EXPECT_EQ(probe.out, "flashsv,200,136\n");

    std::vector<std::string> want;
    // compose(f) is the picture after recorded frame f. The lists can agree in length only if no
    // two of these frames share a movie frame, since such frames are merged.
    for (size_t f = 0; f < project.frames.size(); ++f)
        want.push_back(bgrMd5(project.compose(f)));
    EXPECT_EQ(decodedFrameMd5(dir / "video.swf"), want);
}

// A block whose packed data is damaged is left out of its video frame, which
// keeps the picture before in its place, and the end notice says how many
// frames show one.
TEST_F(ScreenVideoMovieTest, ABlockThatDoesNotUnpackKeepsThePictureBeforeAndIsNamed)
{
    project.addRandomFrames(5, 77);
    // The same block goes on both sides: damaged in the document, erased from the model that
    // compose draws from. Later pictures build on this one, so all five are compared.
    kvtest::damagePackedStream(project.doc->frames[2]->data[0]);
    project.frames[2].blocks.erase(project.frames[2].blocks.begin()); // the picture meant
    const ExportResult r = ExportSwfVideo(dir / "video.swf", *project.doc, nullptr);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.notice,
        "There are some errors in the file. Part of the data might be lost.\n"
        "Damaged frames, which show the picture before them: 1");
    std::vector<std::string> want;
    for (size_t f = 0; f < project.frames.size(); ++f)
        want.push_back(bgrMd5(project.compose(f)));
    EXPECT_EQ(decodedFrameMd5(dir / "video.swf"), want);
}

TEST_F(ScreenVideoMovieTest, TheBrowserPlayerShowsTheRecordingsPicture)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    project.addRandomFrames(12, 31);
    // The movie halts at 600 ms on the picture compose(6) draws, so the shot at 2600 ms does not
    // depend on how fast the player runs.
    project.doc->stop_flags = { 600 };
    ASSERT_TRUE(ExportSwfVideo(dir / "video.swf", *project.doc, nullptr).ok());
    const kvtest::SwfPlayResult played
        = kvtest::playSwf(dir / "video.swf", { 200, 136 }, { 2600 }, {}, kvtest::keptShots("screen-video"));
    ASSERT_TRUE(played.ok) << played.error;
    std::vector<int> owner;
    const QImage want = project.compose(6, &owner);
    EXPECT_EQ(kvtest::compare(played.images[0], want, owner, {}).differentLossless, 0) << played.pngs[0];
}

TEST_F(ScreenVideoMovieTest, RecordedFramesOfOneMovieFrameMakeOneVideoFrame)
{
    project.addFrame({ 0, { { Rect::fromSize(0, 0, 200, 136), 1 } } });
    // At 100 ms a movie frame, the times 0, 40 and 80 share frame 0, 100 falls in frame 1 and 400
    // in frame 4. t % 160 is at most 159, which keeps a block 40 wide inside the 200 columns.
    for (uint32_t t : { 40u, 80u, 100u, 400u })
        project.addFrame({ t, { { Rect::fromSize(int(t % 160), 8, 40, 40), t + 1 } } });
    CountingProgress progress;
    ASSERT_TRUE(ExportSwfVideo(dir / "video.swf", *project.doc, &progress).ok());
    const kvtest::SwfFile file = kvtest::readSwfFile((dir / "video.swf").string());
    ASSERT_TRUE(file.ok());
    std::vector<size_t> videoFrames;
    const auto frames = file.frames();
    for (size_t f = 0; f < frames.size(); ++f)
        for (const kvtest::SwfTag* t : frames[f])
            if (t->code == kvtest::swfcode::VideoFrame)
                videoFrames.push_back(f);
    EXPECT_EQ(videoFrames, (std::vector<size_t> { 0, 1, 4 }));
    EXPECT_EQ(progress.positions, (std::set<int> { 0, 1, 2 })) << "a progress step per video frame";

    // The decoded frames: the first three recorded frames in one picture.
    EXPECT_EQ(decodedFrameMd5(dir / "video.swf"),
        (std::vector<std::string> {
            bgrMd5(project.compose(2)), bgrMd5(project.compose(3)), bgrMd5(project.compose(4)) }));
}

TEST_F(ScreenVideoMovieTest, TheStreamLiesAtTheFirstDepthWhereTheCaptureLiesInTheCanvas)
{
    project.addRandomFrames(2, 5);
    const Rect capture = project.doc->capture_rect;
    struct Case {
        const char* name;
        Rect canvas;
        uint8_t bar;
        uint16_t depth;
    };
    // The stream's offset is the capture's corner minus the canvas's: 20, 10 on the larger canvas,
    // and -16, -8 on the cropped one, where it starts outside the visible area.
    const Case cases[] = {
        { "canvas as captured, no bar", capture, 0, 1 },
        { "a larger canvas", { capture.left - 20, capture.top - 10, capture.right + 30, capture.bottom + 5 },
            0, 1 },
        { "a cropped canvas with a bar",
            { capture.left + 16, capture.top + 8, capture.right, capture.bottom }, 2, 64 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.doc->canvas_rect = c.canvas;
        project.doc->control_bar_style = c.bar;
        ASSERT_TRUE(ExportSwfVideo(dir / "video.swf", *project.doc, nullptr).ok());
        const kvtest::SwfFile file = kvtest::readSwfFile((dir / "video.swf").string());
        std::vector<std::string> problems;
        const auto frames = kvtest::shownFrames(file, &problems);
        EXPECT_TRUE(problems.empty());
        ASSERT_FALSE(frames.empty());
        // The last frame is taken because a bar puts frames of its own before the recording's.
        const kvtest::ShownFrame& last = frames.back();
        ASSERT_TRUE(last.count(c.depth));
        EXPECT_EQ(last.at(c.depth).x, capture.left - c.canvas.left);
        EXPECT_EQ(last.at(c.depth).y, capture.top - c.canvas.top);
        if (c.bar == 0) {
            EXPECT_EQ(last.begin()->first, c.depth) << "nothing lies below the stream";
        }
    }
}

TEST_F(ScreenVideoMovieTest, TheJobChoosesTheStreamForMoviesUnder160Seconds)
{
    project.addRandomFrames(2, 9);
    // The limit itself is excluded: at 160000 ms the job still succeeds with screenVideo set, but
    // the movie has no video stream.
    for (uint32_t end : { 159900u, 160000u }) {
        SCOPED_TRACE(end);
        project.doc->end_time = end;
        WorkerJob job;
        job.project = project.doc.get();
        job.options.outputPath = dir / "job.swf";
        job.options.screenVideo = true;
        ASSERT_TRUE(ExportSwf(job).ok());
        const kvtest::SwfFile file = kvtest::readSwfFile((dir / "job.swf").string());
        EXPECT_EQ(file.tagsWithCode(kvtest::swfcode::DefineVideoStream).size(), end < 160000 ? 1u : 0u);
    }
}

} // namespace
} // namespace kv
