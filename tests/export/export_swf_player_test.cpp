// Exported movies played in the browser player: the picture the player
// shows where the movie stopped equals the recording's picture at that
// frame's time, composed here from the synthetic blocks.
#include "export/export_images.h"
#include "export/export_swf_bitmaps.h"

#include "core/imaging/act_palette.h"
#include "export_test_project.h"
#include "objects/s_action.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kv {
namespace {

using kvtest::Comparison;
using kvtest::SyntheticProject;
using kvtest::compare;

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
        int code;
        bool compress;
        std::vector<uint32_t> stops;
        bool markers; // the scripts below
        size_t stopFrame;
        int32_t depthLimit;
    } cases[] = {
        { "stop flag, lossless and JPEG blocks", EXPORT_QUALITY_HIGH, false, { 1500, 2900 }, false, 15, 65000 },
        // Frame 3 sets v, skips a Stop behind a failing IF without ELSE, goes to
        // frame 25 in the IF branch of an IF/ELSE and stops there. Each wrong turn
        // stops on another frame.
        { "timeline actions", EXPORT_QUALITY_HIGH, false, { 2900 }, true, 25, 65000 },
        { "low quality, compressed, renumbered depths", EXPORT_QUALITY_LOW, true, { 2900 }, false, 29, 80 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticProject p(kW, kH, kvtest::paletteColours());
        p.addRandomFrames(kFrames, 99);
        p.doc->stop_flags = c.stops;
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
        ASSERT_TRUE(PrepareExportImages(*p.doc, c.code, nullptr, false));
        std::set<int> jpegBlocks;
        for (size_t f = 0; f < p.doc->frames.size(); ++f)
            for (int b = 0; b < p.doc->frames[f]->count; ++b)
                if (p.doc->frames[f]->kinds[size_t(b)] == BLOCK_JPEG)
                    jpegBlocks.insert(int(f * 8 + b));
        const auto out = dir / (std::to_string(&c - cases) + ".swf");
        const ExportResult r
            = ExportSwfBitmaps(out, *p.doc, nullptr, { .compress = c.compress, .depthLimit = c.depthLimit });
        ASSERT_TRUE(r.ok()) << r.error;

        const char* keep = std::getenv("KV_EXPORT_SHOTS");
        const auto played = kvtest::playSwf(out, { kW, kH }, { 4500 }, {},
            keep ? std::filesystem::path(keep) / std::to_string(&c - cases) : std::filesystem::path());
        ASSERT_TRUE(played.ok) << played.error;
        std::vector<int> owner;
        const QImage want = p.compose(c.stopFrame, &owner);
        if (keep)
            want.save(QString::fromStdString((std::filesystem::path(keep) / (std::to_string(&c - cases) + "-want.png")).string()));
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
        for (size_t other : { c.stopFrame - 1, std::min<size_t>(c.stopFrame + 1, kFrames - 1) })
            if (other != c.stopFrame)
                EXPECT_GT(compare(played.images.at(0), p.compose(other), owner, {}).differentLossless, 0) << other;
    }
}

} // namespace
} // namespace kv
