// Exported movies played in the browser player: the picture the player
// shows where the movie stopped equals the recording's picture at that
// frame's time, composed here from the synthetic blocks; the play bar below
// it plays, pauses and rewinds the recording.
#include "export/export_images.h"
#include "export_runs.h"

#include "core/imaging/act_palette.h"
#include "export_test_project.h"
#include "objects/s_action.h"
#include "playbar_looks.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/swf_playbar_tags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kv {
namespace {

using kvtest::compare;
using kvtest::Comparison;
using kvtest::SyntheticProject;

std::unique_ptr<SEvent> event(uint8_t kind, std::string text1 = {}, std::string text2 = {}, int32_t value = 0)
{
    auto e = std::make_unique<SEvent>();
    e->kind = kind;
    e->text1 = std::move(text1);
    e->text2 = std::move(text2);
    e->value = value;
    return e;
}

TEST(ExportSwfPlayer, TheMovieStopsWhereItsFlagsAndActionsSayShowingTheRecordingThere)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedTestObjects objects;
    act_palette_select("windows");
    kvtest::TempDir dir;
    constexpr int kW = 160, kH = 120, kFrames = 30;

    struct Case {
        const char* name;
        int quality; // 1 high, 0 low
        bool compress;
        std::vector<uint32_t> stops;
        bool markers; // the scripts below
        size_t stopFrame;
        int32_t depthLimit;
        int playbar;
    } cases[] = {
        { "stop flag, lossless and JPEG blocks, bar 1", 1, false, { 1500, 2900 }, false, 15, 65000, 1 },
        // Frame 3 sets v, skips a Stop behind a failing IF without ELSE, goes to
        // frame 25 in the IF branch of an IF/ELSE and stops there. Each wrong turn
        // stops on another frame.
        { "timeline actions, bar 3", 1, false, { 2900 }, true, 25, 65000, 3 },
        { "low quality, compressed, renumbered depths, no bar", 0, true, { 2900 }, false, 29, 80, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticProject p(kW, kH, kvtest::paletteColours());
        p.addRandomFrames(kFrames, 99);
        p.doc->stop_flags = c.stops;
        p.doc->control_bar_style = uint8_t(c.playbar);
        if (c.markers) {
            auto flag = std::make_unique<SAction>();
            flag->kind = ACTION_EVENTS;
            flag->time = 300;
            flag->events.push_back(event(EVENT_SET, "yes", "v"));
            flag->events.push_back(event(EVENT_IF, "no", "v"));
            flag->events.push_back(event(EVENT_STOP));
            flag->events.push_back(event(EVENT_ENDIF));
            flag->events.push_back(event(EVENT_IF, "yes", "v"));
            flag->events.push_back(event(EVENT_GOTOFRAME, {}, {}, 25));
            flag->events.push_back(event(EVENT_STOP));
            flag->events.push_back(event(EVENT_ELSE));
            flag->events.push_back(event(EVENT_STOP));
            flag->events.push_back(event(EVENT_ENDIF));
            kvtest::testObjects(*p.doc).markers.push_back(std::move(flag));
        }
        std::set<int> jpegBlocks;
        const auto out = dir / (std::to_string(&c - cases) + ".swf");
        const ExportResult r
            = kvtest::exportProject(p, out, c.quality, c.compress, c.depthLimit, &jpegBlocks);
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.playbarStyle, c.playbar);

        const char* keep = std::getenv("KV_EXPORT_SHOTS");
        const auto played = kvtest::playSwf(out, { kW, kH + GetPlaybarHeight(c.playbar) }, { 4500 }, {},
            keep ? std::filesystem::path(keep) / std::to_string(&c - cases) : std::filesystem::path());
        ASSERT_TRUE(played.ok) << played.error;
        std::vector<int> owner;
        const QImage want = p.compose(c.stopFrame, &owner);
        if (keep)
            want.save(QString::fromStdString(
                (std::filesystem::path(keep) / (std::to_string(&c - cases) + "-want.png")).string()));
        const Comparison cmp = compare(played.images.at(0), want, owner, jpegBlocks);
        if (cmp.differentLossless != 0) {
            int best = -1, fewest = INT32_MAX;
            for (size_t f = 0; f < kFrames; ++f) {
                const int d = compare(played.images.at(0), p.compose(f), owner, jpegBlocks).differentLossless;
                if (d < fewest)
                    best = int(f), fewest = d;
            }
            ADD_FAILURE() << cmp.differentLossless << " pixels differ; the closest frame is " << best << " ("
                          << fewest << " pixels differ) " << played.pngs.at(0);
        }
        EXPECT_GE(cmp.jpegPsnr, 35.0) << played.pngs.at(0);
        // Not the picture of a neighbouring frame.
        for (size_t other : { c.stopFrame - 1, std::min<size_t>(c.stopFrame + 1, kFrames - 1) }) {
            if (other != c.stopFrame) {
                EXPECT_GT(compare(played.images.at(0), p.compose(other), owner, {}).differentLossless, 0)
                    << other;
            }
        }
    }
}

// Frames that each cover the whole canvas with a picture of their own, one
// every 100 ms; and, for a long movie, one more far later.
SyntheticProject fullCanvasFrames(int w, int h, int count, uint32_t farTime)
{
    SyntheticProject p(w, h, kvtest::paletteColours());
    for (int n = 0; n < count; ++n)
        p.addFrame({ uint32_t(n) * 100, { { { 0, 0, w, h }, uint32_t(n + 1) } } });
    if (farTime)
        p.addFrame({ farTime, { { { 0, 0, w, h }, 1000 } } });
    return p;
}

// The recorded frame whose picture the shot shows exactly above the bar, or -1.
int shownFrame(const SyntheticProject& p, const QImage& shot)
{
    const int w = p.doc->canvas_rect.width(), h = p.doc->canvas_rect.height();
    for (size_t f = 0; f < p.frames.size(); ++f) {
        const kvtest::BlockPaint& block = p.frames[f].blocks.at(0);
        bool same = true;
        for (int y = 0; y < h && same; ++y)
            for (int x = 0; x < w && same; ++x)
                same = (shot.pixel(x, y) & 0xFFFFFF) == paintAt(block, p.colours, x, y);
        if (same)
            return int(f);
    }
    return -1;
}

// The bar of every style, and of a movie long enough to be split into clips,
// shows below the recording; its keys pause, rewind and play it, and the
// picture above stays the recording's.
struct BarCase {
    int style;
    uint32_t farTime; // a last frame this late makes the movie split
};

// One browser run per case, so that a case waits for the browser only once.
class ExportSwfPlayerBar : public ::testing::TestWithParam<BarCase> { };

TEST_P(ExportSwfPlayerBar, ThePlayBarPlaysPausesAndRewindsTheExportedMovie)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedTestObjects objects;
    act_palette_select("windows");
    kvtest::TempDir dir;
    constexpr int kW = 200, kH = 120;
    const BarCase& c = GetParam();
    SyntheticProject p = fullCanvasFrames(kW, kH, 60, c.farTime);
    p.doc->control_bar_style = uint8_t(c.style);
    const auto out = dir / ("bar" + std::to_string(c.style) + (c.farTime ? "-split" : "") + ".swf");
    const ExportResult r = kvtest::exportProject(p, out);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.playbarStyle, c.style);
    const kvtest::SwfFile swf = kvtest::readSwfFile(out.string());
    ASSERT_TRUE(swf.ok()) << swf.problems.front();
    EXPECT_EQ(swf.all<kvtest::SwfSprite>().size() >= 40, c.farTime != 0) << "clips";

    const kvtest::PlaybarLook& look = kvtest::kPlaybarLooks[c.style - 1];
    const int keysY = kH + look.height / 2;
    const kvtest::SwfClick pause { 1300, kvtest::kPlaybarPauseX, keysY },
        rewind { 2100, kvtest::kPlaybarRewindX, keysY }, play { 2900, kvtest::kPlaybarPlayX, keysY };
    const kvtest::SwfPlayResult run = kvtest::playSwf(out, { kW, kH + look.height },
        { 900, 1200, 1500, 2000, 2400, 2800, 3600 }, { pause, rewind, play }, kvtest::keptShots(out.stem()));
    ASSERT_TRUE(run.ok) << run.error;
    std::vector<int> shown;
    for (const QImage& shot : run.images)
        shown.push_back(shownFrame(p, shot));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_GE(shown[i], 0) << "shot " << i << " shows no recorded picture: " << run.pngs[i];
    auto progress = [&](size_t shot) { return kvtest::ProgressPixels(run.images[shot], look, kH); };

    for (int x : { 2, kW / 2, kW - 3 })
        EXPECT_TRUE(kvtest::NearColour(run.images[0].pixel(x, kH + 1), look.background)) << "bar at x " << x;
    EXPECT_GT(shown[1], shown[0]) << "playing";
    EXPECT_GT(shown[2], 0) << "paused";
    EXPECT_EQ(shown[3], shown[2]);
    EXPECT_EQ(shown[4], 0) << "rewound";
    EXPECT_EQ(shown[5], 0);
    EXPECT_GT(shown[6], 0) << "playing again";
    if (!c.farTime) { // the progress of a few seconds in a long movie is below a pixel
        EXPECT_GT(progress(1), progress(0));
        EXPECT_EQ(progress(3), progress(2));
        EXPECT_EQ(progress(5), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ExportSwfPlayerBar,
    ::testing::Values(BarCase { 1, 0 }, BarCase { 2, 0 }, BarCase { 3, 0 }, BarCase { 2, 1599900 }),
    [](const ::testing::TestParamInfo<BarCase>& info) {
        return "Style" + std::to_string(info.param.style) + (info.param.farTime ? "SplitIntoClips" : "");
    });

} // namespace
} // namespace kv
