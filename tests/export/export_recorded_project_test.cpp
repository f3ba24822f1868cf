// A project recorded by the recording engine on a private X screen, saved
// and loaded again, goes through the whole SWF export. The movie must read
// in our SWF reader and in swf-parser, keep on its display list exactly the
// blocks that newer blocks have not covered completely, and play in the
// browser player showing, at each change of the recording, the picture the
// project composes at that frame's time, until it stops at a stop flag that
// was added to the project before the export.
#include "export/export_job.h"

#include "../capture/headless_recorder.h"
#include "core/imaging/act_palette.h"
#include "export_test_project.h"
#include "objects/document_objects_impl.h"
#include "platform/tick_clock.h"
#include "support/fake_app_services.h"
#include "support/scoped_env.h"
#include "support/swf_display_list.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

// X headers last: their macros clash with the headers above.
#include "../capture/x_drawing_client.h"

namespace {

using namespace std::chrono_literals;
using kv::Rect;
namespace fs = std::filesystem;

constexpr Rect kArea { 40, 30, 440, 330 };
constexpr auto kHold = 1000ms; // how long each change stays on the screen

// One change on the screen: busy rectangles of 4 × 4 cells in palette colours
// (they stay lossless), or a rectangle of one colour (seed 0), which makes
// a block small enough to become JPEG in the high quality.
struct Paint {
    Rect rect; // screen pixels
    uint32_t seed;
    uint32_t colour = 0; // for seed 0
};

const std::vector<std::vector<Paint>> kSteps = {
    { { { 100, 80, 200, 160 }, 2 } },
    // Covers the first change's block completely (its block is grown by 2).
    { { { 90, 70, 210, 175 }, 3 }, { { 300, 200, 380, 260 }, 4 } },
    { { { 380, 100, 390, 110 }, 0, 0xC0C0C0 } },
    // Covers parts of both blocks of the second change.
    { { { 180, 150, 320, 240 }, 5 } },
    // After the stop flag: the movie must never show it.
    { { { 60, 60, 420, 300 }, 6 } },
};
constexpr size_t kStopStep = 3;

struct Recording {
    std::vector<uint32_t> drawn; // per change, the recording clock once the server drew it
    std::unique_ptr<kv::glimpser> project; // loaded from the saved file
    std::vector<std::string> messages; // what the engine reported
};

// Records the changes above at 10 frames per second with the given grabber
// (1 XGetImage, 0 MIT-SHM) and loads the saved project.
Recording Record(const std::string& display, int captureType, const fs::path& folder)
{
    Recording out;
    const std::vector<uint32_t> colours = kvtest::paletteColours();
    kvtest::DrawingClient client(display);
    if (!client.ok())
        return out;
    auto paint = [&](const Paint& p) {
        if (p.seed == 0)
            return client.fill(p.rect, p.colour);
        client.paint(p.rect, [&](int x, int y) {
            return kvtest::paintAt({ p.rect, p.seed }, colours, x, y);
        });
    };
    // Busy on the left, one grey on the right.
    paint({ { kArea.left, kArea.top, 240, kArea.bottom }, 1 });
    paint({ { 240, kArea.top, kArea.right, kArea.bottom }, 0, 0x808080 });

    kvtest::HeadlessRecorder recorder(kvtest::x11CaptureServices(display));
    recorder.engine->frameInterval = 100;
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kArea;
    request.area = kArea;
    request.projectName = "take";
    request.projectFolder = folder.string();
    request.captureType = captureType;
    request.notifyWindow = recorder.window();
    if (!recorder.engine->start(request))
        return out;
    const auto setUpEnd = std::chrono::steady_clock::now() + 10s;
    while (recorder.framesSoFar() == 0 && std::chrono::steady_clock::now() < setUpEnd)
        recorder.pump(10ms);
    auto clockNow = [&] { return kv::GetTickCount() - recorder.engine->pauseOffset(); };
    // A still start: a player that is slow to start must not skip the first change.
    recorder.pump(1500ms);
    for (const auto& step : kSteps) {
        // While this client holds the server the grabber's read waits, so
        // one change never spreads over two frames.
        XGrabServer(client.display());
        for (const Paint& p : step)
            paint(p);
        XUngrabServer(client.display());
        XSync(client.display(), False);
        out.drawn.push_back(clockNow());
        recorder.pump(kHold);
    }
    const bool stopped = recorder.stopAndWait();
    out.messages = recorder.owner.messages();
    if (!stopped)
        return out;
    auto loaded = std::make_unique<kv::glimpser>();
    if (loaded->load(folder / "take.kvr"))
        out.project = std::move(loaded);
    return out;
}

// Documents made while it lives hold the objects layer's real objects, as in
// the program (the export adds its loop marker to them).
struct ScopedProjectObjects {
    ScopedProjectObjects()
        : previous(kv::setDocumentObjectsFactory({}))
    {
        kv::installProjectObjects();
    }
    ~ScopedProjectObjects() { kv::setDocumentObjectsFactory(previous); }
    kv::DocumentObjectsFactory previous;
};

// The movie frame (of the recording's frames, from 0) a project time maps to.
uint32_t MovieFrame(const kv::glimpser& project, uint32_t time)
{
    return time > project.start_time ? (time - project.start_time) / 100 : 0;
}

// What the movie shows at the end of movie frame f: every frame that maps to
// f or earlier drawn in order (the first one always), as the program composes
// it; per pixel the block painted last in the export's copy (frame × 8 +
// block) and the blocks that went in as JPEG.
struct FramePicture {
    QImage picture;
    std::vector<int> owner;
    std::set<int> jpegBlocks;
};

FramePicture PictureAtFrame(const kv::glimpser& project, const kv::glimpser& copy, uint32_t f)
{
    FramePicture out;
    const uint32_t t = project.start_time + (f + 1) * 100;
    const kv::SurfacePtr composed = kvtest::composedPicture(project, t);
    if (!composed || (composed->depth() != 24 && composed->depth() != 32))
        return out;
    const int w = composed->width(), h = composed->height();
    out.picture = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = composed->row(y) + x * composed->bytesPerPixel();
            out.picture.setPixel(x, y, 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    out.owner.assign(size_t(w) * size_t(h), -1);
    for (size_t k = 0; k < copy.frames.size() && (k == 0 || copy.frames[k]->time < t); ++k) {
        const kv::rect_item& frame = *copy.frames[k];
        for (int b = 0; b < frame.count; ++b) {
            const Rect r = frame.rects[size_t(b)].translated(-copy.canvas_rect.left, -copy.canvas_rect.top);
            const int id = int(k * 8 + size_t(b));
            if (frame.kinds[size_t(b)] == kv::BLOCK_JPEG)
                out.jpegBlocks.insert(id);
            for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
                for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                    out.owner[size_t(y) * size_t(w) + size_t(x)] = id;
        }
    }
    return out;
}

// Per movie frame that receives blocks, the blocks (numbered in placing
// order) the display list should hold after it: every block placed so far
// that still shows a pixel. A block covered completely goes at the next
// recorded frame that lands on a movie frame of its own, with that frame's
// new blocks placed first.
std::map<uint32_t, std::set<int>> ExpectedBlocks(const kv::glimpser& copy)
{
    const int w = copy.canvas_rect.width(), h = copy.canvas_rect.height();
    std::vector<int> owner(size_t(w) * size_t(h), -1);
    std::set<int> shown, hidden;
    std::map<uint32_t, std::set<int>> out;
    int placed = 0;
    int64_t lastFrame = -1;
    for (size_t k = 0; k < copy.frames.size(); ++k) {
        const kv::rect_item& frame = *copy.frames[k];
        if (k > 0 && frame.time < copy.start_time)
            continue;
        const uint32_t f = k == 0 ? 0 : MovieFrame(copy, frame.time);
        for (int b = 0; b < frame.count; ++b) {
            const Rect r = frame.rects[size_t(b)].translated(-copy.canvas_rect.left, -copy.canvas_rect.top);
            for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
                for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                    owner[size_t(y) * size_t(w) + size_t(x)] = placed;
            shown.insert(placed++);
        }
        const std::set<int> visible(owner.begin(), owner.end());
        for (int block : shown)
            if (!visible.count(block))
                hidden.insert(block);
        if (int64_t(f) != lastFrame) {
            for (int block : hidden)
                shown.erase(block);
            hidden.clear();
        }
        lastFrame = f;
        out[f] = shown;
    }
    return out;
}

class RecordedProjectExport : public ::testing::TestWithParam<int> { };

TEST_P(RecordedProjectExport, PlaysAsTheProjectComposesAndStopsAtItsFlag)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    static int argc = 1;
    static char name[] = "kv_export_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(argc, argv); // lives for the whole test program

    auto server = kvtest::XvfbServer::start("640x480x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    kvtest::ScopedEnv display("DISPLAY", server->displayName()); // for the input hook library
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    ScopedProjectObjects objects;
    kv::act_palette_select("windows");
    kvtest::TempDir dir;

    Recording recording = Record(server->displayName(), GetParam(), dir.path());
    ASSERT_TRUE(recording.project) << ::testing::PrintToString(recording.messages);
    kv::glimpser& project = *recording.project;
    ASSERT_EQ(project.canvas_rect, kArea);
    ASSERT_GE(project.frames.size(), kSteps.size() + 1);
    const int width = kArea.width(), height = kArea.height();

    // The movie frame that shows each change: half a hold after it was drawn,
    // well after the grab that took it and before the next change.
    std::vector<uint32_t> stepFrames;
    for (uint32_t drawn : recording.drawn)
        stepFrames.push_back(MovieFrame(project, drawn + 500));
    const uint32_t stopTime = recording.drawn[kStopStep] + 500;
    const uint32_t stopFrame = MovieFrame(project, stopTime);
    project.stop_flags.push_back(stopTime);
    // Without a play bar: the movie's frames are the recording's, and the
    // bar's own behaviour is checked with the play-bar tests.
    project.control_bar_style = 0;
    // Without the pointer, which export_full_movie_test checks.
    project.track.visible = 0;

    struct Case {
        const char* name;
        int quality;
        bool compress;
    } cases[] = {
        { "high quality", 1, false },
        { "low quality, compressed", 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::WorkerJob job;
        job.project = &project;
        job.options.highQuality = c.quality == 1;
        job.options.palette = kv::builtin_palette_windows();
        job.options.compress = c.compress;
        job.options.outputPath = dir / (std::to_string(&c - cases) + ".swf");
        const kv::ExportResult result = kv::ExportSwf(job);
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_TRUE(job.project_copy);
        const kv::glimpser& copy = *job.project_copy;

        // The image pass gave the forms of the quality: in the high one a
        // JPEG block (the grey square), in the low one 8-bit blocks.
        const kvtest::SwfFile file = kvtest::readSwfFile(job.options.outputPath.string());
        ASSERT_TRUE(file.ok()) << ::testing::PrintToString(file.problems);
        EXPECT_EQ(std::string(file.header.signature), c.compress ? "CWS" : "FWS");
        int jpegBlocks = 0, paletteBitmaps = 0;
        for (const auto& f : copy.frames)
            for (int b = 0; b < f->count; ++b)
                jpegBlocks += f->kinds[size_t(b)] == kv::BLOCK_JPEG;
        for (const kvtest::SwfBitmap* bitmap : file.all<kvtest::SwfBitmap>())
            paletteBitmaps += bitmap->format == 3;
        if (c.quality == 1)
            EXPECT_GE(jpegBlocks, 1);
        else
            EXPECT_GE(paletteBitmaps, 1);

        const kvtest::SwfParserResult parsed = kvtest::runSwfParser(job.options.outputPath);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.frameCount, file.header.frameCount);
        EXPECT_EQ(size_t(parsed.frameCount), file.frames().size());

        // The display list, frame by frame, holds the blocks not yet covered
        // completely; the first recorded frame's first block marks the
        // recording's first file frame.
        const int firstDepth = 0;
        const auto fileFrames = file.frames();
        size_t firstFileFrame = fileFrames.size();
        for (size_t n = 0; n < fileFrames.size() && firstFileFrame == fileFrames.size(); ++n)
            for (const kvtest::SwfTag* tag : fileFrames[n])
                if (const auto* place = tag->as<kvtest::SwfPlace>(); place && place->depth == firstDepth)
                    firstFileFrame = n;
        ASSERT_EQ(firstFileFrame, 0u);
        const std::map<uint32_t, std::set<int>> expected = ExpectedBlocks(copy);
        size_t placed = 0;
        for (const auto& f : copy.frames)
            placed += size_t(f->count);
        ASSERT_LT(expected.rbegin()->second.size(), placed) << "no block was ever covered";
        kvtest::SwfDisplayList list(file);
        std::set<int> want;
        while (list.step()) {
            if (list.frame() <= firstFileFrame)
                continue;
            const uint32_t f = uint32_t(list.frame() - 1 - firstFileFrame);
            if (const auto it = expected.find(f); it != expected.end())
                want = it->second;
            std::set<int> got;
            for (const auto& [depth, id] : list.ids())
                if (depth >= firstDepth)
                    got.insert(depth - firstDepth);
            if (got != want) {
                ADD_FAILURE() << "after movie frame " << f << " the display list holds blocks "
                              << ::testing::PrintToString(got) << ", not " << ::testing::PrintToString(want);
                break;
            }
        }
        EXPECT_TRUE(list.problems().empty()) << ::testing::PrintToString(list.problems());

        // In the player, shots every quarter of a second up to the stop flag
        // and two long after it. The player may fall behind real time, so
        // each shot is matched with the movie frames: it must show the
        // picture of one of them, in playing order, every change up to the
        // stop flag must be seen, and the movie stays on the stop flag's frame.
        std::vector<uint32_t> candidates; // frames that receive recorded frames, to the stop
        for (size_t k = 0; k < copy.frames.size(); ++k) {
            const uint32_t f = k == 0 ? 0 : MovieFrame(copy, copy.frames[k]->time);
            if (f <= stopFrame && (candidates.empty() || candidates.back() != f))
                candidates.push_back(f);
        }
        std::vector<FramePicture> pictures;
        for (uint32_t f : candidates) {
            pictures.push_back(PictureAtFrame(project, copy, f));
            ASSERT_FALSE(pictures.back().picture.isNull());
        }
        const int firstMs = int(firstFileFrame) * 100;
        std::vector<int> times;
        for (int t = 0; t <= int(stopFrame) * 100; t += 250)
            times.push_back(firstMs + t);
        const size_t finalShots = 2;
        times.push_back(times.back() + 1500);
        times.push_back(times.back() + 1500);
        const kv::Size stage { int32_t(file.header.frameSize.xMax / 20),
            int32_t(file.header.frameSize.yMax / 20) };
        ASSERT_EQ(stage, (kv::Size { width, height }));
        const char* keep = std::getenv("KV_EXPORT_SHOTS");
        const kvtest::SwfPlayResult played = kvtest::playSwf(job.options.outputPath, stage, times, {},
            keep ? fs::path(keep) / (std::to_string(GetParam()) + "-" + std::to_string(&c - cases))
                 : fs::path());
        ASSERT_TRUE(played.ok) << played.error;
        std::vector<size_t> seen; // per shot, the index of the candidate it shows
        for (size_t i = 0; i < times.size(); ++i) {
            SCOPED_TRACE(
                testing::Message() << "shot " << i << " at " << times[i] << " ms, " << played.pngs[i]);
            size_t match = pictures.size();
            int fewest = INT32_MAX;
            for (size_t p = 0; p < pictures.size(); ++p) {
                const kvtest::Comparison cmp = kvtest::compare(
                    played.images[i], pictures[p].picture, pictures[p].owner, pictures[p].jpegBlocks);
                if (cmp.differentLossless == 0 && cmp.jpegPsnr >= 35.0)
                    match = p;
                fewest = std::min(fewest, cmp.differentLossless);
            }
            ASSERT_LT(match, pictures.size())
                << "no frame's picture; the closest differs in " << fewest << " pixels";
            if (!seen.empty()) {
                EXPECT_GE(match, seen.back()) << "shown after a later frame";
            }
            seen.push_back(match);
            if (i + finalShots >= times.size()) {
                EXPECT_EQ(candidates[match], candidates.back()) << "not stopped at the stop flag";
            }
        }
        for (size_t step = 0; step <= kStopStep; ++step) {
            const size_t shows
                = size_t(std::upper_bound(candidates.begin(), candidates.end(), stepFrames[step])
                      - candidates.begin())
                - 1;
            EXPECT_NE(std::find(seen.begin(), seen.end(), shows), seen.end())
                << "change " << step << " never shown; the shots showed " << ::testing::PrintToString(seen);
        }
        // The change after the stop flag would have shown.
        const FramePicture after = PictureAtFrame(project, copy, stepFrames.back());
        EXPECT_GT(
            kvtest::compare(after.picture, PictureAtFrame(project, copy, stopFrame).picture, after.owner, {})
                .differentLossless,
            1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Grabbers, RecordedProjectExport, ::testing::Values(1, 0),
    [](const auto& info) { return std::string(info.param == 1 ? "XGetImage" : "Shm"); });

} // namespace
