// Button movies played in the browser player, driven with the pointer: the
// button shows its up, over and down faces as the pointer hovers and
// presses, and its go-to runs when the button is released, also in a movie
// long enough to be split into clips.
#include "swf/hf/hf_button.h"

#include "hf_test_shapes.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::ShareOf;

namespace {

constexpr int kWidth = kvtest::kPlayerWidth;
constexpr int kHeight = kvtest::kPlayerHeight;
using enum kvtest::PlayerColour;

// Pixel areas inside the button's faces and inside the frame marker.
const QRect kButtonArea(25, 25, 50, 50);
const QRect kMarkerArea(125, 25, 50, 50);

std::shared_ptr<HFObject> Square(uint32_t rgb, int xPx)
{
    return std::make_shared<kvtest::RectangleObject>(rgb, xPx * 20, 20 * 20, 60 * 20, 60 * 20);
}

// `frames` frames: frame 0 places the button (up blue, over green, down
// yellow, hit area the up face) and a red marker; frame 1 stops; frame
// `target` shows a magenta marker and stops. Releasing the button goes to
// `target`.
void WriteButtonMovie(const std::filesystem::path& path, uint32_t frames, uint32_t target)
{
    ResetCharacterIds();
    HFStage stage;
    stage.width = kWidth * 20;
    stage.height = kHeight * 20;
    stage.rate = 12;
    stage.version = 7;
    HFStageFrame& first = stage.GetFrame(0);
    first.SetBackgroundColor(0xFFFFFF);
    auto marker = Square(kRed, 120);
    marker->depth = 1;
    first.AddObject(*marker);
    auto up = Square(kBlue, 20);
    HFButton button(up, Square(kGreen, 20), Square(kYellow, 20), up);
    HFActionGoToFrame go(target);
    button.AddAction(go, 6);
    button.depth = 2;
    first.AddObject(button);
    HFActionStop stop;
    stage.GetFrame(1).AddAction(stop);

    stage.GetFrame(target).RemoveObject(*marker);
    auto reached = Square(kMagenta, 120);
    reached->depth = 1;
    stage.GetFrame(target).AddObject(*reached);
    stage.GetFrame(target).AddAction(stop);
    stage.GetFrame(frames - 1);
    ASSERT_TRUE(stage.WriteMovie(path));
}

std::string Colours(const QImage& shot, const QRect& area)
{
    std::string out;
    for (uint32_t rgb : { kRed, kMagenta, kBlue, kGreen, kYellow })
        out += " " + std::to_string(ShareOf(shot, rgb, area));
    return "red, magenta, blue, green, yellow:" + out;
}

} // namespace

TEST(HFButtonPlayer, FacesFollowThePointerAndReleaseRunsTheGoto)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::TempDir dir;
    kvtest::ForShortAndSplitMovies(dir.path(), 5, WriteButtonMovie, [&](const auto& path, uint32_t frames) {
        using P = kvtest::SwfClick;
        const std::vector<kvtest::SwfClick> pointer = {
            { 600, 50, 50, P::Move },
            { 1300, 50, 50, P::Press },
            { 2000, 50, 50, P::Release },
        };
        const kvtest::SwfPlayResult played
            = kvtest::playSwf(path, { kWidth, kHeight }, { 400, 1100, 1800, 2700 }, pointer);
        ASSERT_TRUE(played.ok) << played.error;
        ASSERT_EQ(played.images.size(), 4u);
        const QImage& idle = played.images[0];
        const QImage& hover = played.images[1];
        const QImage& pressed = played.images[2];
        const QImage& released = played.images[3];
        EXPECT_GT(ShareOf(idle, kBlue, kButtonArea), 0.95) << "idle: " << Colours(idle, kButtonArea);
        EXPECT_GT(ShareOf(hover, kGreen, kButtonArea), 0.95) << "hover: " << Colours(hover, kButtonArea);
        EXPECT_GT(ShareOf(pressed, kYellow, kButtonArea), 0.95)
            << "pressed: " << Colours(pressed, kButtonArea);
        for (const QImage* before : { &idle, &hover, &pressed })
            EXPECT_GT(ShareOf(*before, kRed, kMarkerArea), 0.95)
                << "before release: " << Colours(*before, kMarkerArea);
        EXPECT_GT(ShareOf(released, kMagenta, kMarkerArea), 0.95)
            << "after release: " << Colours(released, kMarkerArea);
        if (frames < 16000)
            EXPECT_GT(ShareOf(released, kGreen, kButtonArea), 0.95)
                << "released under the pointer: " << Colours(released, kButtonArea);
    });
}
