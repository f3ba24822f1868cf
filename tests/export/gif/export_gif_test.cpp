/*
 * Checks the GIF export from its parts up to finished files. The plain tests call the planning
 * functions for image times, delays and colour tables with small literal inputs. The fixture tests
 * build a two-frame project, export it into a temporary folder, and read the result back through
 * two outside programs: gifsicle for the structure and ImageMagick's convert for the pixels. The
 * tests change the fixture's project or options before exporting, so the expected delays follow
 * from its times 0, 300 and 1250.
 */
#include "export/gif/export_gif.h"

#include "export/avi/export_test_helpers.h"
#include "export/export_test_project.h"
#include "objects/s_rect.h"
#include "support/damaged_block.h"
#include "support/file_size_limit.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace kv {
namespace {

using kvtest::runProcess;

TEST(GifPlan, ImagesAtFramesAndPointerSamplesWithTheirDelays)
{
    using Times = std::vector<GifImageTime>;
    // Each result pairs a time with the number of recorded frames begun by then: 200 still has 1,
    // 300 has 2. The sample at 400 lies after the last frame and gives no image.
    EXPECT_EQ(GifImageTimes({ 0, 300 }, { 0, 100, 200, 300, 400 }, true),
        (Times { { 0, 1 }, { 100, 1 }, { 200, 1 }, { 300, 2 } }));
    // With the flag off the pointer samples are ignored, so just the frame times 0 and 300 remain.
    EXPECT_EQ(GifImageTimes({ 0, 300 }, { 100, 200 }, false), (Times { { 0, 1 }, { 300, 2 } }));
    // Without a recorded frame there is nothing to show, so a pointer sample alone gives no image.
    EXPECT_TRUE(GifImageTimes({}, { 100 }, true).empty());
    // An object's start and end are times of their own, also after the last
    // frame, but not before the first one nor from the end on; a time met
    // twice gives one image.
    EXPECT_EQ(GifImageTimes({ 100, 300 }, { 200 }, true, { 50, 150, 200, 300, 400, 900, 1000 }, 1000),
        (Times { { 100, 1 }, { 150, 1 }, { 200, 1 }, { 300, 2 }, { 400, 2 }, { 900, 2 } }));
    // Delays are in hundredths of a second while times are in milliseconds: 300 - 0 gives 30, and
    // 1250 - 300 = 950 gives 95.
    EXPECT_EQ(GifDelay(0, 300), 30u);
    EXPECT_EQ(GifDelay(300, 1250), 95u);
    EXPECT_EQ(GifDelay(300, 300), 0u); // the end at the last frame
}

TEST(GifColourTable, TheTransparentIndexTakesNoColourFromThePalette)
{
    const GifColour a { 1, 2, 3 }, b { 4, 5, 6 }, c { 7, 8, 9 };
    // 256 different colours fill the largest table a GIF can have, so no free entry is left for
    // the transparent index.
    std::vector<GifColour> distinct;
    for (int i = 0; i < 256; ++i)
        distinct.push_back({ uint8_t(i), 0, 0 });
    // The table size is a power of two: three colours plus a transparent entry make 4. With 256
    // distinct colours the transparent index has to be 255, which leaves 255 opaque ones.
    const struct {
        std::vector<GifColour> colours;
        size_t size;
        int transparent;
        int opaque;
    } cases[] = {
        { { a, b, a, c }, 4, 2, 4 }, // a repeated entry becomes transparent
        { { a, b, c }, 4, 3, 3 }, // one entry more
        { distinct, 256, 255, 255 }, // no room: the last colour
    };
    for (const auto& c : cases) {
        const GifColourTable table = GifColourTableFor(c.colours);
        EXPECT_EQ(table.colours.size(), c.size);
        EXPECT_EQ(table.transparent, c.transparent);
        EXPECT_EQ(table.opaque, c.opaque);
    }
    // Entry 248 repeats a colour found earlier in the palette, so making it transparent costs no
    // colour, as with index 2 of the first case above.
    EXPECT_EQ(int(GifColourTableFor(GifPaletteFor(glimpser(), builtin_palette_windows())).transparent), 248)
        << "the standard colours hold their grey twice";
}

struct GifInfo {
    int images = 0;
    std::vector<std::string> delays;
    bool loops = false;
    std::string table;
    int transparentImages = 0;
};

// Runs gifsicle and picks the facts out of its text report line by line. A failed run is recorded
// as a test failure but still returns whatever was parsed, so callers then see zero images and an
// empty table.
GifInfo gifsicleInfo(const std::filesystem::path& gif)
{
    const auto r = runProcess({ "gifsicle", "--info", gif.string() });
    EXPECT_TRUE(r.ok()) << r.err;
    GifInfo info;
    std::istringstream lines(r.out);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("+ image #") != std::string::npos)
            ++info.images;
        if (line.find("transparent ") != std::string::npos)
            ++info.transparentImages;
        if (line.find("loop forever") != std::string::npos)
            info.loops = true;
        if (std::regex_search(line, m, std::regex("global color table \\[(\\d+)\\]")))
            info.table = m[1];
        // The delay is kept as the printed text, such as "0.30", so that comparing it involves no
        // floating-point rounding. The match refers into the line and is copied out before the
        // next line is read.
        if (std::regex_search(line, m, std::regex("delay ([0-9.]+)s")))
            info.delays.push_back(m[1]);
    }
    return info;
}

// Every composited frame as rows of red, green, blue, alpha.
std::string coalesced(const std::filesystem::path& gif)
{
    // Coalescing paints each image over the ones before it, so every frame comes out at full
    // canvas size with 4 bytes per pixel. Frame f therefore starts at f * width * height * 4.
    const auto r = runProcess({ "convert", gif.string(), "-coalesce", "-depth", "8", "rgba:-" });
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

class ExportGifTest : public ::testing::Test {
protected:
    ExportGifTest()
        : project(48, 32, pick({ 0, 9, 12, 79, 200 }))
    {
        options.palette = act_palette_current();
        options.exportCursor = false;
        options.outputPath = dir / "movie.gif";
        // The first frame is black (palette index 0) on its left half.
        project.addFrame({ 0, { { { 0, 0, 48, 32 }, 0 }, { { 24, 0, 48, 32 }, 1 } } });
        project.addFrame({ 300, { { { 4, 4, 20, 12 }, 2 } } });
        project.doc->end_time = 1250;
    }

    // Colours of the current palette, so that they map to themselves.
    static std::vector<uint32_t> pick(std::initializer_list<int> indices)
    {
        // The indices refer to the full palette, while the blocks of a frame number the short list
        // returned here: paint 0 is palette entry 0, and paint 1 is entry 9.
        const std::vector<uint32_t> all = kvtest::paletteColours();
        std::vector<uint32_t> out;
        for (int i : indices)
            out.push_back(all[size_t(i)]);
        return out;
    }

    kvtest::ScopedTestObjects objects;
    kvtest::TempDir dir;
    kvtest::SyntheticProject project;
    GifExportOptions options;
};

TEST_F(ExportGifTest, FramesComposeToTheRecordingWithBlackAreasOpaque)
{
    // Created without a stop point, the progress object lets the export run through, and the last
    // value reported has to be 1.
    kvtest::StopAtProgress progress;
    ASSERT_TRUE(ExportGif(*project.doc, options, &progress).ok());
    EXPECT_EQ(progress.done, 1);
    const GifInfo info = gifsicleInfo(options.outputPath);
    EXPECT_EQ(info.images, 2);
    EXPECT_TRUE(info.loops);
    // The table has 256 entries although the project draws with five colours, as it comes from the
    // palette in the options.
    EXPECT_EQ(info.table, "256");
    EXPECT_EQ(info.delays, (std::vector<std::string> { "0.30", "0.95" }));
    EXPECT_EQ(info.transparentImages, 2);

    const std::string frames = coalesced(options.outputPath);
    const size_t frameBytes = 48 * 32 * 4;
    ASSERT_EQ(frames.size(), 2 * frameBytes);
    for (size_t f = 0; f < 2; ++f) {
        const QImage want = project.compose(f);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                // Skips f whole frames of 6144 bytes, then y rows of 48 pixels, to reach the four
                // bytes of pixel (x, y).
                const uint8_t* p = reinterpret_cast<const uint8_t*>(frames.data()) + f * frameBytes
                    + size_t(y * 48 + x) * 4;
                const QRgb c = want.pixel(x, y);
                // The alpha test matters for the black half: if palette index 0 were taken as
                // transparent, its colour could still read as black while its alpha would not be
                // 255.
                wrong += p[0] != qRed(c) || p[1] != qGreen(c) || p[2] != qBlue(c) || p[3] != 255;
            }
        EXPECT_EQ(wrong, 0) << "frame " << f;
    }
}

// A block whose packed data is damaged (opening the project reads only its
// header) leaves the picture before it: the movie holds no image for its
// frame, and the end notice says how many frames show the picture before.
TEST_F(ExportGifTest, ABlockThatDoesNotUnpackKeepsThePictureBeforeAndIsNamed)
{
    // A reference, so the damage is done to the project's own block and not to a copy.
    std::vector<uint8_t>& data = project.doc->frames[1]->data[0];
    kvtest::damagePackedStream(data);
    // Makes sure the damage really stops the block from unpacking; otherwise the export below
    // would prove nothing.
    ASSERT_EQ(lossless_decode(data), nullptr);

    const ExportResult written = ExportGif(*project.doc, options, nullptr);
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(written.notice,
        "There are some errors in the file. Part of the data might be lost.\n"
        "Damaged frames, which show the picture before them: 1");
    EXPECT_EQ(gifsicleInfo(options.outputPath).images, 1);
}

// An object that shows between two recorded frames shows at its own times.
TEST_F(ExportGifTest, ObjectsShowFromTheirStartToTheirEnd)
{
    // The rectangle shows from 100 to 150 ms, between the recorded frames at 0 and 300. Its
    // coordinates are those of the screen, so the capture area's corner is added to place it at
    // 30..40 by 2..10 in the picture.
    auto rect = std::make_unique<SRect>(100, 150);
    const Rect& screen = project.doc->capture_rect;
    rect->x1 = screen.left + 30, rect->y1 = screen.top + 2, rect->x2 = screen.left + 40;
    rect->y2 = screen.top + 10;
    rect->fillColor = 0x0000FFFF; // opaque red
    kvtest::testObjects(*project.doc).shapes.objects.push_back(std::move(rect));
    ASSERT_TRUE(ExportGif(*project.doc, options, nullptr).ok());
    const GifInfo info = gifsicleInfo(options.outputPath);
    EXPECT_EQ(info.images, 4);
    // The two delays between 100 and 300 ms add up to 19 hundredths, not 20, because each is cut
    // to whole hundredths. A change at 151, just after the end time, gives 51 and 149 ms, and so 5
    // and 14.
    EXPECT_EQ(info.delays, (std::vector<std::string> { "0.10", "0.05", "0.14", "0.95" }));
    const std::string frames = coalesced(options.outputPath);
    const size_t frameBytes = 48 * 32 * 4;
    ASSERT_EQ(frames.size(), 4 * frameBytes);
    // Tests pixel (35, 5), which lies inside the rectangle, in the given composited frame.
    auto red = [&](size_t frame) {
        const auto* p
            = reinterpret_cast<const uint8_t*>(frames.data()) + frame * frameBytes + (5 * 48 + 35) * 4;
        return p[0] == 255 && p[1] == 0 && p[2] == 0;
    };
    EXPECT_FALSE(red(0));
    EXPECT_TRUE(red(1));
    EXPECT_FALSE(red(2));
    EXPECT_FALSE(red(3));
}

// Every colour of the palette shows as itself, white of the standard colours
// too.
TEST_F(ExportGifTest, AColourOfThePaletteShowsAsItself)
{
    // Each pass exports a one-colour project to the same output path, replacing the movie of the
    // pass before.
    for (const uint32_t colour : { 0xFFFFFFu, 0x808080u, 0x000000u }) {
        SCOPED_TRACE(colour);
        kvtest::SyntheticProject plain(8, 8, { colour });
        plain.addFrame({ 0, { { { 0, 0, 8, 8 }, 0 } } });
        plain.doc->end_time = 100;
        ASSERT_TRUE(ExportGif(*plain.doc, options, nullptr).ok());
        const std::string frames = coalesced(options.outputPath);
        ASSERT_EQ(frames.size(), 8u * 8 * 4);
        const auto* p = reinterpret_cast<const uint8_t*>(frames.data());
        EXPECT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], colour);
        EXPECT_EQ(p[3], 255);
    }
}

TEST_F(ExportGifTest, PointerSamplesBetweenFramesAddImages)
{
    options.exportCursor = true;
    // The pointer moves 10 pixels per sample, so each image differs from the last; equal pictures
    // would be merged. The sample at 0 falls on the first frame, which leaves images at 0, 100,
    // 200 and 300.
    for (uint32_t t : { 0u, 100u, 200u })
        project.doc->track.samples.push_back({ int16_t(110 + int(t) / 10), 60, 0, SAMPLE_MOVE, t });
    ASSERT_TRUE(ExportGif(*project.doc, options, nullptr).ok());
    const GifInfo info = gifsicleInfo(options.outputPath);
    EXPECT_EQ(info.images, 4);
    EXPECT_EQ(info.delays, (std::vector<std::string> { "0.10", "0.10", "0.10", "0.95" }));
}

TEST_F(ExportGifTest, AnUnchangedTimeAddsNoImageAndKeepsTheTime)
{
    // Nothing changes at 600, so the image from 300 stays until 900 and gets 0.60 s. The last one
    // runs from 900 to 1250, which is 0.35 s.
    project.addFrame({ 600, { { { 4, 4, 20, 12 }, 2 } } }); // paints what is there
    project.addFrame({ 900, { { { 30, 20, 40, 30 }, 3 } } });
    ASSERT_TRUE(ExportGif(*project.doc, options, nullptr).ok());
    const GifInfo info = gifsicleInfo(options.outputPath);
    EXPECT_EQ(info.images, 3);
    EXPECT_EQ(info.delays, (std::vector<std::string> { "0.30", "0.60", "0.35" }));
}

TEST_F(ExportGifTest, CancelAndFailuresLeaveNoFileBehind)
{
    kvtest::StopAtProgress progress(1);
    EXPECT_EQ(ExportGif(*project.doc, options, &progress).status, ExportStatus::Cancelled);
    EXPECT_TRUE(kvtest::filesIn(dir.path()).empty());

    // The parent folder does not exist, and the export must report that rather than create it.
    options.outputPath = dir / "missing" / "movie.gif";
    const ExportResult r = ExportGif(*project.doc, options, nullptr);
    EXPECT_EQ(r.status, ExportStatus::Failed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(kvtest::filesIn(dir.path()).empty());

    // A disk that fills up while the file is written.
    options.outputPath = dir / "movie.gif";
    ExportResult full;
    {
        // The colour table alone takes 256 * 3 = 768 bytes, so a limit of 500 is certain to stop
        // the write. The inner scope lifts the limit before the results are checked.
        kvtest::FileSizeLimit limit(500);
        full = ExportGif(*project.doc, options, nullptr);
    }
    EXPECT_EQ(full.status, ExportStatus::Failed);
    EXPECT_TRUE(kvtest::filesIn(dir.path()).empty());
}

TEST_F(ExportGifTest, AnEightBitRecordingGivesItsOwnPaletteAndEveryColourShowsItself)
{
    // Four colours, the last a colour of its own: the transparent index
    // takes a fifth entry.
    auto surface = surface_alloc(8, 4, 8, 0, 0, 0);
    ASSERT_TRUE(surface);
    // The surface allocated above serves to supply the row stride; this one has the same size but
    // a palette of just four entries.
    SurfacePtr small = Surface::make(8, 4, 8, surface->stride(), 4, 0, 0, 0);
    const uint8_t palette[12] = { 0, 0, 0, 255, 0, 0, 0, 255, 0, 250, 250, 250 };
    std::copy_n(palette, 12, small->palette());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            small->row(y)[x] = uint8_t(x / 2); // index 3 in the right quarter
    // The project's own colour list goes unused: the eight-bit frame is built by hand and put
    // straight into the document, which takes ownership of it.
    kvtest::SyntheticProject eight(8, 4, { 0 });
    auto frame = std::make_unique<rect_item>();
    frame->count = 1;
    frame->kinds[0] = BLOCK_PACKED;
    frame->rects[0] = eight.doc->capture_rect;
    frame->data[0] = lossless_encode(*small, PACK_LZO);
    eight.doc->frames.push_back(std::move(frame));

    // The palette comes from the recording, not from the options, so it has exactly the four
    // entries set above.
    const std::vector<GifColour> colours = GifPaletteFor(*eight.doc, options.palette);
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[3], (GifColour { 250, 250, 250 }));
    ASSERT_TRUE(ExportGif(*eight.doc, options, nullptr).ok());
    // Four colours and the transparent entry make five, rounded up to the next power of two, 8.
    EXPECT_EQ(gifsicleInfo(options.outputPath).table, "8");
    const std::string frames = coalesced(options.outputPath);
    ASSERT_EQ(frames.size(), 8u * 4 * 4);
    // The near-white quarter shows itself, opaque.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(frames.data()) + 7 * 4;
    // This is the last pixel of the top row, where x / 2 = 3. A value of 250 shows that the colour
    // was not moved to the white of the standard palette.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int> { 250, 250, 250, 255 }));
}

} // namespace
} // namespace kv
