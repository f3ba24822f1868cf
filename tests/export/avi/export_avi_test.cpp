#include "export/avi/export_avi.h"

#include "export/avi/export_test_helpers.h"
#include "export/export_test_project.h"
#include "objects/s_rect.h"
#include "objects/s_sound_a.h"
#include "support/damaged_block.h"
#include "support/file_size_limit.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

using kvtest::runProcess;

// The project's picture after the frames up to `last`, as rows of blue,
// green, red.
std::vector<uint8_t> bgrOf(const QImage& img)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            out.push_back(uint8_t(qBlue(c)));
            out.push_back(uint8_t(qGreen(c)));
            out.push_back(uint8_t(qRed(c)));
        }
    return out;
}

std::string probe(const std::filesystem::path& file, const std::string& entries)
{
    const auto r = runProcess(
        { "ffprobe", "-v", "error", "-show_entries", entries, "-of", "default=nw=1", file.string() });
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

std::string decoded(
    const std::filesystem::path& file, const std::string& map, const std::vector<std::string>& format)
{
    std::vector<std::string> argv { "ffmpeg", "-v", "error", "-i", file.string(), "-map", map };
    argv.insert(argv.end(), format.begin(), format.end());
    argv.push_back("-");
    const auto r = runProcess(argv);
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

class ExportAviTest : public ::testing::Test {
protected:
    ExportAviTest()
        : project(64, 48, { 0xC02010, 0x10C020, 0x2010C0, 0xF0F0F0, 0x000000 })
    {
        project.doc->folder = dir.path().string();
        project.addFrame({ 0, { { { 0, 0, 64, 48 }, 1 } } });
        project.addFrame({ 100, { { { 8, 8, 40, 32 }, 2 } } });
        project.addFrame({ 200, { { { 30, 20, 64, 48 }, 3 } } });
        // The movie goes on after its last recorded frame, as a note or the
        // pointer make it do.
        project.doc->end_time = 400;
        options.outputPath = dir / "movie.avi";
        options.exportCursor = false;
    }

    // The sound object of the narration, its file in the project's folder.
    void addNarration(int32_t startMs, const std::vector<int16_t>& samples)
    {
        kvtest::writeWav16(dir / "voice.wav", 8000, 1, samples);
        auto sound = std::make_unique<SSoundA>(startMs, startMs + 1000);
        sound->fileName = "voice.wav";
        sound->streaming = 1;
        kvtest::testObjects(*project.doc).shapes.objects.push_back(std::move(sound));
    }

    kvtest::ScopedTestObjects objects;
    kvtest::TempDir dir;
    kvtest::SyntheticProject project;
    AviExportOptions options;
};

TEST_F(ExportAviTest, UncompressedFramesAreTheEditorsPicturesForTheWholeMovie)
{
    kvtest::StopAtProgress progress;
    ASSERT_TRUE(ExportAvi(*project.doc, options, &progress).ok());
    EXPECT_EQ(progress.range, 3);
    EXPECT_EQ(progress.done, 1);
    EXPECT_EQ(probe(options.outputPath, "stream=codec_type,codec_name,width,height,r_frame_rate,nb_frames"),
        "codec_name=rawvideo\ncodec_type=video\nwidth=64\nheight=48\nr_frame_rate=10/1\nnb_frames=4\n");
    // As long as the project: 0.4 s.
    EXPECT_EQ(probe(options.outputPath, "format=duration"), "duration=0.400000\n");

    const std::string frames = decoded(options.outputPath, "0:v", { "-f", "rawvideo", "-pix_fmt", "bgr24" });
    const size_t frameBytes = 64 * 48 * 3;
    ASSERT_EQ(frames.size(), 4 * frameBytes);
    // Times 0, 100, 200, 300 show, as the editing view does, every recorded
    // frame up to and at their time.
    const size_t lastShown[] = { 0, 1, 2, 2 };
    for (size_t i = 0; i < 4; ++i) {
        const std::vector<uint8_t> want = bgrOf(project.compose(lastShown[i]));
        EXPECT_EQ(0, std::memcmp(want.data(), frames.data() + i * frameBytes, frameBytes)) << "frame " << i;
    }
    EXPECT_EQ(kvtest::filesIn(dir.path()), (std::set<std::string> { "movie.avi" }));
}

// A block whose packed data is damaged (opening the project reads only its
// header) leaves the picture before it in the movie, and the movie's end
// notice says how many frames show one, as the damaged file's message does.
TEST_F(ExportAviTest, ABlockThatDoesNotUnpackKeepsThePictureBeforeAndIsNamed)
{
    std::vector<uint8_t>& data = project.doc->frames[1]->data[0];
    kvtest::damagePackedStream(data);
    ASSERT_EQ(lossless_decode(data), nullptr);

    const ExportResult written = ExportAvi(*project.doc, options, nullptr);
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(written.notice,
        "There are some errors in the file. Part of the data might be lost.\n"
        "Damaged frames, which show the picture before them: 1");
    const std::string frames = decoded(options.outputPath, "0:v", { "-f", "rawvideo", "-pix_fmt", "bgr24" });
    const size_t frameBytes = 64 * 48 * 3;
    ASSERT_EQ(frames.size(), 4 * frameBytes);
    const std::vector<uint8_t> before = bgrOf(project.compose(0));
    EXPECT_EQ(0, std::memcmp(before.data(), frames.data() + frameBytes, frameBytes)) << "time 100";
}

TEST_F(ExportAviTest, ASizeTheCompressorRefusesIsCutNotScaled)
{
    // 67 x 49 for compressors that refuse odd sizes, which take them down to
    // multiples of 4: the columns (and rows) beyond go, every other pixel
    // stays as it was. Uncompressed, so that the pixels compare exactly.
    kvtest::SyntheticProject odd(67, 49, { 0xC02010, 0x10C020, 0x2010C0 });
    odd.addFrame({ 0, { { { 0, 0, 67, 49 }, 0 } } });
    odd.addFrame({ 100, { { { 9, 7, 41, 33 }, 1 } } });
    odd.addFrame({ 200, { { { 31, 21, 67, 49 }, 2 } } });
    odd.doc->end_time = 300;
    const struct {
        bool oddWidth, oddHeight;
        int width, height;
    } cases[] = { { true, true, 64, 48 }, { true, false, 64, 49 }, { false, true, 67, 48 } };
    for (const auto& c : cases) {
        options.compressor = { "", "", 1280, 1024, c.oddWidth, c.oddHeight };
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ASSERT_TRUE(ExportAvi(*odd.doc, options, nullptr).ok()) << size;
        EXPECT_EQ(probe(options.outputPath, "stream=width,height"),
            "width=" + std::to_string(c.width) + "\nheight=" + std::to_string(c.height) + "\n");
        const std::string frames
            = decoded(options.outputPath, "0:v", { "-f", "rawvideo", "-pix_fmt", "bgr24" });
        const size_t frameBytes = size_t(c.width) * size_t(c.height) * 3;
        ASSERT_EQ(frames.size(), 3 * frameBytes) << size;
        for (size_t i = 0; i < 3; ++i) {
            const std::vector<uint8_t> want = bgrOf(odd.compose(i).copy(0, 0, c.width, c.height));
            EXPECT_EQ(0, std::memcmp(want.data(), frames.data() + i * frameBytes, frameBytes))
                << size << " frame " << i;
        }
    }
}

TEST_F(ExportAviTest, ObjectsAndPointerAreDrawnAtTheirTimesAndBlocksAreClipped)
{
    kvtest::SyntheticProject flat(64, 48, { 0x10C020 });
    flat.addFrame({ 0, { { { 0, 0, 64, 48 }, 0 } } });
    // A block reaching past the capture rectangle (a project after Canvas
    // Size) is cut at its edges.
    flat.addFrame({ 100, { { { 50, 40, 90, 70 }, 0 } } });
    flat.addFrame({ 200, {} });
    flat.doc->end_time = 300;
    auto rect = std::make_unique<SRect>(100, 150);
    rect->x1 = 110, rect->y1 = 60, rect->x2 = 130, rect->y2 = 80; // screen pixels
    rect->fillColor = 0x0000FFFF; // opaque red
    kvtest::testObjects(*flat.doc).shapes.objects.push_back(std::move(rect));
    flat.doc->track.samples.push_back({ 140, 60, 0, SAMPLE_MOVE, 0 });
    options.exportCursor = true;
    ASSERT_TRUE(ExportAvi(*flat.doc, options, nullptr).ok());
    const std::string frames = decoded(options.outputPath, "0:v", { "-f", "rawvideo", "-pix_fmt", "bgr24" });
    const size_t frameBytes = 64 * 48 * 3;
    ASSERT_EQ(frames.size(), 3 * frameBytes);
    auto pixel = [&](size_t frame, int x, int y) {
        const auto* p
            = reinterpret_cast<const uint8_t*>(frames.data()) + frame * frameBytes + size_t(y * 64 + x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(pixel(0, 20, 20), 0x10C020u);
    EXPECT_EQ(pixel(1, 20, 20), 0xFF0000u); // the rectangle from 100 to 150
    EXPECT_EQ(pixel(2, 20, 20), 0x10C020u);
    // The pointer's tip at (40, 10) paints over the recording there.
    int pointerPixels = 0;
    for (int y = 10; y < 22; ++y)
        for (int x = 40; x < 48; ++x)
            pointerPixels += pixel(0, x, y) != 0x10C020u;
    EXPECT_GT(pointerPixels, 10);
    EXPECT_EQ(pixel(0, 30, 5), 0x10C020u);
}

TEST_F(ExportAviTest, AnAlphaPointerKeepsItsShapeAndIsCutAtTheEdge)
{
    kvtest::SyntheticProject flat(64, 48, { 0x10C020 });
    flat.addFrame({ 0, { { { 0, 0, 64, 48 }, 0 } } });
    // A 4 x 8 opaque red picture with its hot spot at (1, 0), placed so
    // that its left column lies off the canvas.
    std::shared_ptr<Dib> picture = Dib::create(4, 8, 32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            picture->setPixel(x, y, 0xFFFF0000u);
    cursor_item& entry = flat.doc->track.cursors[0];
    entry.replacement = picture;
    entry.replacement_hotspot_x = 1;
    entry.replacement_hotspot_y = 0;
    flat.doc->track.samples.push_back({ 100, 60, 0, SAMPLE_MOVE, 0 }); // canvas (0, 10)
    options.exportCursor = true;
    ASSERT_TRUE(ExportAvi(*flat.doc, options, nullptr).ok());
    const std::string frames = decoded(options.outputPath, "0:v", { "-f", "rawvideo", "-pix_fmt", "bgr24" });
    ASSERT_EQ(frames.size(), 64u * 48 * 3);
    std::string painted;
    for (int y = 8; y < 20; ++y) {
        for (int x = 0; x < 5; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(frames.data()) + size_t(y * 64 + x) * 3;
            painted += p[2] == 0xFF && p[1] == 0 && p[0] == 0 ? '#' : '.';
        }
        painted += '\n';
    }
    EXPECT_EQ(
        painted, ".....\n.....\n###..\n###..\n###..\n###..\n###..\n###..\n###..\n###..\n.....\n.....\n");
}

TEST_F(ExportAviTest, NarrationIsPcmAtItsRateFromItsStart)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < 2400; ++i)
        samples.push_back(int16_t((i * 37) % 20000 - 10000));
    addNarration(100, samples); // starts 100 ms into the movie
    const ExportResult written = ExportAvi(*project.doc, options, nullptr);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.notice, "");
    EXPECT_EQ(probe(options.outputPath, "stream=codec_type,codec_name,sample_rate,channels"),
        "codec_name=rawvideo\ncodec_type=video\ncodec_name=pcm_s16le\ncodec_type=audio\nsample_rate=8000\n"
        "channels=1\n");
    const std::string audio = decoded(options.outputPath, "0:a", { "-f", "s16le" });
    std::vector<int16_t> want(800, 0); // 100 ms of silence first
    want.insert(want.end(), samples.begin(), samples.end());
    ASSERT_EQ(audio.size(), want.size() * 2);
    EXPECT_EQ(0, std::memcmp(audio.data(), want.data(), audio.size()));

    // Without "Export sound" there is no audio stream.
    options.exportSound = false;
    ASSERT_TRUE(ExportAvi(*project.doc, options, nullptr).ok());
    EXPECT_EQ(probe(options.outputPath, "stream=codec_type"), "codec_type=video\n");
}

// A narration whose header cannot be true (damage, most likely) or whose
// rate no movie plays is left out of the movie, and the user is told which
// sound and why.
TEST_F(ExportAviTest, ASoundOfImpossibleFormatIsLeftOutAndNamed)
{
    struct Case {
        uint32_t rate;
        int channels;
        const char* says;
    };
    const Case cases[] = {
        { 4294967295u, 1, "voice.wav: its header names a rate of 2147483647 Hz" }, // the top bit is not read
        { 1, 1, "voice.wav: its header names a rate of 1 Hz" },
        { 8000, 65535, "voice.wav: its header names 65535 channels" },
        { 300000, 1, "voice.wav (1 × 16 bits, 300000 Hz)" },
    };
    addNarration(0, std::vector<int16_t>(2400, 1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        kvtest::writeWav16(dir / "voice.wav", int(c.rate), c.channels, std::vector<int16_t>(2400, 1000));
        const ExportResult r = ExportAvi(*project.doc, options, nullptr);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_NE(r.notice.find(c.says), std::string::npos) << r.notice;
        EXPECT_EQ(probe(options.outputPath, "stream=codec_type"), "codec_type=video\n");
    }
}

// A PCM header of a width that is no whole number of bytes is not taken for
// 8-bit samples: the sound is named, not turned into noise.
TEST_F(ExportAviTest, PcmOfAnOddWidthIsNamedNotPlayedAsNoise)
{
    addNarration(0, std::vector<int16_t>(2400, 1000));
    for (int bits : { 0, 7, 12 }) {
        SCOPED_TRACE(bits);
        using namespace kvtest::wavefile;
        const Bytes file
            = riff({ chunk("fmt ", fmtBody(1, 1, 8000, uint16_t(bits))), chunk("data", Bytes(4800, 0x55)) });
        std::ofstream(dir / "voice.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        const ExportResult r = ExportAvi(*project.doc, options, nullptr);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_NE(
            r.notice.find("voice.wav: it holds " + std::to_string(bits) + "-bit samples"), std::string::npos)
            << r.notice;
        EXPECT_EQ(probe(options.outputPath, "stream=codec_type"), "codec_type=video\n");
    }
}

// Only the sound marked for streaming goes into the movie. When sound was
// asked for and none can go in, the notice says so and how to mark one; a
// project without sounds of its own, or an export without sound, hears
// nothing of it.
TEST_F(ExportAviTest, WhenNoSoundCanGoInTheNoticeSaysWhyAndHowToMarkOne)
{
    struct Case {
        const char* name;
        int plain; // sounds not marked
        bool clickSound; // a generated click sound
        bool marked; // a marked sound whose file is missing
        bool exportSound;
        std::vector<const char*> says; // parts of the notice; none: no notice
    } cases[] = {
        { "five sounds, none marked", 5, false, false, true,
            { "without sound", "\"Synchronized Streaming Sound\"", "Properties" } },
        { "the same without Export sound", 5, false, false, false, {} },
        { "no sound of the user's", 0, true, false, true, {} },
        // Named with a line break that its notice shows as a code.
        { "a marked sound that cannot be read", 1, false, true, true,
            { "without sound", "could not be read", "voi\\u2028ce.wav" } },
    };
    kvtest::writeWav16(dir / "plain.wav", 8000, 1, std::vector<int16_t>(800, 1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& shapes = kvtest::testObjects(*project.doc).shapes;
        shapes.RemoveAll();
        for (int i = 0; i < c.plain; ++i) {
            auto sound = std::make_unique<SSoundA>(100 * i, 100 * i + 100);
            sound->fileName = "plain.wav";
            shapes.objects.push_back(std::move(sound));
        }
        if (c.clickSound) {
            auto click = std::make_unique<SSoundA>(0, 100);
            click->fileName = "plain.wav";
            click->role = SOUND_ROLE_CLICK;
            click->generated = 1;
            shapes.objects.push_back(std::move(click));
        }
        if (c.marked) {
            auto sound = std::make_unique<SSoundA>(0, 1000);
            sound->fileName = "voi\u2028ce.wav";
            sound->streaming = 1;
            shapes.objects.push_back(std::move(sound));
        }
        options.exportSound = c.exportSound;
        const ExportResult r = ExportAvi(*project.doc, options, nullptr);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(probe(options.outputPath, "stream=codec_type"), "codec_type=video\n");
        if (c.says.empty()) {
            EXPECT_EQ(r.notice, "");
        }
        for (const char* part : c.says)
            EXPECT_NE(r.notice.find(part), std::string::npos) << r.notice;
    }
}

TEST_F(ExportAviTest, ALargerCaptureIsScaledNotCut)
{
    // The bottom-right block is white: cut to the top-left it would vanish.
    options.compressor.max_width = 32;
    options.compressor.max_height = 24;
    ASSERT_TRUE(ExportAvi(*project.doc, options, nullptr).ok());
    EXPECT_EQ(probe(options.outputPath, "stream=width,height"), "width=32\nheight=24\n");
    const std::string frames = decoded(options.outputPath, "0:v", { "-f", "rawvideo", "-pix_fmt", "bgr24" });
    ASSERT_EQ(frames.size(), 4u * 32 * 24 * 3);
    const std::vector<uint8_t> full = bgrOf(project.compose(2));
    const size_t last = 3 * 32 * 24 * 3;
    // Pixel (28, 20) of the small frame shows pixel (56, 40) of the capture.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(
            uint8_t(frames[last + (20 * 32 + 28) * 3 + size_t(c)]), full[(40 * 64 + 56) * 3 + size_t(c)], 24);
}

TEST_F(ExportAviTest, CompressedExportMarksKeyFramesAndClampsQuality)
{
    options.compressor = { "mpeg4", "MPEG-4", 1280, 1024, false, false };
    options.quality = 150;
    ASSERT_TRUE(ExportAvi(*project.doc, options, nullptr).ok());
    EXPECT_EQ(probe(options.outputPath, "stream=codec_name,nb_frames"), "codec_name=mpeg4\nnb_frames=4\n");
    const auto r = runProcess({ "ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
        "packet=flags", "-of", "csv=p=0", options.outputPath.string() });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.out.substr(0, 2), "K_");
}

TEST_F(ExportAviTest, CancelAndFailuresLeaveNoFileBehind)
{
    {
        std::ofstream(options.outputPath) << "earlier";
    }
    kvtest::StopAtProgress progress(1);
    EXPECT_EQ(ExportAvi(*project.doc, options, &progress).status, ExportStatus::Cancelled);
    EXPECT_EQ(kvtest::filesIn(dir.path()), (std::set<std::string> { "movie.avi" }));
    std::ifstream kept(options.outputPath);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "earlier");

    const struct {
        const char* what;
        std::string encoder;
        std::filesystem::path path;
    } failures[] = {
        { "no such folder", "", dir / "missing" / "movie.avi" },
        { "no such encoder", "no-such-encoder", dir / "other.avi" },
    };
    for (const auto& f : failures) {
        options.compressor.encoder = f.encoder;
        options.outputPath = f.path;
        const ExportResult r = ExportAvi(*project.doc, options, nullptr);
        EXPECT_EQ(r.status, ExportStatus::Failed) << f.what;
        EXPECT_FALSE(r.error.empty()) << f.what;
    }
    EXPECT_EQ(kvtest::filesIn(dir.path()), (std::set<std::string> { "movie.avi" }));

    // A disk that fills up during the export.
    options.compressor.encoder.clear();
    options.outputPath = dir / "full.avi";
    ExportResult full;
    {
        kvtest::FileSizeLimit limit(20000);
        full = ExportAvi(*project.doc, options, nullptr);
    }
    EXPECT_EQ(full.status, ExportStatus::Failed);
    EXPECT_FALSE(full.error.empty());
    EXPECT_EQ(kvtest::filesIn(dir.path()), (std::set<std::string> { "movie.avi" }));
}

} // namespace
} // namespace kv
