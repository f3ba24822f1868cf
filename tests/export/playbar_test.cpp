#include "export/playbar.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "export/stage_script.h"
#include "playbar_looks.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_playbar_tags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

fs::path BarFolder()
{
    return fs::path(KV_BINARY_DIR) / "bin" / "data";
}

constexpr int kCanvasWidth = 320;
constexpr int kCanvasHeight = 120;

// Recording frame v fills the canvas with a colour its red channel encodes.
kv::Colour FrameColour(int v)
{
    return kv::Colour::fromRgb(uint8_t(8 + 4 * v), uint8_t(250 - 4 * v), 100);
}

int FrameOfColour(QRgb c)
{
    return int(std::lround((qRed(c) - 8) / 4.0));
}

struct BarMovie {
    fs::path path;
    bool bar = false;
    kv::Size stage;
};

// A short movie the way the export builds one: frame 0 with the background,
// the stage script and the bar; then one full-canvas rectangle and a label
// "f<v>" per recording frame v, and a stop at the end. `script` may add
// actions to the recording's frames (given the stage frame of frame 0).
BarMovie WriteBarMovie(const fs::path& path, int style, int frames,
    const std::function<void(kv::HFStage&, uint32_t firstFrame, bool bar)>& script = {})
{
    kv::glimpser project;
    project.canvas_rect = { 0, 0, kCanvasWidth, kCanvasHeight };
    project.control_bar_style = uint8_t(style);
    project.preload_percent = 0;
    kv::HFStage stage;
    stage.rate = 10;
    stage.version = 7;
    kv::HFStageFrame& first = stage.GetFrame(0);
    first.SetBackgroundColor(0x404040);
    kv::HFActionStageScript stageScript = kv::StageScriptFor(project, 1.0, 0);
    first.AddAction(stageScript);
    BarMovie movie;
    movie.path = path;
    movie.bar = kv::AddPlaybar(stage, project, BarFolder());
    if (!movie.bar) {
        stage.width = kCanvasWidth * 20;
        stage.height = kCanvasHeight * 20;
    }
    movie.stage = { stage.width / 20, stage.height / 20 };
    const uint32_t firstFrame = kv::StageFrameOffset(movie.bar);
    std::vector<std::unique_ptr<kv::HFRectangle>> blocks;
    for (int v = 0; v < frames; ++v) {
        kv::HFStageFrame& frame = stage.GetFrame(firstFrame + uint32_t(v));
        frame.AddTag(std::make_unique<kv::FCTFrameLabel>(std::string("f").append(std::to_string(v))));
        auto block = std::make_unique<kv::HFRectangle>(0, 0, kCanvasWidth * 20 - 1, kCanvasHeight * 20 - 1);
        block->lineWidth = 0;
        const kv::Colour c = FrameColour(v);
        block->SetFillColor(c.red(), c.green(), c.blue(), 255);
        block->depth = kv::GetPlaybarFirstFreeId(movie.bar ? style : 0) + v;
        frame.AddObject(*block);
        blocks.push_back(std::move(block));
    }
    kv::HFActionStop stop;
    stage.GetFrame(firstFrame + uint32_t(frames) - 1).AddAction(stop);
    if (script)
        script(stage, firstFrame, movie.bar);
    EXPECT_TRUE(stage.WriteMovie(path));
    return movie;
}

// The label of each file frame, counted from 0 ("" for frames without one).
std::vector<std::string> FrameLabels(const kvtest::SwfFile& file)
{
    std::vector<std::string> labels;
    for (const auto& frame : file.frames()) {
        labels.emplace_back();
        for (const kvtest::SwfTag* tag : frame)
            if (const auto* label = tag->as<kvtest::SwfFrameLabel>())
                labels.back() = label->name;
    }
    return labels;
}

TEST(AddPlaybar, SizesTheStageAndPastesTheBarFirst)
{
    struct Case {
        int style;
        bool placed;
        int32_t height; // twips
    };
    const Case cases[] = { { 0, false, 0 }, { 1, true, (480 + 32) * 20 }, { 2, true, (480 + 32) * 20 },
        { 3, true, (480 + 30) * 20 }, { 4, false, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        kv::glimpser project;
        project.canvas_rect = { 100, 50, 740, 530 };
        project.control_bar_style = uint8_t(c.style);
        kv::HFStage stage;
        const int32_t width = stage.width, height = stage.height;
        EXPECT_EQ(kv::AddPlaybar(stage, project, BarFolder()), c.placed);
        if (!c.placed) {
            EXPECT_EQ(stage.width, width) << "the caller sizes the stage";
            EXPECT_EQ(stage.height, height);
            EXPECT_EQ(stage.frameCount(), 0u);
            continue;
        }
        EXPECT_EQ(stage.width, 12800);
        EXPECT_EQ(stage.height, c.height);
        const auto& tags = stage.GetFrame(0).Tags();
        ASSERT_EQ(tags.size(), 1u + kv::kPlaybarOwnFrames);
        EXPECT_TRUE(dynamic_cast<kv::FCommand*>(tags[0].get()));
        for (size_t i = 1; i < tags.size(); ++i)
            EXPECT_TRUE(tags[i]->IsShowFrame() && dynamic_cast<kv::FNull3ShowFrame*>(tags[i].get()));
        EXPECT_EQ(kv::NextCharacterId(), 257) << "the movie's own ids start after the bar's";
    }
}

// A bar file that is missing or damaged adds nothing (not the bar's three
// frames without their bytes) and fails, naming the file and the reason.
TEST(AddPlaybar, ABarFileThatCannotBeUsedAddsNothingAndSaysWhy)
{
    kvtest::TempDir folder;
    std::ofstream(folder.path() / "playbar2.swf") << "FWS not a bar";
    for (int style : { 1, 2 }) {
        kv::glimpser project;
        project.canvas_rect = { 0, 0, 640, 480 };
        project.control_bar_style = uint8_t(style);
        kv::HFStage stage;
        const std::string file = (folder.path() / kv::GetPlaybarFileName(style)).string();
        try {
            kv::AddPlaybar(stage, project, folder.path());
            ADD_FAILURE() << style << ": no failure";
        } catch (const kv::SWFError& e) {
            const std::string why = e.what();
            EXPECT_NE(why.find(file), std::string::npos) << why;
            EXPECT_NE(why.find(style == 1 ? "No such file" : "not a play bar file"), std::string::npos)
                << why;
        }
        EXPECT_EQ(stage.frameCount(), 0u);
        EXPECT_NE(kv::msglog_entry(0).find("AddPlaybar ERROR"), std::string::npos);
    }
}

// The file frame of the recording's frame v, the target of a Goto Frame v,
// and the stop frames of the stage script all meet, with and without a bar.
TEST(PlaybarFrames, GotoTargetsAndStopFramesNameTheRecordingsFrames)
{
    kvtest::TempDir dir;
    for (int style : { 0, 1, 3 }) {
        SCOPED_TRACE("style " + std::to_string(style));
        const BarMovie movie = WriteBarMovie(dir.path() / "m.swf", style, 12);
        EXPECT_EQ(movie.bar, style != 0);
        const kvtest::SwfFile file = kvtest::readSwfFile(movie.path.string());
        ASSERT_TRUE(file.ok()) << file.problems.front();
        const std::vector<std::string> labels = FrameLabels(file);
        EXPECT_EQ(file.header.frameCount, labels.size()) << "the header counts the bar's frames";
        for (int v : { 0, 1, 7, 11 }) {
            const uint16_t target = kv::GotoFrameTarget(v, movie.bar);
            ASSERT_LT(target, labels.size());
            EXPECT_EQ(labels[target], std::string("f").append(std::to_string(v)));
            // _stag of a flag at v * 100 ms, plus the bar's frames, is the
            // player's 1-based frame number there.
            const int32_t stag = kv::StopFrameNumber(uint32_t(v) * 100, 0, 1.0, 0);
            const size_t playerFrame = size_t(stag) + (movie.bar ? kv::kPlaybarFramesBefore : 0);
            EXPECT_EQ(labels[playerFrame - 1], std::string("f").append(std::to_string(v)));
        }
        EXPECT_EQ(kv::GotoFrameTarget(-3, movie.bar), kv::GotoFrameTarget(0, movie.bar));
        if (movie.bar) {
            EXPECT_EQ(kv::SplitFrameOffset(true), kv::kPlaybarFramesBefore);
            for (int v : { 0, 1, 7 })
                EXPECT_EQ(
                    kv::StageFrameOfGotoTarget(kv::GotoFrameTarget(v, true), kv::SplitFrameOffset(true)),
                    kv::StageFrameOffset(true) + uint32_t(v));
        }
    }
}

// ---- In the browser player ----------------------------------------------

TEST(PlaybarInPlayer, PlayPauseAndRewindWorkInEveryStyle)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::TempDir dir;
    for (int style = 1; style <= 3; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        const kvtest::PlaybarLook& look = kvtest::kPlaybarLooks[style - 1];
        const BarMovie movie
            = WriteBarMovie(dir.path() / ("bar" + std::to_string(style) + ".swf"), style, 60);
        ASSERT_TRUE(movie.bar);
        ASSERT_EQ(movie.stage, (kv::Size { kCanvasWidth, kCanvasHeight + look.height }));
        const int keysY = kCanvasHeight + look.height / 2;
        const kvtest::SwfClick pause { 1300, kvtest::kPlaybarPauseX, keysY },
            rewind { 2100, kvtest::kPlaybarRewindX, keysY }, play { 2900, kvtest::kPlaybarPlayX, keysY };
        const kvtest::SwfPlayResult run = kvtest::playSwf(
            movie.path, movie.stage, { 900, 1200, 1500, 2000, 2400, 2800, 3600 }, { pause, rewind, play });
        ASSERT_TRUE(run.ok) << run.error;
        ASSERT_EQ(run.images.size(), 7u);
        auto frameAt = [&](size_t shot) {
            return FrameOfColour(run.images[shot].pixel(kCanvasWidth / 2, kCanvasHeight / 2));
        };
        auto progressAt
            = [&](size_t shot) { return kvtest::ProgressPixels(run.images[shot], look, kCanvasHeight); };

        // The bar shows below the canvas, across the whole width.
        for (int x : { 2, kCanvasWidth / 2, kCanvasWidth - 3 })
            EXPECT_TRUE(kvtest::NearColour(run.images[0].pixel(x, kCanvasHeight + 1), look.background))
                << "x " << x;
        // Playing: the frames and the progress advance.
        EXPECT_GT(frameAt(1), frameAt(0));
        EXPECT_GT(progressAt(1), progressAt(0));
        // Paused: the frame stays.
        EXPECT_EQ(frameAt(2), frameAt(3));
        EXPECT_GT(frameAt(2), 0);
        EXPECT_EQ(progressAt(2), progressAt(3));
        // Rewound: the recording's first frame, stopped, no progress.
        EXPECT_EQ(frameAt(4), 0);
        EXPECT_EQ(frameAt(5), 0);
        EXPECT_EQ(progressAt(5), 0);
        // Played again.
        EXPECT_GT(frameAt(6), 0);
        EXPECT_GT(progressAt(6), 0);
    }
}

// A Goto Frame with a bar shows the frame it names.
TEST(PlaybarInPlayer, GotoWithABarLandsOnTheNamedFrame)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::TempDir dir;
    const BarMovie movie
        = WriteBarMovie(dir.path() / "goto.swf", 1, 20, [](kv::HFStage& stage, uint32_t first, bool bar) {
              kv::HFActionGoToFrame go(kv::GotoFrameTarget(13, bar));
              stage.GetFrame(first + 2).AddAction(go);
          });
    ASSERT_TRUE(movie.bar);
    const kvtest::SwfPlayResult run = kvtest::playSwf(movie.path, movie.stage, { 1500, 2000 });
    ASSERT_TRUE(run.ok) << run.error;
    for (const QImage& shot : run.images)
        EXPECT_EQ(FrameOfColour(shot.pixel(kCanvasWidth / 2, kCanvasHeight / 2)), 13);
}

} // namespace
