// A Screen Video movie played in the browser player: the picture on screen
// is the video frame of the movie frame the player stopped on.
#include "swf/video/hf_video.h"

#include "screen_scene.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <QColor>

using namespace kv;

namespace {

constexpr int kWidth = 100, kHeight = 70;
// One colour per frame; frame 3 repeats frame 2 (an empty frame).
const kvtest::Bgr kFrameColours[] = { { 0, 0, 255 }, { 0, 255, 0 }, { 255, 0, 0 }, { 255, 0, 0 } };

// Share of the shot's pixels within a small distance of the colour.
double ShareOf(const QImage& shot, kvtest::Bgr c)
{
    int near = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            near += std::abs(p.red() - c.r) + std::abs(p.green() - c.g) + std::abs(p.blue() - c.b) < 24;
        }
    return double(near) / (shot.width() * shot.height());
}

} // namespace

TEST(HFVideoPlayer, ShowsTheFrameTheMovieStopsOn)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    // The movie stops on its last frame, whose video frame repeats the one
    // before. (One browser run: the browser checks queue across tests.)
    const uint32_t stopAt = 3;
    kvtest::TempDir dir;
    const auto path = dir / "video.swf";
    {
        ResetCharacterIds();
        HFStage stage;
        stage.rate = 10;
        stage.version = 7;
        stage.width = kWidth * 20;
        stage.height = kHeight * 20;
        HFVideo video;
        video.Init(kWidth, kHeight, 32, 32);
        video.AddToFrame(stage.GetFrame(0), stage);
        kvtest::ScreenCanvas canvas(kWidth, kHeight);
        for (uint32_t n = 0; n < 4; ++n) {
            canvas.fill(0, 0, kWidth, kHeight, kFrameColours[n]);
            video.DrawImage(*kvtest::pictureOf(canvas), 0, 0);
            video.AddFrame(stage.GetFrame(n));
        }
        auto stop = std::make_unique<FCTDoAction>();
        stop->AddAction(std::make_unique<FActionStop>());
        stage.GetFrame(stopAt).AddTag(std::move(stop));
        video.GetStreamTag();
        ASSERT_TRUE(stage.WriteMovie(path));
    }
    const kvtest::SwfPlayResult played = kvtest::playSwf(path, { kWidth, kHeight }, { 1500 });
    ASSERT_TRUE(played.ok) << played.error;
    ASSERT_EQ(played.images.size(), 1u);
    const kvtest::Bgr expected = kFrameColours[stopAt];
    EXPECT_GT(ShareOf(played.images[0], expected), 0.95)
        << "blue " << ShareOf(played.images[0], kFrameColours[2]) << " green "
        << ShareOf(played.images[0], kFrameColours[1]) << " red "
        << ShareOf(played.images[0], kFrameColours[0]);
}
